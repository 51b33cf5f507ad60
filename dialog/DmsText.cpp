#include "DmsText.h"

#include "AngleText.h"

QString PackedToDmsText(const QString& packed) {
    return QString::fromStdString(packedToDmsText(packed.toStdString()));
}

QString PackedText(double packed) {
    return QString::fromStdString(packedText(packed));
}
