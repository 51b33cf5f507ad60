#include "GridFileInfo.h"

#include <cstring>

bool sameName(const char* held, const char* padded) {
    return std::memcmp(held, padded, kNameSize) == 0;
}

void copyName(char* dst, const char* src) {
    std::memcpy(dst, src, kNameSize);
}
