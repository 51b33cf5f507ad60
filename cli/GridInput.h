// GRID as the commands read it. Every reader seeks, and a stream cannot seek: "-" (the
// standard input) and a path that names a pipe or a device (/dev/stdin, a process
// substitution) are copied whole into a private temporary file first, which is read in their
// place and removed afterwards, also when a signal ends the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// "-" or /dev/stdin: the names of the standard input.
bool isStandardInputName(const std::string& grid);
// True for "-", and for a path that names something other than a regular file or a folder.
bool isGridStream(const std::string& grid);

class CGridInput {
public:
    CGridInput() = default;
    ~CGridInput();
    CGridInput(const CGridInput&) = delete;
    CGridInput& operator=(const CGridInput&) = delete;

    // Takes GRID as typed: a stream is copied, anything else is read where it is. False with
    // the reason (the system's, where it has one) when a stream cannot be copied whole.
    bool Take(const std::string& grid, std::string& reason);
    // The file to read: GRID itself or the copy.
    const std::string& Path() const { return m_strPath; }
    bool Copied() const { return m_bCopied; }
    // Of a copy: the SHA-256 and the size of the bytes the stream gave.
    const std::string& Sha256() const { return m_strSha256; }
    std::int64_t Bytes() const { return m_nBytes; }

private:
    std::string m_strPath;
    bool m_bCopied = false;
    std::string m_strSha256;
    std::int64_t m_nBytes = 0;
};
