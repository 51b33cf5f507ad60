// What a shell command printed on its standard output: the peers the tests ask (cct,
// gdalinfo, gdallocationinfo, listgeo). Empty when it could not be started.
#pragma once

#include <cstdio>
#include <string>

inline std::string commandOutput(const std::string& command) {
    std::string text;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}
