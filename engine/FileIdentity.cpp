/*
 * Reads what the system knows about a file (its volume, its number there, its size and last write
 * time) into a FileIdentity, from an open stream or from a path. On each platform both forms fill
 * the fields through the same helper, so their results can be compared with each other. When the
 * system gives no answer they return false and leave identity as it was.
 */
#include "FileIdentity.h"

#include "Utf8Path.h"

#if defined(_WIN32)
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace {
#if defined(_WIN32)
// The C library's stat names a drive number for a path but not for an open file, and no file
// index at all: the handle's own information is the identity Windows keeps.
bool fromHandle(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    // Takes an invalid handle too, so a failed open can be passed straight in.
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return false;
    identity.device = info.dwVolumeSerialNumber;
    // Widened to 64 bits before the shift, because shifting a 32-bit value by 32 is undefined.
    identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    // 100-nanosecond ticks.
    identity.modified =
        static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
            info.ftLastWriteTime.dwLowDateTime) *
        100;
    return true;
}
#else
using Status = struct stat;

std::int64_t nanoseconds(const struct timespec& t) {
    // The cast comes before the multiplication, so a 32-bit time_t cannot overflow: 2 s and 5 ns
    // give 2000000005.
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileIdentity fromStatus(const Status& s) {
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(s.st_dev);
    id.file = static_cast<std::uint64_t>(s.st_ino);
    id.size = static_cast<std::int64_t>(s.st_size);
#if defined(__APPLE__)
    id.modified = nanoseconds(s.st_mtimespec);
#else
    id.modified = nanoseconds(s.st_mtim);
#endif
    return id;
}
#endif
} // namespace

// Bytes still in the stream's buffer are not in the size; flush first if it matters.
bool identityOf(std::FILE* open, FileIdentity& identity) {
#if defined(_WIN32)
    // The handle still belongs to the stream and must not be closed here.
    return fromHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(open))), identity);
#else
    Status s;
    if (::fstat(::fileno(open), &s) != 0)
        return false;
    identity = fromStatus(s);
    return true;
#endif
}

bool identityOf(const std::string& path, FileIdentity& identity) {
#if defined(_WIN32)
    const std::filesystem::path name = utf8Path(path);
    if (name.empty())
        return false;
    // No access asked: only the file's information is read, whoever else has it open.
    HANDLE handle = CreateFileW(name.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = fromHandle(handle, identity);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return known;
#else
    Status s;
    // stat follows symbolic links, so a link and its target give the same identity.
    if (::stat(path.c_str(), &s) != 0)
        return false;
    identity = fromStatus(s);
    return true;
#endif
}
