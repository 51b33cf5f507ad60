// The program's CDialogServices: real Qt message boxes and file dialogs, the registry (or a
// system-wide settings file elsewhere), and detached processes.
#pragma once

#include "Services.h"

class CQtServices : public CDialogServices {
public:
    Answer MessageBox(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                      Buttons buttons) override;
    QString ChooseFile(QWidget* parent, const FileRequest& request) override;
    // Windows: HKEY_LOCAL_MACHINE\keyPath, opened for reading only. Elsewhere keyPath
    // "SOFTWARE\Maker\Product\Rest..." is the system-scope QSettings file of Maker/Product
    // (on Linux $XDG_CONFIG_DIRS/Maker/Product.conf, by default /etc/xdg) and Rest its group.
    Setting ReadMachineSetting(const QString& keyPath, const QString& valueName,
                               QString& value) override;
    bool StartDetached(const QString& program, const QStringList& arguments) override;
    bool OpenWithDefaultProgram(const QString& path) override;
    bool CopyToClipboard(const QString& text) override;
    // The user's settings file of NTv2 Tessel (on Linux $XDG_CONFIG_HOME/NTv2 Tessel/tessel.conf,
    // on Windows HKEY_CURRENT_USER\Software\NTv2 Tessel\tessel).
    QString ReadUserSetting(const QString& name) override;
    void WriteUserSetting(const QString& name, const QString& value) override;
};

// Qt's name filters from a filter text "Desc|pattern|Desc|pattern||".
QStringList nameFiltersOf(const QString& filterText);
