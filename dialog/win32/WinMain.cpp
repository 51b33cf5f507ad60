// tessel.exe: the NTv2 Tessel dialog as a native Windows program. tessel.exe [GRID] opens GRID
// at start-up in place of the machine's default grid, as the Qt dialog does elsewhere.
#include "MainWindow.h"
#include "WideText.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {
const wchar_t kUsage[] =
    L"Usage: tessel [GRID]\n\n"
    L"Opens the NTv2 Tessel dialog; GRID (a .gsb or .asc grid) is opened at start-up in\n"
    L"place of the machine's default grid.";

// The log's folder is the user's roaming application data, as the Qt dialog's.
std::filesystem::path logFilePath() {
    PWSTR roaming = nullptr;
    std::filesystem::path folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming) == S_OK)
        folder = std::filesystem::path(roaming) / L"tessel";
    CoTaskMemFree(roaming);
    return folder / L"Tessel.log";
}
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The files we write and the numbers we format are the same on every platform.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string grid;
    for (int i = 1; args != nullptr && i < count; ++i) {
        const std::wstring arg = args[i];
        if (arg.empty() || arg[0] == L'-' || !grid.empty()) {
            MessageBoxW(nullptr, kUsage, L"NTv2 Tessel", MB_OK | MB_ICONINFORMATION);
            LocalFree(args);
            return arg == L"--help" || arg == L"-h" ? 0 : 64;
        }
        grid = utf8OfWide(arg);
    }
    LocalFree(args);

    const std::filesystem::path logPath = logFilePath();
    std::error_code ignored;
    std::filesystem::create_directories(logPath.parent_path(), ignored);
    std::FILE* log = _wfopen(logPath.c_str(), L"wb");
    if (log == nullptr)
        log = _wfopen(L"NUL", L"wb");

    {
        CWin32Dialog dialog(log, utf8OfWide(logPath.wstring()), grid);
        dialog.Model().m_pLogFile = log;
        dialog.DoModal(instance);
        dialog.Model().ReleaseGrids();
    }
    if (log != nullptr)
        std::fclose(log);
    return 0;
}
