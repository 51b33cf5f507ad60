// tessel-cli info: the header of a grid file as the dialog shows it, as text, as JSON or as a
// GeoJSON footprint for a release catalogue.
#pragma once

#include "GridFileInfo.h"
#include "Output.h"

#include <string>

// "ASCII", "Binary", "Binary (Australian)" or "GeoTIFF": the encoding the read found, as the
// record's szFileType names it after the read, and the reader's -2 for the obsolete layout.
std::string gridTypeText(const char* fileType, int readResult);

// "little-endian" or "big-endian" for a binary grid, "" for an ASCII one.
std::string byteOrderText(const GridFileInfo& grid, const std::string& typeText);
// True when PROJ reads the grid's GS_TYPE: SECONDS is the only unit it takes.
bool projReadsUnit(const GridFileInfo& grid);

// text as a JSON string literal, quotes included, by the header-text rule.
std::string jsonString(const std::string& text);

// The text and the JSON form are written one sub-grid at a time, so that a grid of 100,000
// sub-grids never makes one document in memory; infoText and infoJson give them whole.
void writeInfoText(const GridFileInfo& grid, const std::string& path, const std::string& typeText,
                   const TextSink& write);
void writeInfoJson(const GridFileInfo& grid, const std::string& path, const std::string& typeText,
                   const TextSink& write);
std::string infoText(const GridFileInfo& grid, const std::string& path,
                     const std::string& typeText);
std::string infoJson(const GridFileInfo& grid, const std::string& path,
                     const std::string& typeText);

// What a release catalogue lists of the file beside its sub-grids.
struct CatalogueFile {
    std::string name;   // the file's own name, without its folder
    std::int64_t bytes = 0;
    std::string sha256; // 64 lower-case hexadecimal digits
};
// The grid's footprint as a GeoJSON FeatureCollection in the shape of PROJ's grid catalogue
// (files.geojson): one Polygon feature per top-level sub-grid in decimal degrees, with the
// sub-grid's name, the file, its size and SHA-256, VERSION and the intervals.
void writeInfoGeoJson(const GridFileInfo& grid, const CatalogueFile& file, const TextSink& write);

// The sub-grid tree: each sub-grid under its parent, indented two blanks a level, with its
// rows x columns and GS_COUNT. A PARENT not in the file, or a circle of PARENT names, puts
// the sub-grid at the top level with a note, so that every sub-grid is shown once.
void writeInfoTree(const GridFileInfo& grid, const TextSink& write);
std::string infoTree(const GridFileInfo& grid);
