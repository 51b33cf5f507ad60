/*
 * Builds the candidate paths of the help page from the program's folder and picks the first that
 * is a file.
 */
#include "HelpFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
constexpr const char* kHelpPage = "index.html";
// Beside the program, as in the build tree and a folder copied whole.
constexpr const char* kBesideProgram = "help";
#if !defined(TESSEL_HELP_FROM_BINDIR)
// Used unless the build defines its own; an absolute path works too, as QDir::filePath returns it
// unchanged.
#define TESSEL_HELP_FROM_BINDIR "../share/tessel/help"
#endif
} // namespace

QStringList helpFileLocations() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    QStringList places;
    for (const char* folder : {TESSEL_HELP_FROM_BINDIR, kBesideProgram})
        places << QDir(programDir.filePath(QString::fromUtf8(folder)))
                      .filePath(QString::fromUtf8(kHelpPage));
    // With the program in /usr/bin, "/usr/bin/../share/tessel/help/index.html" becomes
    // "/usr/share/tessel/help/index.html".
    for (QString& place : places)
        place = QDir::toNativeSeparators(QDir::cleanPath(place));
    return places;
}

QString findHelpFile() {
    for (const QString& place : helpFileLocations())
        if (QFileInfo(place).isFile())
            return place;
    return QString();
}
