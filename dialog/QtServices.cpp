/*
 * Carries out the dialog's requests to the desktop through Qt: message boxes, file choice, stored
 * settings, the clipboard and the starting of programs. No call leaves state here for the next
 * one; a settings object is made anew for each read or write. A cancelled choice comes back as an
 * empty string, and failures as false or a Setting code, which leaves the reaction to the caller.
 * Reading machine settings and opening a file take different routes by platform.
 */
#include "QtServices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QUrl>

namespace {
// How long the desktop's opener may take to hand the file to a program.
constexpr int kOpenerWaitMilliseconds = 5000;
} // namespace

#if defined(_WIN32)
#include "MachineRegistry.h"
#endif

CDialogServices::Answer CQtServices::MessageBox(QWidget* parent, const QString& caption,
                                                const QString& text, Icon icon,
                                                Buttons buttons) {
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    if (icon == Icon::Exclamation)
        boxIcon = QMessageBox::Warning;
    else if (icon == Icon::Information)
        boxIcon = QMessageBox::Information;
    QMessageBox box(boxIcon, caption, text,
                    buttons == Buttons::Ok ? QMessageBox::Ok : QMessageBox::Yes | QMessageBox::No,
                    parent);
    // Otherwise Qt guesses the format, and a message holding something like a tag could be shown
    // as rich text.
    box.setTextFormat(Qt::PlainText);
    // Both Enter and Escape then answer No, so Yes takes a deliberate choice.
    if (buttons == Buttons::YesNoDefaultNo) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    }
    int chosen = box.exec();
    // However the box was closed, a box with only an OK button has one answer.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return chosen == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

// Turns a filter text of description and pattern pairs, parted by bars, into Qt's name filters.
// "Text files|*.txt;*.csv||" splits into the description, the patterns and two empty parts; the
// pair becomes "Text files (*.txt *.csv)" and the empty description ends the loop. A last
// description without patterns is left out.
QStringList nameFiltersOf(const QString& filterText) {
    QStringList parts = filterText.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        if (description.isEmpty())
            break; // the closing "||"
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses at the end of a filter.
        if (description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            filters << description;
        else
            filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

// Shows the dialog until the user cancels, which returns an empty string, or picks an acceptable
// path. Opening accepts any path, while saving goes round again as long as the folder does not
// exist.
QString CQtServices::ChooseFile(QWidget* parent, const FileRequest& request) {
    const QStringList filters = nameFiltersOf(request.filter);
    QString folder = request.folder;
    QString name = request.name;
    for (;;) {
        QFileDialog dialog(parent, request.title, folder);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Open mode takes a typed name of a missing file too; the reader then reports it.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filters);
        // The request counts filters from 1, so 2 selects filters[1]. Zero or a number past the
        // end leaves Qt's own choice.
        if (request.selectedFilter >= 1 && request.selectedFilter <= filters.size())
            dialog.selectNameFilter(filters[request.selectedFilter - 1]);
        dialog.setDefaultSuffix(request.defaultExtension);
        if (!request.confirmOverwrite)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!name.isEmpty())
            dialog.selectFile(name);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
        QFileInfo info(chosen);
        if (!request.save || info.absoluteDir().exists())
            return chosen;
        // Saving needs an existing folder: say so and ask again with the same name.
        QMessageBox::warning(&dialog, request.title,
                             info.absolutePath() +
                                 QStringLiteral("\nPath does not exist.\nCheck the path and "
                                                "try again."));
        folder = info.absolutePath();
        name = info.fileName();
    }
}

CDialogServices::Setting CQtServices::ReadMachineSetting(const QString& keyPath,
                                                        const QString& valueName,
                                                        QString& value) {
    // Cleared first, so that on the QSettings route a missing key or value does not leave the
    // caller's earlier text in place.
    value.clear();
#if defined(_WIN32)
    std::wstring text;
    const MachineValue found =
        readMachineText(keyPath.toStdWString(), valueName.toStdWString(), text);
    value = QString::fromStdWString(text);
    return found == MachineValue::Found          ? Setting::Found
           : found == MachineValue::ValueMissing ? Setting::ValueMissing
                                                 : Setting::KeyMissing;
#else
    QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // The parts after SOFTWARE name the organization and the application, and the rest becomes the
    // group: "SOFTWARE\Org\App\A\B" opens Org and App at group "A/B". A path with fewer than three
    // parts names no such store and counts as a missing key.
    if (parts.size() < 3 || parts[0].compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive) != 0)
        return Setting::KeyMissing;
    QSettings settings(QSettings::NativeFormat, QSettings::SystemScope, parts[1], parts[2]);
    parts.erase(parts.begin(), parts.begin() + 3);
    if (!parts.isEmpty())
        settings.beginGroup(parts.join(QLatin1Char('/')));
    // QSettings opens a group whether it exists or not, so one with neither values nor subgroups
    // is taken as missing.
    if (settings.childKeys().isEmpty() && settings.childGroups().isEmpty())
        return Setting::KeyMissing;
    // An absent value gives an invalid QVariant; one stored as empty text is valid and counts as
    // found.
    QVariant held = settings.value(valueName);
    if (!held.isValid())
        return Setting::ValueMissing;
    value = held.toString();
    return Setting::Found;
#endif
}

namespace {
// QSettings can be neither copied nor moved. This works because C++17 builds the returned
// temporary directly in the caller, so the return has to stay a plain constructor expression.
QSettings userSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("NTv2 Tessel"),
                     QStringLiteral("tessel"));
}
} // namespace

// A name never stored reads as an empty string, the same as one stored empty.
QString CQtServices::ReadUserSetting(const QString& name) {
    return userSettings().value(name).toString();
}

void CQtServices::WriteUserSetting(const QString& name, const QString& value) {
    QSettings settings = userSettings();
    // The destructor of the local settings object writes the change out at the end of the
    // function; a failed write is not reported.
    settings.setValue(name, value);
}

bool CQtServices::CopyToClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    clipboard->setText(text);
    return true;
}

bool CQtServices::StartDetached(const QString& program, const QStringList& arguments) {
    // True means that the program was started and says nothing of how it ends.
    return QProcess::startDetached(program, arguments);
}

bool CQtServices::OpenWithDefaultProgram(const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // QDesktopServices only knows that xdg-open started, and xdg-open fails quietly when no
    // program takes the file: its exit status says whether one did. Where xdg-open waits for
    // the program it started, it is still running after the wait: that program runs, so the
    // file is open, and the opener is left to run on.
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({path});
    // Gives the opener an empty input, so it cannot wait for text from here.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->start();
    // Fails when xdg-open cannot be run, for example because it is not installed.
    if (!opener->waitForStarted()) {
        delete opener;
        return false;
    }
    // Blocks the calling thread for up to 5000 ms.
    if (!opener->waitForFinished(kOpenerWaitMilliseconds)) {
        // Deleting a QProcess kills a program still running under it, so the object is kept until
        // the opener has finished.
        QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
        return true;
    }
    // The exit code means something only after a normal exit, so a crashed opener is ruled out
    // first.
    const bool opened = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    delete opener;
    return opened;
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}
