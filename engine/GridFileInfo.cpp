/*
 * Turns a header's angle-unit name into seconds of arc per unit, taking unmatched names as
 * seconds.
 */
#include "GridFileInfo.h"

namespace {
constexpr double kSecondsPerRadian = 206264.80624708277;
}

double secondsPerAngleUnit(const char* gsType) {
    if (sameName(gsType, kRadiansType))
        return kSecondsPerRadian;
    if (sameName(gsType, "MINUTES "))
        return 60.0;
    if (sameName(gsType, "DEGREES "))
        return 3600.0;
    return 1.0;
}
