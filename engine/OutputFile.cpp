#include "OutputFile.h"

#include "PathNames.h"
#include "ResultCodes.h"
#include "TextCompare.h"
#include "Utf8Path.h"

#include <atomic>
#include <cctype>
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
#include <sys/file.h>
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
constexpr std::size_t kMaxNameLength = 255; // of one name in a path, on every system we build for

std::atomic<TemporaryFileObserver> g_observer{nullptr};

void tell(const void* owner, const char* path) {
    if (TemporaryFileObserver observer = g_observer.load())
        observer(owner, path);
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

// The part of a target's name its temporary files carry, before the mark.
std::string temporaryStem(const std::string& name) {
    return "." + (name.size() > kNameKept ? name.substr(0, kNameKept) : name) + kTemporaryMark;
}

std::string temporaryNameFor(const std::string& target) {
    const std::string prefix = folderPrefix(target);
    return prefix + temporaryStem(target.substr(prefix.size())) + randomSuffix();
}

// The length of the last name, in the units the system counts (UTF-16 on Windows).
std::size_t nameLength(const std::string& path) {
    const std::string name = path.substr(folderPrefix(path).size());
#if defined(_WIN32)
    return utf8Path(name).wstring().size();
#else
    return name.size();
#endif
}

#if defined(_WIN32)

constexpr std::size_t kMaxPathLength = 259; // MAX_PATH without its terminator
constexpr int kReplaceAttempts = 40;        // 2 seconds in all
constexpr DWORD kReplacePause = 50;         // milliseconds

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

// The path and the temporary file beside it within MAX_PATH, which Windows' calls keep to
// unless the machine allows long paths.
bool pathFits(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(utf8Path(path), error);
    const std::size_t extra = 1 + (sizeof kTemporaryMark - 1) + kSuffixLength;
    return error || absolute.wstring().size() + extra <= kMaxPathLength;
}

// Shared for reading and deleting, never for writing: a signal handler can still delete the
// file, and a later run that opens it unshared fails while this one holds it.
int createExclusive(const std::string& path, int& error) {
    HANDLE handle = CreateFileW(utf8Path(path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        _wunlink(utf8Path(path).c_str());
        error = EMFILE;
    }
    return fd;
}

void closeDescriptor(int fd) {
    _close(fd);
}

// Created locked: nothing to add.
bool lockOwned(int, const std::string&) {
    return true;
}

// Opened unshared with delete-on-close: refused while the writer that made it holds it open.
void removeIfAbandoned(const std::string& path) {
    HANDLE handle = CreateFileW(utf8Path(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
}

std::FILE* streamOf(int fd) {
    return _fdopen(fd, "wb");
}

DWORD attributesOf(const std::string& path) {
    return GetFileAttributesW(utf8Path(path).c_str());
}

bool isProtected(const std::string& target) {
    const DWORD attributes = attributesOf(target);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void keepMode(int, const std::string&) {} // Commit keeps the read-only attribute

bool toDisk(std::FILE* f) {
    return _commit(_fileno(f)) == 0;
}

// Another program holding the old file open makes the replace fail for as long as it does:
// a reader that opened it a moment ago lets go soon.
int replace(const std::string& from, const std::string& to, bool replaceProtected) {
    const DWORD before = attributesOf(to);
    const bool readOnly =
        before != INVALID_FILE_ATTRIBUTES && (before & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && replaceProtected)
        SetFileAttributesW(utf8Path(to).c_str(), before & ~FILE_ATTRIBUTE_READONLY);
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(utf8Path(from).c_str(), utf8Path(to).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            if (readOnly)
                SetFileAttributesW(utf8Path(to).c_str(),
                                   attributesOf(to) | FILE_ATTRIBUTE_READONLY);
            return kSuccess;
        }
        const DWORD code = GetLastError();
        const bool held = code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED ||
                          code == ERROR_LOCK_VIOLATION;
        if (!held || attempt >= kReplaceAttempts) {
            if (readOnly && replaceProtected)
                SetFileAttributesW(utf8Path(to).c_str(), before);
            return held ? kOutputInUse : kOutputWriteFailed;
        }
        Sleep(kReplacePause);
    }
}

void folderToDisk(const std::string&) {} // MOVEFILE_WRITE_THROUGH has done it

#else

int kindOf(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return -1;
    return S_ISREG(status.st_mode) ? 1 : 0;
}

bool pathFits(const std::string&) {
    return true; // the header record's 600 characters are far inside PATH_MAX
}

int createExclusive(const std::string& path, int& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = errno;
    return fd;
}

void closeDescriptor(int fd) {
    ::close(fd);
}

// The lock tells a later run that a writer owns the file; the kernel drops it with the
// process, however it ends. A later run may have removed the file between its creation and
// the lock: then it is no longer the one under its name, and another name is tried.
bool lockOwned(int fd, const std::string& path) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Removed only while locked here and still the file under its name.
void removeIfAbandoned(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat held, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && S_ISREG(held.st_mode) &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlink(path.c_str());
    ::close(fd);
}

std::FILE* streamOf(int fd) {
    return ::fdopen(fd, "wb");
}

// No write permission for anyone (0444), or none for this user: a rename would replace it
// all the same, and the new file would be this user's.
bool isProtected(const std::string& target) {
    struct stat status;
    if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return (status.st_mode & 0222) == 0 || (::access(target.c_str(), W_OK) != 0 && errno == EACCES);
}

// A replaced file keeps who may read it and, where we may give it, its owner; a new one gets
// the umask's mode, as "wb" gave it.
void keepMode(int fd, const std::string& target) {
    struct stat status;
    if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    // Only the superuser gives a file away; anyone may give it a group of their own.
    // Failing either leaves the file ours, with the umask's mode: it is still written whole.
    if (::fchown(fd, status.st_uid, status.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0) {
    }
    if (::fchmod(fd, status.st_mode & 07777) != 0) { // after chown, which clears set-id bits
    }
}

bool toDisk(std::FILE* f) {
    return ::fsync(::fileno(f)) == 0;
}

int replace(const std::string& from, const std::string& to, bool) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? kSuccess : kOutputWriteFailed;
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

// Temporary files of target left by a run that was killed outright: none of them is locked.
void removeAbandonedTemporaries(const std::string& target) {
    const std::string prefix = folderPrefix(target);
    std::error_code error;
    std::filesystem::directory_iterator entries(utf8Path(prefix.empty() ? "." : prefix), error);
    if (error)
        return;
    for (const auto& entry : entries) {
        const std::string name = utf8Text(entry.path().filename());
        if (isTemporaryNameOf(name, target))
            removeIfAbandoned(prefix + name);
    }
}

} // namespace

int checkOutputPath(const std::string& path) {
#if defined(_WIN32)
    if (isWindowsDeviceName(path))
        return kOutputNotRegular; // Windows opens the device, whatever folder is named
#endif
    if (nameLength(path) > kMaxNameLength || !pathFits(path))
        return kOutputPathTooLong;
    // A new name, or one that the open refuses with its own code, passes.
    return kindOf(path) != 0 ? kSuccess : kOutputNotRegular;
}

bool isRegularFile(const std::string& path) {
    return kindOf(path) == 1;
}

int checkReplaceable(const std::string& path, bool replaceProtected) {
    return !replaceProtected && isProtected(replacedFileOf(path)) ? kOutputWriteProtected
                                                                  : kSuccess;
}

bool isTemporaryNameOf(const std::string& name, const std::string& target) {
    const std::string stem = temporaryStem(target.substr(folderPrefix(target).size()));
    if (name.size() != stem.size() + kSuffixLength || name.compare(0, stem.size(), stem) != 0)
        return false;
    for (std::size_t k = stem.size(); k < name.size(); ++k)
        if (!std::isalnum(static_cast<unsigned char>(name[k])))
            return false;
    return true;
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
#if defined(_WIN32)
    // Windows names one file in any letter case.
    return sameTextIgnoringCase(utf8Text(place(a)), utf8Text(place(b)));
#else
    return place(a) == place(b);
#endif
}

bool namesOneFile(const std::string& a, const std::string& b) {
    return sameTextIgnoringCase(a, b) || sameDestination(a, b);
}

void setTemporaryFileObserver(TemporaryFileObserver observer) {
    g_observer.store(observer);
}

int CReplacingFile::Open(const std::string& path, bool replaceProtected) {
    Discard();
    if (int code = checkOutputPath(path); code != kSuccess)
        return code;
    if (int code = checkReplaceable(path, replaceProtected); code != kSuccess)
        return code;
    m_strTarget = replacedFileOf(path);
    m_bReplaceProtected = replaceProtected;
    removeAbandonedTemporaries(m_strTarget);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string name = temporaryNameFor(m_strTarget);
        tell(this, name.c_str());
        int error = 0;
        const int fd = createExclusive(name, error);
        if (fd < 0) {
            tell(this, nullptr);
            if (error == EEXIST)
                continue;
            return error == ENAMETOOLONG ? kOutputPathTooLong : kOutputNotOpened;
        }
        if (!lockOwned(fd, name)) {
            // Taken away by a run that found it unlocked: its name is no longer ours.
            closeDescriptor(fd);
            tell(this, nullptr);
            continue;
        }
        m_strTemporary = name;
        keepMode(fd, m_strTarget);
        m_pFile = streamOf(fd);
        if (m_pFile == nullptr) {
            closeDescriptor(fd);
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
    const int replaced =
        whole ? replace(m_strTemporary, m_strTarget, m_bReplaceProtected) : kOutputWriteFailed;
    if (replaced != kSuccess) {
        Discard();
        return replaced;
    }
    m_strTemporary.clear();
    tell(this, nullptr);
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
        tell(this, nullptr);
    }
}

void startWriteBack(std::FILE* stream) {
#if defined(__linux__)
    if (std::fflush(stream) == 0)
        (void)::sync_file_range(::fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)stream;
#endif
}
