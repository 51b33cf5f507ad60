/*
 * Carries out the dialog model's requests with Windows calls, turning its UTF-8 text into UTF-16
 * on the way in and results back on the way out. Message boxes and file dialogs first run
 * m_fnBeforeModal, if set, and block until answered. m_hOwner is the owner window for those, for
 * ShellExecuteW and for the clipboard. Failures come back as plain results: an empty path, false
 * or a missing setting.
 */
#include "Win32Services.h"

#include "MachineRegistry.h"
#include "UserRegistry.h"
#include "WideText.h"

#include <commdlg.h>
#include <shellapi.h>

#include <cstring>

namespace {
// "Desc|*.gsb|Desc|*.asc||" as the common dialogs take it: NUL-separated, two NULs at the end.
std::wstring commonFilter(const std::string& filter) {
    std::wstring wide = wideText(filter);
    for (wchar_t& c : wide)
        if (c == L'|')
            c = L'\0';
    // With the terminator c_str() adds, this gives the two closing NULs even when the text does
    // not end in a bar.
    wide.push_back(L'\0');
    return wide;
}

// A command-line argument quoted as CommandLineToArgvW reads it back.
std::wstring quotedArgument(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes are special only before a quote: there each is doubled and one more escapes
        // the quote. So a\b stays as it is, while a\"b becomes a\\\"b.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out.push_back(c);
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}
} // namespace

CModelServices::Answer CWin32Services::MessageBox(const std::string& caption,
                                                  const std::string& text, Icon icon,
                                                  Buttons buttons) {
    if (m_fnBeforeModal)
        m_fnBeforeModal();
    UINT type = MB_OK;
    if (buttons == Buttons::YesNo)
        type = MB_YESNO;
    else if (buttons == Buttons::YesNoDefaultNo)
        type = MB_YESNO | MB_DEFBUTTON2;
    if (icon == Icon::Exclamation)
        type |= MB_ICONEXCLAMATION;
    else if (icon == Icon::Information)
        type |= MB_ICONINFORMATION;
    const int answer =
        MessageBoxW(m_hOwner, wideText(text).c_str(), wideText(caption).c_str(), type);
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // Whatever is not IDYES counts as No, including the 0 of a box that could not be shown.
    return answer == IDYES ? Answer::Yes : Answer::No;
}

std::string CWin32Services::ChooseFile(const FileRequest& request) {
    if (m_fnBeforeModal)
        m_fnBeforeModal();
    wchar_t name[32768] = {};
    const std::wstring initial = wideText(request.name);
    // The name must leave room for its terminator, which the zeroed buffer supplies. A longer one
    // is dropped and the dialog starts with an empty name.
    if (initial.size() < std::size(name))
        std::wmemcpy(name, initial.c_str(), initial.size());
    // Kept in locals because the dialog structure holds only pointers to them, which must last
    // until the call returns.
    const std::wstring filter = commonFilter(request.filter);
    const std::wstring folder = wideText(request.folder);
    const std::wstring title = wideText(request.title);
    const std::wstring extension = wideText(request.defaultExtension);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_hOwner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = DWORD(request.selectedFilter);
    dialog.lpstrFile = name;
    dialog.nMaxFile = DWORD(std::size(name));
    // A null folder leaves the starting place to the system.
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    BOOL chosen = FALSE;
    if (request.save) {
        // Saving needs only an existing folder and asks before overwriting if the request says so;
        // opening needs the file itself.
        dialog.Flags |= OFN_PATHMUSTEXIST | (request.confirmOverwrite ? OFN_OVERWRITEPROMPT : 0);
        chosen = GetSaveFileNameW(&dialog);
    } else {
        dialog.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
        chosen = GetOpenFileNameW(&dialog);
    }
    // Cancelling and a failed dialog look the same to the caller: an empty string.
    return chosen ? utf8OfWide(name) : std::string();
}

CModelServices::Setting CWin32Services::ReadMachineSetting(const std::string& keyPath,
                                                           const std::string& valueName,
                                                           std::string& value) {
    std::wstring wide;
    const MachineValue found = readMachineText(wideText(keyPath), wideText(valueName), wide);
    // The caller's value is overwritten even when nothing was found, so the returned Setting has
    // to be checked.
    value = utf8OfWide(wide);
    switch (found) {
    case MachineValue::Found:
        return Setting::Found;
    case MachineValue::ValueMissing:
        return Setting::ValueMissing;
    case MachineValue::KeyMissing:
        break;
    }
    return Setting::KeyMissing;
}

bool CWin32Services::StartDetached(const std::string& program,
                                   const std::vector<std::string>& arguments) {
    std::wstring parameters;
    for (const std::string& argument : arguments) {
        if (!parameters.empty())
            parameters += L' ';
        // Each argument is quoted separately, so spaces and quotes inside one do not split it.
        parameters += quotedArgument(wideText(argument));
    }
    const HINSTANCE started = ShellExecuteW(m_hOwner, L"open", wideText(program).c_str(),
                                            parameters.c_str(), nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success as a value above 32, not as a real instance handle. It does
    // not wait for the program to finish.
    return reinterpret_cast<INT_PTR>(started) > 32;
}

bool CWin32Services::OpenWithDefaultProgram(const std::string& path) {
    const HINSTANCE opened = ShellExecuteW(m_hOwner, L"open", wideText(path).c_str(), nullptr,
                                           nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(opened) > 32;
}

std::string CWin32Services::ReadUserSetting(const std::string& name) {
    return utf8OfWide(readUserText(kUserSettingsKey, wideText(name)));
}

void CWin32Services::WriteUserSetting(const std::string& name, const std::string& value) {
    writeUserText(kUserSettingsKey, wideText(name), wideText(value));
}

bool CWin32Services::CopyToClipboard(const std::string& text) {
    const std::wstring wide = wideText(text);
    if (!OpenClipboard(m_hOwner))
        return false;
    // Emptying makes m_hOwner the clipboard's owner and drops the old contents; it has to come
    // before SetClipboardData.
    EmptyClipboard();
    bool copied = false;
    // The clipboard takes movable memory, and the extra character is the terminator that
    // CF_UNICODETEXT requires.
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
        if (void* bytes = GlobalLock(memory)) {
            std::memcpy(bytes, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
            GlobalUnlock(memory);
            copied = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        // Once SetClipboardData succeeds the system owns the memory, so it is freed here only when
        // it was not handed over.
        if (!copied)
            GlobalFree(memory);
    }
    CloseClipboard();
    return copied;
}
