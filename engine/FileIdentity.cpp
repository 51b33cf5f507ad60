#include "FileIdentity.h"

#include "Utf8Path.h"

#include <sys/stat.h>
#include <sys/types.h>
#if defined(_WIN32)
#include <io.h>
#endif

namespace {
#if defined(_WIN32)
using Status = struct _stat64;

FileIdentity fromStatus(const Status& s) {
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(s.st_dev);
    id.size = static_cast<std::int64_t>(s.st_size);
    id.modified = static_cast<std::int64_t>(s.st_mtime) * 1000000000;
    return id;
}
#else
using Status = struct stat;

std::int64_t nanoseconds(const struct timespec& t) {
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

bool identityOf(std::FILE* open, FileIdentity& identity) {
    Status s;
#if defined(_WIN32)
    if (_fstat64(_fileno(open), &s) != 0)
        return false;
#else
    if (::fstat(::fileno(open), &s) != 0)
        return false;
#endif
    identity = fromStatus(s);
    return true;
}

bool identityOf(const std::string& path, FileIdentity& identity) {
    Status s;
#if defined(_WIN32)
    if (_wstat64(utf8Path(path).c_str(), &s) != 0)
        return false;
#else
    if (::stat(path.c_str(), &s) != 0)
        return false;
#endif
    identity = fromStatus(s);
    return true;
}
