/*
 * Builds the texts that depend on a file or a grid record: the facts and wording of the replace
 * question, the type and unit displays, the reason a folder refuses new files, and a path in
 * native form. Paths come in as UTF-8 and are turned into filesystem paths here. Failures are told
 * through the result, as an empty optional, an empty text or a system message, and the filesystem
 * calls take an error code so that a failed query does not throw. The functions share no state and
 * can be called in any order.
 */
#include "DialogTexts.h"

#include "GridFileInfo.h"
#include "HeaderText.h"
#include "ResultCodes.h"
#include "TextCompare.h"
#include "Utf8Path.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

std::optional<FileFacts> fileFacts(const std::string& path) {
    std::error_code error;
    const fs::path file = utf8Path(path);
    // A folder or a missing file ends here, so a caller gets facts for regular files alone.
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    FileFacts facts;
    facts.size = fs::file_size(file, error);
    const fs::file_time_type written = fs::last_write_time(file, error);
    // A time that cannot be read leaves modified empty, and replaceQuestion then leaves the date
    // out.
    if (!error) {
        // The file clock may tick finer than the system clock; whole seconds convert to its time
        // point without a further cast.
        const auto system = std::chrono::time_point_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(written));
        const std::time_t when = std::chrono::system_clock::to_time_t(system);
        std::tm local{};
#if defined(_WIN32)
        localtime_s(&local, &when);
#else
        localtime_r(&when, &local);
#endif
        char text[32] = {};
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
        facts.modified = text;
    }
    return facts;
}

std::string replaceQuestion(const std::string& path, const FileFacts& facts,
                            bool writeProtected) {
    // The bracket stays open here, because the date may follow and each of the two endings closes
    // it.
    std::string text = "The file\n" + absoluteNativePath(path) + "\nalready exists (" +
                       std::to_string(facts.size) + " bytes";
    if (!facts.modified.empty())
        text += ", changed " + facts.modified;
    if (writeProtected)
        return text + ") and is write-protected.\n\nDo you want to replace it all the same?";
    return text + ").\n\nDo you want to replace it?";
}

// Any type that is neither gsb, tif nor tiff counts as ASCII and gets no byte order.
std::string fileTypeText(const GridFileInfo& grid, int readResult) {
    // The reader's own type, so the field names the encoding it read, whatever the name says.
    const char* type = grid.szFileType;
    std::string text;
    if (sameTextIgnoringCase(type, "gsb"))
        text = readResult == kObsoleteFormat ? "Binary (Australian)" : "Binary";
    else if (sameTextIgnoringCase(type, "tif") || sameTextIgnoringCase(type, "tiff"))
        text = "GeoTIFF";
    else
        text = "ASCII";
    // The obsolete layout is read little-endian only: its name says all.
    if (text == "Binary" || text == "GeoTIFF")
        text += grid.byteOrder == ByteOrder::Big ? ", big-endian" : ", little-endian";
    return text;
}

std::string gridUnitText(const GridFileInfo& grid) {
    const std::string unit = trimmedHeaderFieldText(grid.GS_TYPE);
    return unit.empty() ? unit : "GS_TYPE " + unit;
}

// A bare file name is judged by the current folder, because the path is made absolute before its
// parent is taken.
std::string folderWriteProblem(const std::string& path) {
    std::error_code error;
    fs::path folder = fs::absolute(utf8Path(path), error).parent_path();
    if (!fs::is_directory(folder, error))
        return std::strerror(ENOENT);
    std::random_device seed;
    // The random number keeps two probes at the same moment from meeting under one name.
    const fs::path probe = folder / (".tessel-probe-" + std::to_string(seed()));
#if defined(_WIN32)
    std::FILE* file = _wfopen(probe.c_str(), L"wbx");
#else
    // The x mode refuses a name that exists, so the probe cannot empty somebody's file.
    std::FILE* file = std::fopen(probe.c_str(), "wbx");
#endif
    // errno has to be read before any other library call can change it.
    if (file == nullptr)
        return std::strerror(errno);
    std::fclose(file);
    fs::remove(probe, error);
    return std::string();
}

// The file need not exist. If the system cannot make the path absolute, the text comes back as
// given.
std::string absoluteNativePath(const std::string& path) {
    std::error_code error;
    fs::path full = fs::absolute(utf8Path(path), error);
    if (error)
        return path;
    return utf8Text(full.make_preferred());
}
