// openGrid(): a grid file's header read once into an object that owns it, with the sub-grid
// tree built once beside it. The dialog's and the engine's C-shaped calls (geodesy's
// ReadGridFileHeader) sit on readGridHeader, the part without the tree.
#pragma once

#include "GridFileInfo.h"
#include "HeaderFields.h"
#include "SubGridTree.h"

#include <cstdio>
#include <string>
#include <vector>

enum class GridEncoding { Unknown, Binary, Ascii };

// The encoding the first bytes show, as PROJ and GDAL tell it: a binary grid begins with the
// keyword NUM_OREC and the int32 11 in either byte order, an ASCII one with a NUM_OREC line
// (after a UTF-8 byte order mark, if any).
GridEncoding encodingOf(const unsigned char* bytes, std::size_t count);
GridEncoding encodingOf(std::FILE* file);

// Reads the header of the grid at path; type is its encoding's name, "gsb" binary or "asc"
// ASCII, in any case (the front ends pass the name's extension and show the type by it).
// 0, -2 for the obsolete Australian layout, or a positive result code: 1 not readable, 2 type
// not supported (or a big-endian file in the obsolete layout), 3 corrupt, 4 contains errors.
// On failure out holds nothing of use.
int readGridHeader(const std::string& path, const std::string& type, ParsedHeader& out);

class CGridFile {
public:
    CGridFile() = default;
    CGridFile(const CGridFile&) = delete;
    CGridFile& operator=(const CGridFile&) = delete;
    CGridFile(CGridFile&&) = default;
    CGridFile& operator=(CGridFile&&) = default;

    // The overview fields, szFileName and szFileType; pSubGrids points at subGrids().
    const GridFileInfo& header() const { return m_header; }
    const std::vector<SubGridInfo>& subGrids() const { return m_table; }
    const SubGridTree& tree() const { return m_tree; }
    bool obsolete() const { return m_obsolete; }

private:
    friend int openGrid(const std::string&, const std::string&, CGridFile&);
    GridFileInfo m_header{};
    std::vector<SubGridInfo> m_table;
    SubGridTree m_tree;
    bool m_obsolete = false;
};

// readGridHeader, then the tree. The codes are readGridHeader's (16 for a path too long for
// szFileName); out is emptied on failure.
int openGrid(const std::string& path, const std::string& type, CGridFile& out);
