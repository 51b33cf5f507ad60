// Reads one text value of the machine-wide settings (the registry's HKEY_LOCAL_MACHINE on
// Windows), read-only. Stateless: made where it is needed.
#pragma once

#include <QString>

class CDialogServices;
class QWidget;

// The companion product's key of file locations, and the values the dialog reads there: the
// default grid (the product's own) and the obsolete-layout box's web address (ours).
inline constexpr const char* kFileLocationsKey =
    "SOFTWARE\\Trevanic\\Zelt 3.0\\3.0\\Application\\FileLocations";
inline constexpr const char* kDefaultGridValueName = "DistortionGrid";
inline constexpr const char* kObsoleteUrlValueName = "ObsoleteFormatInfoUrl";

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
