#include "OutputFile.h"

#include "PathNames.h"
#include "ResultCodes.h"
#include "Utf8Path.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char kTemporaryMark[] = ".tessel-";
constexpr int kSuffixLength = 6;
constexpr int kCreateAttempts = 64;
// Room for the mark and the suffix within the 255 bytes a file name may have.
constexpr std::size_t kNameKept = 200;
constexpr int kMaxLinkHops = 40; // as the kernel's own limit on a chain of links

std::atomic<TemporaryFileObserver> g_observer{nullptr};

void tell(const char* path) {
    if (TemporaryFileObserver observer = g_observer.load())
        observer(path);
}

std::string randomSuffix() {
    static const char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator([] {
        std::random_device device;
        const auto now = static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ now;
    }());
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string suffix;
    for (int k = 0; k < kSuffixLength; ++k)
        suffix += kLetters[pick(generator)];
    return suffix;
}

// Everything up to and including the last separator: "" for a bare name, "/" for "/name".
std::string folderPrefix(const std::string& path) {
    const std::string name = fileNameOf(path);
    if (name.empty() && folderOf(path).empty() && path.find('/') == std::string::npos)
        return std::string();
    return path.substr(0, path.size() - name.size());
}

std::string temporaryNameFor(const std::string& target) {
    const std::string prefix = folderPrefix(target);
    std::string name = target.substr(prefix.size());
    if (name.size() > kNameKept)
        name.resize(kNameKept);
    return prefix + "." + name + kTemporaryMark + randomSuffix();
}

#if defined(_WIN32)

// 1 regular file, 0 anything else, -1 nothing there (or nothing that can be asked).
// The C library's stat cannot tell a device name (NUL, CON) from nothing there: the handle's
// type can.
int kindOf(const std::string& path) {
    const std::filesystem::path name = utf8Path(path);
    if (name.empty())
        return -1;
    HANDLE handle = CreateFileW(name.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    BY_HANDLE_FILE_INFORMATION info;
    const bool regular = GetFileType(handle) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(handle, &info) &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(handle);
    return regular ? 1 : 0;
}

int createExclusive(const std::string& path, int& error) {
    int fd = _wopen(utf8Path(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                    _S_IREAD | _S_IWRITE);
    error = errno;
    return fd;
}

std::FILE* streamOf(int fd) {
    return _fdopen(fd, "wb");
}

void keepMode(int, const std::string&) {}

bool toDisk(std::FILE* f) {
    return _commit(_fileno(f)) == 0;
}

bool replace(const std::string& from, const std::string& to) {
    return MoveFileExW(utf8Path(from).c_str(), utf8Path(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void folderToDisk(const std::string&) {} // MOVEFILE_WRITE_THROUGH has done it

#else

int kindOf(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return -1;
    return S_ISREG(status.st_mode) ? 1 : 0;
}

int createExclusive(const std::string& path, int& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = errno;
    return fd;
}

std::FILE* streamOf(int fd) {
    return ::fdopen(fd, "wb");
}

// A replaced file keeps who may read it; a new one gets the umask's mode, as "wb" gave it.
void keepMode(int fd, const std::string& target) {
    struct stat status;
    if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        (void)::fchmod(fd, status.st_mode & 07777); // a failure leaves the umask's mode
}

bool toDisk(std::FILE* f) {
    return ::fsync(::fileno(f)) == 0;
}

bool replace(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// The rename itself reaches the disk with its folder; where the folder cannot be opened the
// rename stands all the same, only later.
void folderToDisk(const std::string& target) {
    std::string folder = folderOf(target);
    if (folder.empty())
        folder = target.empty() || target[0] != '/' ? "." : "/";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

#endif

} // namespace

int checkOutputPath(const std::string& path) {
    // A new name, or one that the open refuses with its own code, passes.
    return kindOf(path) != 0 ? kSuccess : kOutputNotRegular;
}

bool isRegularFile(const std::string& path) {
    return kindOf(path) == 1;
}

std::string replacedFileOf(const std::string& path) {
    std::string current = path;
#if !defined(_WIN32)
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0)
            break;
        target[length] = '\0';
        const std::string next(target, static_cast<std::size_t>(length));
        if (next[0] == '/') {
            current = next;
        } else {
            current = folderPrefix(current) + next;
        }
    }
#endif
    return current;
}

bool sameDestination(const std::string& a, const std::string& b) {
    if (sameFile(a, b))
        return true;
    auto place = [](const std::string& path) {
        std::error_code error;
        std::filesystem::path p = std::filesystem::weakly_canonical(
            std::filesystem::absolute(utf8Path(replacedFileOf(path)), error), error);
        return error ? utf8Path(path).lexically_normal() : p;
    };
    return place(a) == place(b);
}

void setTemporaryFileObserver(TemporaryFileObserver observer) {
    g_observer.store(observer);
}

int CReplacingFile::Open(const std::string& path) {
    Discard();
    if (int code = checkOutputPath(path); code != kSuccess)
        return code;
    m_strTarget = replacedFileOf(path);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string name = temporaryNameFor(m_strTarget);
        tell(name.c_str());
        int error = 0;
        const int fd = createExclusive(name, error);
        if (fd < 0) {
            tell(nullptr);
            if (error == EEXIST)
                continue;
            return kOutputNotOpened;
        }
        m_strTemporary = name;
        keepMode(fd, m_strTarget);
        m_pFile = streamOf(fd);
        if (m_pFile == nullptr) {
#if defined(_WIN32)
            _close(fd);
#else
            ::close(fd);
#endif
            Discard();
            return kOutputNotOpened;
        }
        return kSuccess;
    }
    return kOutputNotOpened;
}

int CReplacingFile::Commit() {
    if (m_pFile == nullptr || m_strTemporary.empty())
        return kOutputWriteFailed;
    // A full disk often shows only at the flush or at the sync.
    bool whole = std::fflush(m_pFile) == 0 && toDisk(m_pFile);
    whole = std::fclose(m_pFile) == 0 && whole;
    m_pFile = nullptr;
    if (!whole || !replace(m_strTemporary, m_strTarget)) {
        Discard();
        return kOutputWriteFailed;
    }
    m_strTemporary.clear();
    tell(nullptr);
    folderToDisk(m_strTarget);
    return kSuccess;
}

void CReplacingFile::Discard() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    if (!m_strTemporary.empty()) {
        std::error_code error;
        std::filesystem::remove(utf8Path(m_strTemporary), error); // gone already: nothing to do
        m_strTemporary.clear();
        tell(nullptr);
    }
}
