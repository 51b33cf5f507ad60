// A CDialogServices for tests: every box and file request is recorded and answered from a
// queue (an empty queue answers OK / No / cancel), settings come from a map, and no program
// is ever started. Nothing here blocks.
#pragma once

#include "Services.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class CScriptedServices : public CDialogServices {
public:
    struct Box {
        QString caption;
        QString text;
        Icon icon;
        Buttons buttons;
    };
    struct Start {
        QString program;
        QStringList arguments;
    };

    // Answers for the next boxes and file dialogs, taken from the front.
    QList<Answer> boxAnswers;
    QStringList fileAnswers;
    // Machine settings: key path -> value name -> text. A key path that is absent is missing.
    std::map<QString, std::map<QString, QString>> settings;
    // Called with each box's caption before it is answered: a test may open a real window
    // here, to take the focus from the dialog as a real box does.
    std::function<void(const QString& caption)> onBox;
    bool startSucceeds = true;
    bool openSucceeds = true;

    // What the dialog asked for, in order.
    QList<Box> boxes;
    QList<FileRequest> fileRequests;
    QList<Start> starts;
    QStringList opened;
    QStringList copied;

    // The user's settings, as the dialog wrote them (or a test put them).
    std::map<QString, QString> userSettings;
    QString ReadUserSetting(const QString& name) override {
        auto held = userSettings.find(name);
        return held == userSettings.end() ? QString() : held->second;
    }
    void WriteUserSetting(const QString& name, const QString& value) override {
        userSettings[name] = value;
    }

    void setSetting(const QString& keyPath, const QString& valueName, const QString& value) {
        settings[keyPath][valueName] = value;
    }

    Answer MessageBox(QWidget*, const QString& caption, const QString& text, Icon icon,
                      Buttons buttons) override {
        boxes.append({caption, text, icon, buttons});
        if (onBox)
            onBox(caption);
        if (!boxAnswers.isEmpty())
            return boxAnswers.takeFirst();
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }

    QString ChooseFile(QWidget*, const FileRequest& request) override {
        fileRequests.append(request);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }

    Setting ReadMachineSetting(const QString& keyPath, const QString& valueName,
                               QString& value) override {
        value.clear();
        auto key = settings.find(keyPath);
        if (key == settings.end())
            return Setting::KeyMissing;
        auto held = key->second.find(valueName);
        if (held == key->second.end())
            return Setting::ValueMissing;
        value = held->second;
        return Setting::Found;
    }

    bool StartDetached(const QString& program, const QStringList& arguments) override {
        starts.append({program, arguments});
        return startSucceeds;
    }

    bool CopyToClipboard(const QString& text) override {
        copied.append(text);
        return true;
    }

    bool OpenWithDefaultProgram(const QString& path) override {
        opened.append(path);
        return openSucceeds;
    }
};

// The registry key and value of the default grid.
inline const QString kDefaultGridKey =
    QStringLiteral("SOFTWARE\\Trevanic\\Zelt 3.0\\3.0\\Application\\FileLocations");
inline const QString kDefaultGridValue = QStringLiteral("DistortionGrid");
