// A new grid is written into a temporary file beside its final name and put in place whole:
// an earlier file of that name is either untouched or replaced in one step, never left as a
// fragment, and a run that fails or is killed leaves at most the temporary file, whose name
// (".name.tessel-XXXXXX") no grid chooser or extension test takes for a grid.
#pragma once

#include <cstdio>
#include <string>

// kSuccess for a regular file or a name that does not exist yet (through symbolic links);
// kOutputNotRegular for a device, a pipe, a socket or a folder, refused before anything
// opens it (opening a pipe blocks until somebody reads it).
int checkOutputPath(const std::string& path);

// True when path (through links) names an existing regular file.
bool isRegularFile(const std::string& path);

// Where the bytes of a write to path end up: the file a chain of symbolic links leads to
// (the link itself stays), or path itself.
std::string replacedFileOf(const std::string& path);

// True when writing to a and writing to b would end in one file: the same existing file, or
// the same place once links are followed and the path is made absolute, whether or not a file
// stands there yet (a log named "./new.gsb" for the new grid "new.gsb", or a dangling link to
// it).
bool sameDestination(const std::string& a, const std::string& b);

// Told, before a temporary file is created, the name it will have, and told nullptr once it is
// gone (renamed or removed). Meant for a signal handler that removes it: the name is handed
// over before the file exists, so no moment leaves a file the handler does not know of.
// One observer for the process; nullptr for none.
using TemporaryFileObserver = void (*)(const char* path);
void setTemporaryFileObserver(TemporaryFileObserver observer);

class CReplacingFile {
public:
    CReplacingFile() = default;
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;
    ~CReplacingFile() { Discard(); }

    // Creates the temporary file for path, opened as bytes. kSuccess, kOutputNotRegular or
    // kOutputNotOpened.
    int Open(const std::string& path);
    std::FILE* Stream() const { return m_pFile; }
    const std::string& TemporaryPath() const { return m_strTemporary; }

    // Flushes the bytes to the disk and renames the temporary file over the final one.
    // kSuccess, or kOutputWriteFailed with the temporary file removed and the final one
    // as it was.
    int Commit();
    // Closes and removes the temporary file; the final one stays as it was.
    void Discard();

private:
    std::FILE* m_pFile = nullptr;
    std::string m_strTemporary; // empty when no temporary file exists
    std::string m_strTarget;    // the file that Commit replaces
};
