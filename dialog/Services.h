// The dialog's only ways to the outside world: modal message boxes, file choosers, the
// settings store and starting a program. The program uses the Qt implementation
// (QtServices); tests script their own, so that no test ever blocks on a modal window.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

class CDialogServices {
public:
    virtual ~CDialogServices() = default;

    enum class Icon { None, Exclamation, Information };
    // YesNoDefaultNo: Return and Escape both answer No; a question that can cost a file.
    enum class Buttons { Ok, YesNo, YesNoDefaultNo };
    enum class Answer { Ok, Yes, No };
    virtual Answer MessageBox(QWidget* parent, const QString& caption, const QString& text,
                              Icon icon, Buttons buttons) = 0;

    // What SelectFile asks of a modal file chooser.
    struct FileRequest {
        bool save = false;        // save mode: the folder must exist
        bool confirmOverwrite = true; // save mode: the chooser asks before an existing file
        QString folder;           // initial folder, may be empty
        QString name;             // initial file name, may be empty
        QString title;
        QString defaultExtension; // without the point, may be empty
        QString filter;           // "Desc (*.gsb)|*.gsb|Desc (*.asc)|*.asc||"
        int selectedFilter = 1;   // 1-based
    };
    // The chosen full path, or empty text when the user cancels.
    virtual QString ChooseFile(QWidget* parent, const FileRequest& request) = 0;

    // The system-wide settings store (the registry on Windows), read-only.
    enum class Setting { KeyMissing, ValueMissing, Found };
    virtual Setting ReadMachineSetting(const QString& keyPath, const QString& valueName,
                                       QString& value) = 0;

    // Starts a program on arguments without waiting; false when it could not be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
    // Opens a local file in the desktop's default program for its type, without waiting.
    virtual bool OpenWithDefaultProgram(const QString& path) = 0;
    // Puts a text on the clipboard; false when there is none.
    virtual bool CopyToClipboard(const QString& text) = 0;

    // The user's own settings (the last folder, the recent files, the windows' layout), kept
    // between runs; empty text for one never written. The defaults keep nothing.
    virtual QString ReadUserSetting(const QString& name) {
        (void)name;
        return QString();
    }
    virtual void WriteUserSetting(const QString& name, const QString& value) {
        (void)name;
        (void)value;
    }
};
