#include "LocalTime.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

std::string localTimeText(const char* pattern) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // Through the classic locale: Qt switches the C library to the user's.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&local, pattern);
    return text.str();
}
