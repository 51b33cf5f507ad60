// The model's ways out on Windows: message boxes, the common Open/Save dialogs, the machine's
// registry (read-only, 32-bit view), ShellExecuteW and the clipboard, all owned by the dialog.
#pragma once

#include "WinApi.h"

#include "ModelServices.h"

#include <functional>

class CWin32Services : public CModelServices {
public:
    Answer MessageBox(const std::string& caption, const std::string& text, Icon icon,
                      Buttons buttons) override;
    std::string ChooseFile(const FileRequest& request) override;
    Setting ReadMachineSetting(const std::string& keyPath, const std::string& valueName,
                               std::string& value) override;
    bool StartDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override;
    bool OpenWithDefaultProgram(const std::string& path) override;
    bool CopyToClipboard(const std::string& text) override;
    // HKEY_CURRENT_USER\Software\NTv2 Tessel\tessel.
    std::string ReadUserSetting(const std::string& name) override;
    void WriteUserSetting(const std::string& name, const std::string& value) override;

    HWND m_hOwner = nullptr;
    // Called before each box, so the dialog shows the state the box speaks of.
    std::function<void()> m_fnBeforeModal;
};
