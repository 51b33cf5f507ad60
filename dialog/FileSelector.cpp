/*
 * Passes file questions on to others: the file dialog and program starts go to the services
 * object, path cutting to the std::string helpers. The static members need no object; the other
 * two use the services reference, which must outlive the selector.
 */
#include "FileSelector.h"

#include "ExtractInputs.h"
#include "Services.h"

#include <QFileInfo>

namespace {
// UTF-8 in both directions, so that path letters outside ASCII survive the trip through
// std::string.
std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

QString CFileSelector::SelectFile(bool save, const QString& folder, const QString& fileName,
                                  const QString& title, const QString& defaultExtension,
                                  const QString& filter, int selectedFilter) const {
    CDialogServices::FileRequest request;
    request.save = save;
    request.folder = folder;
    request.name = fileName;
    request.title = title;
    request.defaultExtension = defaultExtension;
    request.filter = filter;
    request.selectedFilter = selectedFilter;
    return m_services.ChooseFile(m_parent, request);
}

QString CFileSelector::FolderOf(const QString& path) {
    return fromUtf8(folderOf(utf8(path)));
}

QString CFileSelector::FileNameOf(const QString& path) {
    return fromUtf8(fileNameOf(utf8(path)));
}

QString CFileSelector::ExtensionOf(const QString& path) {
    return fromUtf8(extensionOf(utf8(path)));
}

bool CFileSelector::FileExists(const QString& path) {
    // A folder passes this test too, since QFileInfo::exists accepts any existing entry.
    return !path.isEmpty() && QFileInfo::exists(path);
}

int CFileSelector::LaunchWithFile(const QString& file, const QString& program) const {
    // Checked first, so -1 means that no start was attempted.
    if (!FileExists(file))
        return -1;
    return m_services.StartDetached(program, {file}) ? 1 : 0;
}
