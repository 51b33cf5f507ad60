// The dialog model's ways to the outside world, without a toolkit: modal message boxes, file
// choosers, the machine's settings store and starting a program. Each view (Qt, Win32) gives
// its own; tests script one. Texts are UTF-8.
#pragma once

#include <string>
#include <vector>

class CModelServices {
public:
    virtual ~CModelServices() = default;

    enum class Icon { None, Exclamation, Information };
    // YesNoDefaultNo: Return and Escape both answer No; a question that can cost a file.
    enum class Buttons { Ok, YesNo, YesNoDefaultNo };
    enum class Answer { Ok, Yes, No };
    virtual Answer MessageBox(const std::string& caption, const std::string& text, Icon icon,
                              Buttons buttons) = 0;

    // What SelectFile asks of a modal file chooser.
    struct FileRequest {
        bool save = false;           // save mode: the folder must exist
        bool confirmOverwrite = true; // save mode: the chooser asks before an existing file
        std::string folder;           // initial folder, may be empty
        std::string name;             // initial file name, may be empty
        std::string title;
        std::string defaultExtension; // without the point, may be empty
        std::string filter;           // "Desc (*.gsb)|*.gsb|Desc (*.asc)|*.asc||"
        int selectedFilter = 1;       // 1-based
    };
    // The chosen full path, or empty text when the user cancels.
    virtual std::string ChooseFile(const FileRequest& request) = 0;

    // The system-wide settings store (the registry on Windows), read-only.
    enum class Setting { KeyMissing, ValueMissing, Found };
    virtual Setting ReadMachineSetting(const std::string& keyPath, const std::string& valueName,
                                       std::string& value) = 0;

    // Starts a program on arguments without waiting; false when it could not be started.
    virtual bool StartDetached(const std::string& program,
                               const std::vector<std::string>& arguments) = 0;
    // Opens a local file in the desktop's default program for its type, without waiting.
    virtual bool OpenWithDefaultProgram(const std::string& path) = 0;
    // Puts a text on the clipboard; false when there is none.
    virtual bool CopyToClipboard(const std::string& text) = 0;

    // The user's own settings (the last folder, the recent grid files), kept between runs;
    // empty text for one never written. A view without a store keeps nothing.
    virtual std::string ReadUserSetting(const std::string& name) {
        (void)name;
        return std::string();
    }
    virtual void WriteUserSetting(const std::string& name, const std::string& value) {
        (void)name;
        (void)value;
    }
};
