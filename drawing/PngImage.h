// A raster as a PNG file's bytes, and bytes as base64, for a picture embedded in an SVG
// document. The image data is stored, not compressed: the rasters are screen-sized.
#pragma once

#include "DrawingCanvas.h"

#include <string>
#include <vector>

// columns x rows pixels, row by row from the top; empty for no pixels.
std::string pngImage(int columns, int rows, const std::vector<Colour>& pixels);
std::string base64(const std::string& bytes);
