// New grid file naming: Save As and the check made when the user leaves the name edit.
// The edit is the one authority for the name; m_strNewFile is only a copy of it.

#include "MainDlg.h"

#include "DialogTemplate.h"
#include "FileSelector.h"
#include "Services.h"

#include <QLineEdit>

namespace {
const char* const kConflictCaption = "Filename Conflict";
const char* const kConflictText =
    "The new grid filename can not be the same as the original grid file.\n"
    "\t     Please specify a new filename.";
const char* const kWarningCaption = "WARNING";
const char* const kUnknownTypeText =
    "The file extension you have entered is an\nunrecognised Distortion Grid filetype.";
} // namespace

void CMainDlg::OnSaveAs() {
    // Each refused choice proposes the same folder, name and filter again, since the edit
    // still holds its old text; the refused name never reaches the edit.
    for (;;) {
        const QString text = Edit(kIdNewFile)->text();
        QString extension = CFileSelector::ExtensionOf(text);
        if (extension.isEmpty())
            extension = "gsb";
        // Case-sensitive on purpose: an upper-case GSB proposes the ASCII filter.
        const int filter = extension == "gsb" ? kBinaryFilter : kAsciiFilter;
        const QString chosen =
            CFileSelector(Services(), this)
                .SelectFile(true, CFileSelector::FolderOf(text), CFileSelector::FileNameOf(text),
                            kGridFileTitle, extension, kGridFileFilter, filter);
        if (chosen.isEmpty())
            return;
        if (chosen != m_strParentFile) {
            Edit(kIdNewFile)->setText(chosen);
            return;
        }
        Services().MessageBox(this, kConflictCaption, kConflictText,
                              CDialogServices::Icon::Exclamation, CDialogServices::Buttons::Ok);
    }
}

void CMainDlg::OnKillFocusNewFile() {
    m_strNewFile = Edit(kIdNewFile)->text();
    // Only when the user moves on inside the dialog: not when another window, a message box
    // or another program, takes the focus away.
    if (!isActiveWindow())
        return;
    const QString ext = CFileSelector::ExtensionOf(m_strNewFile);
    if (ext.isEmpty())
        return;
    // Only a warning: the typed name is accepted as it stands.
    if (ext != "asc" && ext != "gsb")
        Services().MessageBox(this, kWarningCaption, kUnknownTypeText,
                              CDialogServices::Icon::Exclamation, CDialogServices::Buttons::Ok);
}
