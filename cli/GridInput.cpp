/*
 * Gives the commands a grid path that readers can seek in. An ordinary path is kept as typed; a
 * stream is drained into a private temporary file, its SHA-256 and length computed in the same
 * pass. Once that file exists the object owns it: m_bCopied makes the destructor delete it, and
 * the name registered under this object covers an interrupt. Digest and size are set only after
 * the whole copy has succeeded, so for a grid read in place they stay empty and zero.
 */
#include "GridInput.h"

#include "Interrupts.h"
#include "Output.h"
#include "Sha256.h"
#include "Utf8Path.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {
// unique_ptr calls this only for a non-null handle. The result of fclose is lost here, so Take
// closes a finished copy itself.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// A new file only this user can read, under a name nobody else holds: created exclusively,
// so a name planted beforehand is never followed.
// prefix tells what the copy holds, since the extraction's log names the file it read.
FileHandle createPrivateFile(const char* prefix, std::string& path) {
#if defined(_WIN32)
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    (void)prefix; // Windows keeps three letters of a prefix
    // GetTempPathW returns 0 on failure and a larger length when the buffer is too small. The 0
    // passed as the unique number makes GetTempFileNameW create the file as well as name it.
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"tsl", 0, name) == 0)
        return nullptr;
    path = utf8Text(fs::path(name));
    return FileHandle(_wfopen(name, L"wb"));
#else
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") +
                       "/" + prefix + "XXXXXX";
    // mkstemp writes the chosen name over the six X's, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data()); // mode 0600, O_EXCL
    if (fd < 0)
        return nullptr;
    path = buffer.data();
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        // close and unlink may overwrite errno, and Take builds its message from it.
        const int error = errno;
        close(fd);
        unlink(path.c_str());
        errno = error;
    }
    return FileHandle(file);
#endif
}

void removeFile(const std::string& path) {
    std::error_code ignored;
    // The error_code overload reports a failure instead of throwing it, which matters because the
    // destructor calls this.
    fs::remove(utf8Path(path), ignored);
}
} // namespace

bool isStandardInputName(const std::string& grid) {
    return grid == "-" || grid == "/dev/stdin";
}

bool isGridStream(const std::string& grid) {
    if (grid == "-")
        return true;
    std::error_code error;
    // status follows symbolic links, so a link to a pipe counts as a stream.
    const fs::file_status status = fs::status(utf8Path(grid), error);
    if (error)
        return false; // missing or unreachable: the reader says so
    return status.type() != fs::file_type::regular && status.type() != fs::file_type::directory &&
           status.type() != fs::file_type::not_found;
}

CGridInput::~CGridInput() {
    if (m_bCopied) {
        removeFile(m_strPath);
        noteRemovalOnInterrupt(this, nullptr);
    }
}

bool CGridInput::Take(const std::string& grid, std::string& reason) {
    m_strPath = grid;
    if (!isGridStream(grid))
        return true;
    std::FILE* in = stdin;
    FileHandle opened;
    if (grid != "-") {
        opened.reset(openUtf8File(grid, "rb"));
        if (!opened) {
            reason = "it could not be opened for reading: " + systemReason(errno);
            return false;
        }
        in = opened.get();
    }
#if defined(_WIN32)
    else
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::string path;
    // The name is known to the signal handler before the file exists.
    removeTemporaryFileOnInterrupt();
    FileHandle copy = createPrivateFile(
        isStandardInputName(grid) ? "tessel-cli-stdin-" : "tessel-cli-stream-", path);
    if (!copy) {
        reason = "its bytes could not be copied into a temporary file: " + systemReason(errno);
        return false;
    }
    m_strPath = path;
    // From here on a failing return needs no cleanup of its own: the destructor removes the
    // partial copy.
    m_bCopied = true;
    noteRemovalOnInterrupt(this, m_strPath.c_str());

    ::Sha256 digest;
    std::vector<unsigned char> buffer(1 << 16);
    std::int64_t total = 0;
    // Cleared so that a read error that sets no errno can be told apart below and reported as EIO.
    errno = 0;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
        digest.add(buffer.data(), got);
        total += static_cast<std::int64_t>(got);
        if (std::fwrite(buffer.data(), 1, got, copy.get()) != got) {
            reason = "its bytes could not be copied into a temporary file: " + systemReason(errno);
            return false;
        }
    }
    if (std::ferror(in) != 0) {
        reason = "it could not be read to its end: " + systemReason(errno != 0 ? errno : EIO);
        return false;
    }
    // fclose flushes the last buffered bytes, so a full disk may show only here. release() keeps
    // the handle from being closed twice.
    if (std::fclose(copy.release()) != 0) {
        reason = "its bytes could not be copied into a temporary file: " + systemReason(errno);
        return false;
    }
    if (total == 0) {
        reason = grid == "-" ? "the standard input held no bytes" : "it held no bytes";
        return false;
    }
    m_strSha256 = digest.hex();
    m_nBytes = total;
    return true;
}
