/*
 * Thin QString wrappers over the std::string angle functions; only PackedTextOfSeconds adds
 * arithmetic of its own.
 */
#include "DmsText.h"

#include "AngleText.h"
#include "Geodesy.h"

#include <cmath>

QString PackedToDmsText(const QString& packed) {
    return QString::fromStdString(packedToDmsText(packed.toStdString()));
}

QString PackedText(double packed) {
    return QString::fromStdString(packedText(packed));
}

QString PackedTextOfSeconds(double seconds, bool withoutSign) {
    // 98415 seconds / 3600 is 27.3375 degrees, that is 27° 20' 15", and packs to 27.2015. The sign
    // is dropped from the number, before printing.
    const double packed = DegreesToPackedDms(seconds / kSecondsPerDegree);
    return PackedText(withoutSign ? std::fabs(packed) : packed);
}

QString HemisphereDmsText(const QString& text, AngleAxis axis) {
    return QString::fromStdString(hemisphereDmsText(text.toStdString(), axis));
}

QString PackedHemisphereText(double seconds, AngleAxis axis) {
    return QString::fromStdString(packedHemisphereText(seconds, axis));
}
