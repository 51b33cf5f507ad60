/*
 * Adapts the model's std::string interface to the Qt services: each call converts its texts,
 * forwards to m_services and converts any text that comes back. The two calls that open a modal
 * window first run m_fnBeforeModal, if one is set. Enumerators are matched by name rather than
 * cast, so the two interfaces need not declare them in the same order.
 */
#include "ViewServices.h"

#include "Services.h"

#include <QStringList>

namespace {
// The explicit length keeps embedded NUL characters. Bytes that are not valid UTF-8 become
// replacement characters, so such a text does not come back unchanged through utf8().
QString qt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}
} // namespace

CModelServices::Answer CViewServices::MessageBox(const std::string& caption,
                                                 const std::string& text, Icon icon,
                                                 Buttons buttons) {
    // Has to run before the call below, which returns only once the user has answered.
    if (m_fnBeforeModal)
        m_fnBeforeModal();
    const auto shown = icon == Icon::Exclamation   ? CDialogServices::Icon::Exclamation
                       : icon == Icon::Information ? CDialogServices::Icon::Information
                                                   : CDialogServices::Icon::None;
    const auto offered = buttons == Buttons::YesNo          ? CDialogServices::Buttons::YesNo
                         : buttons == Buttons::YesNoDefaultNo ? CDialogServices::Buttons::YesNoDefaultNo
                                                            : CDialogServices::Buttons::Ok;
    switch (m_services.MessageBox(m_parent, qt(caption), qt(text), shown, offered)) {
    case CDialogServices::Answer::Yes:
        return Answer::Yes;
    case CDialogServices::Answer::No:
        return Answer::No;
    case CDialogServices::Answer::Ok:
        break;
    }
    // An Ok in reply to a yes/no question counts as No, so that a file is not replaced without a
    // plain Yes.
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
}

std::string CViewServices::ChooseFile(const FileRequest& request) {
    if (m_fnBeforeModal)
        m_fnBeforeModal();
    CDialogServices::FileRequest asked;
    asked.save = request.save;
    asked.confirmOverwrite = request.confirmOverwrite;
    asked.folder = qt(request.folder);
    asked.name = qt(request.name);
    asked.title = qt(request.title);
    asked.defaultExtension = qt(request.defaultExtension);
    asked.filter = qt(request.filter);
    asked.selectedFilter = request.selectedFilter;
    // A cancelled chooser's empty text stays empty here, which is how the model recognises the
    // cancel.
    return utf8(m_services.ChooseFile(m_parent, asked));
}

CModelServices::Setting CViewServices::ReadMachineSetting(const std::string& keyPath,
                                                          const std::string& valueName,
                                                          std::string& value) {
    QString held;
    const CDialogServices::Setting found =
        m_services.ReadMachineSetting(qt(keyPath), qt(valueName), held);
    // Assigned whatever the outcome, so a default the caller put in value does not survive a
    // missing key or value.
    value = utf8(held);
    return found == CDialogServices::Setting::Found          ? Setting::Found
           : found == CDialogServices::Setting::ValueMissing ? Setting::ValueMissing
                                                             : Setting::KeyMissing;
}

bool CViewServices::StartDetached(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments)
        list << qt(argument);
    return m_services.StartDetached(qt(program), list);
}

bool CViewServices::OpenWithDefaultProgram(const std::string& path) {
    return m_services.OpenWithDefaultProgram(qt(path));
}

std::string CViewServices::ReadUserSetting(const std::string& name) {
    return utf8(m_services.ReadUserSetting(qt(name)));
}

void CViewServices::WriteUserSetting(const std::string& name, const std::string& value) {
    // Line breaks pass through the conversion unchanged; the model's recent-files list, one path
    // per line, depends on that.
    m_services.WriteUserSetting(qt(name), qt(value));
}

bool CViewServices::CopyToClipboard(const std::string& text) {
    return m_services.CopyToClipboard(qt(text));
}
