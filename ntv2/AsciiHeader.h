// Header reader for NTv2 ASCII grid files (.asc).
#pragma once

#include "HeaderFields.h"
#include "LineReader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class CAsciiHeader {
public:
    explicit CAsciiHeader(std::FILE* file);

    // 0, or 3 when the file is corrupt, 4 when its header contains errors.
    int read(ParsedHeader& out);

private:
    bool readOverview(GridFileInfo& overview);
    bool readSubGrid(SubGridInfo& grid, const char* gsType, bool last);
    bool checkShiftLines(const SubGridInfo& grid, bool last);
    bool isShiftLine(std::int64_t offset);

    bool readLine();
    bool value(const Keyword& keyword, std::string_view& text);
    bool text(const Keyword& keyword, char* field);
    bool integer(const Keyword& keyword, std::int32_t& number);
    bool real(const Keyword& keyword, double& number);
    bool fail(int code);

    std::FILE* m_file;
    CLineReader m_lines;
    std::int64_t m_length = 0;
    std::int64_t m_position = 0; // of the next line to read
    std::string m_line;          // without its line end
    int m_code = 0;              // the first failure
};
