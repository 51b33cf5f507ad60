#include "HelpFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
constexpr const char* kHelpPage = "help/index.html";
}

QStringList helpFileLocations() {
    QStringList places;
    places << QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(kHelpPage));
#if defined(TESSEL_SOURCE_DIALOG_DIR)
    places << QDir(QStringLiteral(TESSEL_SOURCE_DIALOG_DIR)).filePath(QString::fromUtf8(kHelpPage));
#endif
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
