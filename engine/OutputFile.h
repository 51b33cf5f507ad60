// A new grid is written into a temporary file beside its final name and put in place whole:
// an earlier file of that name is either untouched or replaced in one step, never left as a
// fragment, and a run that fails or is killed leaves at most the temporary file, whose name
// (".name.tessel-XXXXXX") no grid chooser or extension test takes for a grid.
#pragma once

#include <cstdio>
#include <string>

// kSuccess for a regular file or a name that does not exist yet (through symbolic links);
// kOutputNotRegular for a device, a pipe, a socket or a folder, refused before anything
// opens it (opening a pipe blocks until somebody reads it), and on Windows for a device name
// (CON, LPT1.gsb, "CON .gsb"); kOutputPathTooLong for a name the system cannot hold (a last
// name of more than 255 characters; on Windows also a path, or its temporary file's, past
// the 259 characters of a path there).
int checkOutputPath(const std::string& path);

// Asks the system to start writing the stream's bytes so far to the disk, without waiting
// for them: the sync of a large file before its rename then waits for its last part only.
// Nothing where the system has no such call, or for a stream that is not a file.
void startWriteBack(std::FILE* stream);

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
// sameDestination, or the same text in another letter case (Windows folds it; a grid
// released from Windows may be named so): a side file (the log, a picture) named by any
// spelling of a grid is refused through this.
bool namesOneFile(const std::string& a, const std::string& b);

// Told, before a temporary file is created, the name it will have, and told nullptr once it is
// gone (renamed or removed). Meant for a signal handler that removes it: the name is handed
// over before the file exists, so no moment leaves a file the handler does not know of.
// owner tells apart the files open at one time (the new grid and the log). One observer for
// the process; nullptr for none.
using TemporaryFileObserver = void (*)(const void* owner, const char* path);
void setTemporaryFileObserver(TemporaryFileObserver observer);

// kSuccess when a file at path may be replaced: nothing there, or a file this user may write.
// kOutputWriteProtected for one without write permission (mode 0444, read-only on Windows, or
// a file of another user's that a rename would give to this one), unless replaceProtected.
int checkReplaceable(const std::string& path, bool replaceProtected);

// True when name is a temporary file of the writer for a new file named target, as
// CReplacingFile makes them (".target.tessel-XXXXXX" beside it).
bool isTemporaryNameOf(const std::string& name, const std::string& target);

class CReplacingFile {
public:
    CReplacingFile() = default;
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;
    ~CReplacingFile() { Discard(); }

    // Creates the temporary file for path, opened as bytes, and locks it for as long as it is
    // open; first removes the temporary files of path that no running writer holds (a run
    // killed by SIGKILL leaves one). kSuccess, kOutputNotRegular, kOutputPathTooLong,
    // kOutputWriteProtected (see checkReplaceable) or kOutputNotOpened.
    int Open(const std::string& path, bool replaceProtected = false);
    std::FILE* Stream() const { return m_pFile; }
    const std::string& TemporaryPath() const { return m_strTemporary; }

    // Flushes the bytes to the disk and renames the temporary file over the final one; the
    // new file keeps an earlier one's mode (and owner, where the system lets us). kSuccess,
    // kOutputInUse when another program held the final file open for longer than a short
    // wait (Windows), or kOutputWriteFailed; on failure the temporary file is removed and the
    // final one is as it was.
    int Commit();
    // Closes and removes the temporary file; the final one stays as it was.
    void Discard();

private:
    std::FILE* m_pFile = nullptr;
    std::string m_strTemporary; // empty when no temporary file exists
    std::string m_strTarget;    // the file that Commit replaces
    bool m_bReplaceProtected = false;
};
