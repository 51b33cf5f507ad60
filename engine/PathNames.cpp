#include "PathNames.h"
#include "Utf8Path.h"

#include <filesystem>
#include <system_error>

namespace {
std::string::size_type lastSeparator(const std::string& path) {
#if defined(_WIN32)
    return path.find_last_of("\\/");
#else
    return path.rfind('/');
#endif
}
} // namespace

std::string folderOf(const std::string& path) {
    auto at = lastSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string fileNameOf(const std::string& path) {
    auto at = lastSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(at + 1);
}

std::string extensionOf(const std::string& path) {
    auto at = path.rfind('.');
    return at == std::string::npos ? std::string() : path.substr(at + 1);
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(utf8Path(a), utf8Path(b), error) && !error;
}
