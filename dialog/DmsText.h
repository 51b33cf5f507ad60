// Angles as the dialog shows them: the degrees-minutes-seconds display form of a packed
// angle text ([-]D.MMSS), and a packed angle number as stored text.
#pragma once

#include "HemisphereText.h"

#include <QString>

// "-27.3015" -> "-27° 30' 15\"" (degree sign U+00B0); purely textual, never fails.
QString PackedToDmsText(const QString& packed);
// A packed angle number printed with "%.4f".
QString PackedText(double packed);
// A header angle in seconds of arc as stored packed text: DegreesToPackedDms(seconds / 3600)
// printed with "%.4f", without its sign when withoutSign (longitudes, positive west).
QString PackedTextOfSeconds(double seconds, bool withoutSign);
// The display form with the hemisphere letter ("5° 30' 00\" W") of a typed or stored text.
QString HemisphereDmsText(const QString& text, AngleAxis axis);
// A header angle in seconds as stored packed text with its letter ("47.3000N").
QString PackedHemisphereText(double seconds, AngleAxis axis);
