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

// The encoding the first bytes show, as PROJ and GDAL tell it: a binary grid begins with the
// keyword NUM_OREC and the int32 11 in either byte order, an ASCII one with a NUM_OREC line
// (after a UTF-8 byte order mark, if any), a GeoTIFF one with a TIFF byte-order mark.
GridEncoding encodingOf(const unsigned char* bytes, std::size_t count);
GridEncoding encodingOf(std::FILE* file);
// The encoding a file type names: "gsb", "asc", "tif"/"tiff" in any case; Unknown otherwise.
GridEncoding encodingOfType(const std::string& type);
// The file type of an encoding as the records hold it: "gsb", "asc", "tif"; "" for Unknown.
const char* fileTypeOf(GridEncoding encoding);

// Reads the header of the grid at path. Its content decides the encoding; type (the name's
// extension, "gsb", "asc", "tif" in any case) only picks the reader that says what is wrong
// with a file whose first bytes show no encoding. out.encoding tells the encoding read.
// 0, -2 for the obsolete Australian layout, or a positive result code: 1 not readable, 2 type
// not supported (neither content nor type names an encoding, or a big-endian file in the
// obsolete layout), 3 corrupt, 4 contains errors. On failure out holds nothing of use.
int readGridHeader(const std::string& path, const std::string& type, ParsedHeader& out);

// The szFileType a record holds after a read of that encoding: type itself when it names
// the encoding (the caller's letter case kept), else the encoding's own ("gsb", "asc", "tif").
std::string heldFileType(const std::string& type, GridEncoding encoding);

class CGridFile {
public:
    CGridFile() = default;
    CGridFile(const CGridFile&) = delete;
    CGridFile& operator=(const CGridFile&) = delete;
    CGridFile(CGridFile&&) = default;
    CGridFile& operator=(CGridFile&&) = default;

    // The overview fields, szFileName and szFileType (the encoding read: "gsb", "asc" or
    // "tif"); pSubGrids points at subGrids().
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
