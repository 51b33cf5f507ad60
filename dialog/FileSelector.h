// The dialog's toolbox for files: the open and save file dialogs (through the services, so
// tests can answer them), path pieces, a file test and starting a program on a file.
// Keeps no state between calls.
#pragma once

#include "DialogTexts.h"

#include <QString>

class CDialogServices;
class QWidget;


class CFileSelector {
public:
    CFileSelector(CDialogServices& services, QWidget* parent)
        : m_services(services), m_parent(parent) {}

    // Runs the file dialog; the chosen full path, or empty text when the user cancels.
    // Save mode asks before overwriting and demands an existing folder; open mode takes a
    // typed name of a missing file as well. selectedFilter counts from 1.
    QString SelectFile(bool save, const QString& folder, const QString& fileName,
                       const QString& title, const QString& defaultExtension, const QString& filter,
                       int selectedFilter) const;

    // Cut at the platform's separator ('/' here, '\' or '/' on Windows).
    static QString FolderOf(const QString& path);    // before the last separator
    static QString FileNameOf(const QString& path);  // after it; "" for a bare name
    static QString ExtensionOf(const QString& path); // after the last point anywhere

    static bool FileExists(const QString& path);

    // Starts program on file without waiting: -1 when the file does not exist, 0 when the
    // program could not be started, 1 when it was.
    int LaunchWithFile(const QString& file, const QString& program) const;

private:
    CDialogServices& m_services;
    QWidget* m_parent;
};
