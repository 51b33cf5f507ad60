// Reads one text value of the machine-wide settings (the registry's HKEY_LOCAL_MACHINE on
// Windows), read-only. Stateless: made where it is needed.
#pragma once

#include "DialogTexts.h"

#include <QString>

class CDialogServices;
class QWidget;


class CRegistryReader {
public:
    CRegistryReader(CDialogServices& services, QWidget* parent)
        : m_services(services), m_parent(parent) {}

    // The value's text; empty when the value is missing or unreadable. A key that cannot be
    // opened also gives empty text, after a message box that names the value.
    QString ReadString(const QString& keyPath, const QString& valueName) const;

private:
    CDialogServices& m_services;
    QWidget* m_parent;
};
