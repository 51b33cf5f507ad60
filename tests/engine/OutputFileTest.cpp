// The writer's temporary file and the checks before it: temporaries of a killed run are
// removed by the next run to the name while a running writer's are left alone; names the
// system cannot hold and Windows' device names are refused; on Windows a file another
// program holds open is reported as in use, and a read-only one is kept unless forced.
#include "OutputFile.h"
#include "ResultCodes.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Holds a file open as a running writer holds its temporary file (Windows: also as another
// program holds a grid it reads, without sharing its deletion).
class HeldFile {
public:
    // The file must already exist, since neither branch creates it. As a writer the Windows handle
    // shares deletion, so there it is the handle's write access that marks the file as being in
    // use.
    explicit HeldFile(const fs::path& path, bool asWriter) {
#if defined(_WIN32)
        m_handle = CreateFileW(path.c_str(), asWriter ? GENERIC_WRITE : GENERIC_READ,
                               asWriter ? FILE_SHARE_READ | FILE_SHARE_DELETE : FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The lock belongs to this open file description, so a second open of the file conflicts
        // with it even within the same process. That lets one test play both the running writer
        // and the next run.
        if (asWriter && m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
#endif
    }
    // Closing the only descriptor also drops the lock, so the file counts as held just as long as
    // this object lives.
    ~HeldFile() {
#if defined(_WIN32)
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
#else
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    // A copy would close the same handle a second time.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const {
#if defined(_WIN32)
        return m_handle != INVALID_HANDLE_VALUE;
#else
        return m_fd >= 0;
#endif
    }

private:
#if defined(_WIN32)
    // CreateFileW reports failure with this value and not with null, so it also serves as the mark
    // for nothing open.
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
};

// Writes bytes to target through a CReplacingFile and returns the path of its temporary file, or
// an empty string when Open refused. The code is Open's on a refusal and Commit's otherwise.
std::string commitBytes(const fs::path& target, const std::string& bytes, int* code,
                        bool replaceProtected = false) {
    CReplacingFile file;
    *code = file.Open(utf8Text(target), replaceProtected);
    if (*code != kSuccess)
        return {};
    // Taken while the temporary file is still being written, so that a test can look for leftovers
    // after the commit.
    const std::string temporary = file.TemporaryPath();
    std::fwrite(bytes.data(), 1, bytes.size(), file.Stream());
    *code = file.Commit();
    return temporary;
}

// A temporary name is a dot, the target's file name, the mark and exactly six letters or digits;
// the target's folder does not count. Five or seven characters, a hyphen among them or another
// target's name must not match, because matching files are candidates for removal.
TEST(OutputFile, TemporaryNamesOfATarget) {
    EXPECT_TRUE(isTemporaryNameOf(".new.gsb.tessel-aB3xY9", "/g/new.gsb"));
    EXPECT_TRUE(isTemporaryNameOf(".new.gsb.tessel-aB3xY9", "new.gsb"));
    EXPECT_FALSE(isTemporaryNameOf(".new.gsb.tessel-aB3xY", "/g/new.gsb"));
    EXPECT_FALSE(isTemporaryNameOf(".new.gsb.tessel-aB3xY9z", "/g/new.gsb"));
    EXPECT_FALSE(isTemporaryNameOf(".new.gsb.tessel-aB3-Y9", "/g/new.gsb"));
    EXPECT_FALSE(isTemporaryNameOf(".old.gsb.tessel-aB3xY9", "/g/new.gsb"));
    EXPECT_FALSE(isTemporaryNameOf("new.gsb", "/g/new.gsb"));
}

TEST(OutputFile, AbandonedTemporaryIsRemovedAndAHeldOneKept) {
    const fs::path folder = scratchFolder("output-file-abandoned");
    const fs::path target = folder / "new.gsb";
    const fs::path abandoned = folder / ".new.gsb.tessel-Dead01";
    const fs::path running = folder / ".new.gsb.tessel-Live01";
    const fs::path other = folder / ".other.gsb.tessel-Dead02";
    for (const fs::path& p : {abandoned, running, other})
        writeBytes(p, "a fragment");
    // Must be held before the commit below, which is what clears away abandoned files.
    HeldFile writer(running, true);
    ASSERT_TRUE(writer.held());
    int code = -1;
    commitBytes(target, "new grid", &code);
    EXPECT_EQ(code, kSuccess);
    EXPECT_EQ(fileBytes(target), "new grid");
    EXPECT_FALSE(fs::exists(abandoned)) << "a killed run's temporary file was kept";
    EXPECT_TRUE(fs::exists(running)) << "a running writer's temporary file was removed";
    EXPECT_TRUE(fs::exists(other)) << "another name's temporary file was removed";
}

TEST(OutputFile, NamesTheSystemCannotHold) {
    const fs::path folder = scratchFolder("output-file-long");
    // One character more than the 255 a single name may have.
    EXPECT_EQ(checkOutputPath(utf8Text(folder / (std::string(256, 'n')))), kOutputPathTooLong);
    int code = -1;
    // With its extension this name has exactly 255 characters, so the temporary name cannot simply
    // add its mark and suffix to the whole of it where 255 is the limit.
    commitBytes(folder / std::string(251, 'n').append(".gsb"), "x", &code);
#if defined(_WIN32)
    // The name fits, the path with the temporary file's mark and suffix passes MAX_PATH.
    EXPECT_EQ(code, kOutputPathTooLong);
    EXPECT_EQ(checkOutputPath(utf8Text(folder / "new.gsb")), kSuccess);
#else
    EXPECT_EQ(checkOutputPath(utf8Text(folder / (std::string(255, 'n')))), kSuccess);
    EXPECT_EQ(code, kSuccess);
#endif
}

#if defined(_WIN32)
TEST(OutputFile, WindowsDeviceNamesAreNoFiles) {
    const fs::path folder = scratchFolder("output-file-devices");
    // Windows takes these as devices in any case, with an extension, and with blanks before the
    // dot.
    for (const char* name : {"CON", "LPT1.gsb", "Con.gsb", "CON .gsb", "conin$", "NUL", "COM1"})
        EXPECT_EQ(checkOutputPath(utf8Text(folder / name)), kOutputNotRegular) << name;
    // A name that merely begins with a device's name is an ordinary file.
    EXPECT_EQ(checkOutputPath(utf8Text(folder / "console.gsb")), kSuccess);
}

TEST(OutputFile, FileHeldOpenByAnotherProgramIsInUse) {
    const fs::path folder = scratchFolder("output-file-in-use");
    const fs::path target = folder / "new.gsb";
    writeBytes(target, "earlier");
    int code = -1;
    std::string temporary;
    {
        // The inner scope ends the hold, so the second commit below meets a free file and must
        // succeed.
        HeldFile reader(target, false);
        ASSERT_TRUE(reader.held());
        temporary = commitBytes(target, "new grid", &code);
    }
    EXPECT_EQ(code, kOutputInUse);
    EXPECT_EQ(fileBytes(target), "earlier");
    // A refused replacement leaves neither changed contents nor a temporary file behind.
    EXPECT_FALSE(fs::exists(utf8Path(temporary)));
    commitBytes(target, "new grid", &code);
    EXPECT_EQ(code, kSuccess);
    EXPECT_EQ(fileBytes(target), "new grid");
}

TEST(OutputFile, ReadOnlyFileIsKeptUnlessForced) {
    const fs::path folder = scratchFolder("output-file-read-only");
    const fs::path target = folder / "new.gsb";
    writeBytes(target, "earlier");
    ASSERT_NE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    int code = -1;
    commitBytes(target, "new grid", &code);
    EXPECT_EQ(code, kOutputWriteProtected);
    EXPECT_EQ(fileBytes(target), "earlier");
    commitBytes(target, "new grid", &code, true);
    EXPECT_EQ(code, kSuccess);
    EXPECT_EQ(fileBytes(target), "new grid");
    // The forced replacement carries the read-only attribute over to the new file.
    EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // Cleared again because Windows refuses to delete a read-only file, which would hinder
    // clearing the folder.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

} // namespace
