// The wall clock as the log shows it: local time through a strftime pattern, with English day
// and month names whatever locale a front end has switched the C library to.
#pragma once

#include <string>

std::string localTimeText(const char* pattern);
