// tessel-cli info: the header of a grid file as the dialog shows it, as text or as JSON.
#pragma once

#include "Arguments.h"
#include "GridFileInfo.h"
#include "HemisphereText.h"

#include <cstdio>
#include <functional>
#include <string>

// "ASCII", "Binary" or "Binary (Australian)", decided as the dialog does: by the path's
// extension (gsb in any case is binary) and the reader's -2 for the obsolete layout.
std::string gridTypeText(const std::string& path, int readResult);

// A header angle in seconds in the dialog's display form; longitudes show without sign.
std::string angleDisplayText(double seconds, bool withSign);
// A header latitude or longitude in seconds (positive north / positive west) in the display
// form with its hemisphere letter: "5° 30' 00\" W".
std::string positionDisplayText(double seconds, AngleAxis axis);

// "little-endian" or "big-endian" for a binary grid, "" for an ASCII one.
std::string byteOrderText(const GridFileInfo& grid, const std::string& typeText);
// True when PROJ reads the grid's GS_TYPE: SECONDS is the only unit it takes.
bool projReadsUnit(const GridFileInfo& grid);

// text as UTF-8: valid sequences kept, any other byte taken as Latin-1 (a header's legacy
// code page), so that the result is always valid JSON text whatever a header holds.
std::string utf8Text(const std::string& text);
// text as a JSON string literal, quotes included, after utf8Text.
std::string jsonString(const std::string& text);

// Receives an output piece by piece, in order.
using TextSink = std::function<void(const std::string&)>;

// The text and the JSON form are written one sub-grid at a time, so that a grid of 100,000
// sub-grids never makes one document in memory; infoText and infoJson give them whole.
void writeInfoText(const GridFileInfo& grid, const std::string& path, const std::string& typeText,
                   const TextSink& write);
void writeInfoJson(const GridFileInfo& grid, const std::string& path, const std::string& typeText,
                   const TextSink& write);
std::string infoText(const GridFileInfo& grid, const std::string& path,
                     const std::string& typeText);

// The sub-grid tree: each sub-grid under its parent, indented two blanks a level, with its
// rows x columns and GS_COUNT. A PARENT not in the file, or a circle of PARENT names, puts
// the sub-grid at the top level with a note, so that every sub-grid is shown once.
void writeInfoTree(const GridFileInfo& grid, const TextSink& write);
std::string infoTree(const GridFileInfo& grid);
std::string infoJson(const GridFileInfo& grid, const std::string& path,
                     const std::string& typeText);

// Reads GRID's header and prints it to out; a reader failure prints its message to err.
// Returns 0 or the reader's positive code.
int runInfo(const CliCommand& command, std::FILE* out, std::FILE* err);
