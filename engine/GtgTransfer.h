// The extraction run's transfers to and from Geodetic TIFF grids (.tif): the kept windows of
// the parent's sub-grids as a shift source for the GTG writer, and a GTG parent's windows
// copied into NTv2 records. Engine-internal.
#pragma once

#include "GridFileInfo.h"
#include "GtgReader.h"
#include "GtgWriter.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Writes newGrid, a selection from parent, as a GTG file to out (at its start). in is the parent's file,
// opened as bytes; a .tif parent is read through its own reader. kSuccess or a result code
// with detail.
int writeGtgFromParent(std::FILE* in, std::FILE* out, const GridFileInfo* parent, const GridFileInfo* newGrid,
                       const GtgWriteOptions& options, const std::function<void(double)>& progress,
                       std::string& detail);

struct KeptRecords;
// What a conversion keeps of an NTv2 input's records (datum keywords, END value), carried by
// the .tif's own items, and back.
void keptIntoGtg(const KeptRecords& kept, GtgWriteOptions& options);
void keptFromGtg(const GtgWriteOptions& written, KeptRecords& kept);

// Copies the window of sub-grid index of newGrid out of a GTG parent as NTv2 shift records
// (binary in newGrid's byte order, or ASCII lines), adding the bytes written to written.
int copyGtgToRecords(CGtgReader& reader, std::FILE* out, const GridFileInfo* parent,
                     const GridFileInfo* newGrid, int index, bool asciiOut, std::int64_t& written,
                     std::string& detail);
