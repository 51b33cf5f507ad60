// Writes help2man's include file for a program: the hand-written sections (examples,
// environment, files, see also) and an EXIT STATUS section made from the "Exit status:"
// block of the program's --help, with a range of result codes ("1-20") spelt out code by
// code with the engine's own texts, so the page never lags behind either.
//   tessel-man-sections SECTIONS.h2m OUT.h2m PROGRAM
#include "ResultCodes.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string helpText(const std::string& program) {
    std::string text;
    std::FILE* pipe = popen(("'" + program + "' --help").c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

// Text as troff shows it: backslashes escaped, no line taken for a request.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\\' ? std::string("\\e") : std::string(1, c);
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

void entry(std::ostream& out, const std::string& status, std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    out << ".TP\n.B " << status << "\n" << roff(text) << "\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: tessel-man-sections SECTIONS.h2m OUT.h2m PROGRAM\n";
        return 64;
    }
    std::ifstream sections(argv[1], std::ios::binary);
    if (!sections) {
        std::cerr << "tessel-man-sections: cannot read " << argv[1] << "\n";
        return 66;
    }
    std::ostringstream out;
    out << sections.rdbuf();

    std::istringstream help(helpText(argv[3]));
    std::string line;
    bool inBlock = false, any = false;
    while (std::getline(help, line)) {
        if (!inBlock) {
            inBlock = line == "Exit status:";
            continue;
        }
        if (line.empty() || !std::isspace(static_cast<unsigned char>(line[0])))
            break;
        std::istringstream fields(line);
        std::string status, text;
        fields >> status;
        std::getline(fields >> std::ws, text);
        if (!any)
            out << "\n[EXIT STATUS]\n";
        any = true;
        int first = 0, last = 0;
        char dash = 0;
        std::istringstream range(status);
        if (range >> first >> dash >> last && dash == '-' && range.eof()) {
            out << ".PP\n" << roff(text) << ":\n";
            for (int code = first; code <= last; ++code)
                if (const char* message = resultMessage(code); message != nullptr && *message)
                    entry(out, std::to_string(code), message);
        } else {
            entry(out, status, text);
        }
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    return file ? 0 : 73;
}
