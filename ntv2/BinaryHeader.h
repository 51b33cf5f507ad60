// Header reader for NTv2 binary grid files (.gsb), current and obsolete Australian layouts.
#pragma once

#include "HeaderFields.h"

#include <cstdint>
#include <cstdio>

class CBinaryHeader {
public:
    explicit CBinaryHeader(std::FILE* file) : m_file(file) {}

    // 0 for the current layout in either byte order, -2 for the obsolete one; 2 for a
    // big-endian file in the obsolete layout, 3 when the file is corrupt, 4 when its header
    // contains errors. out.overview.byteOrder tells the order read.
    int read(ParsedHeader& out);

private:
    int readOverview(GridFileInfo& overview);
    int readSubGrid(SubGridInfo& grid, const char* gsType);

    std::FILE* m_file;
    std::int64_t m_length = 0;
    std::int64_t m_position = 0; // of the next header record to read
    BinaryLayout m_layout;
};
