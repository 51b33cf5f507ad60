// The model's services over the Qt dialog's CDialogServices: texts turned between UTF-8 and
// QString, every box and chooser owned by the dialog's window, and the view painted before
// each box so that it shows the state the box speaks of.
#pragma once

#include "ModelServices.h"

#include <functional>

class CDialogServices;
class QWidget;

class CViewServices : public CModelServices {
public:
    CViewServices(CDialogServices& services, QWidget* parent) : m_services(services), m_parent(parent) {}

    Answer MessageBox(const std::string& caption, const std::string& text, Icon icon,
                      Buttons buttons) override;
    std::string ChooseFile(const FileRequest& request) override;
    Setting ReadMachineSetting(const std::string& keyPath, const std::string& valueName,
                               std::string& value) override;
    bool StartDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override;
    bool OpenWithDefaultProgram(const std::string& path) override;
    bool CopyToClipboard(const std::string& text) override;
    std::string ReadUserSetting(const std::string& name) override;
    void WriteUserSetting(const std::string& name, const std::string& value) override;

    std::function<void()> m_fnBeforeModal;

private:
    CDialogServices& m_services;
    QWidget* m_parent;
};
