/*
 * Reduces the three outcomes of a machine-setting lookup to one string, so that a caller needs no
 * status handling; just a key that could not be opened is reported to the user.
 */
#include "RegistryReader.h"

#include "Services.h"

#include <QCoreApplication>

QString CRegistryReader::ReadString(const QString& keyPath, const QString& valueName) const {
    QString value;
    switch (m_services.ReadMachineSetting(keyPath, valueName, value)) {
    case CDialogServices::Setting::Found:
        return value;
    // Stays quiet, and the caller cannot tell this from a value that is held but empty.
    case CDialogServices::Setting::ValueMissing:
        return QString();
    case CDialogServices::Setting::KeyMissing:
        break;
    }
    // The application's title is the caption, as for any box without one of its own.
    m_services.MessageBox(m_parent, QCoreApplication::applicationName(),
                          QStringLiteral("Could not retieve information from system "
                                         "registry...\n\n\tValue Name: \"") +
                              valueName + QStringLiteral("\"."),
                          CDialogServices::Icon::None, CDialogServices::Buttons::Ok);
    return QString();
}
