// The GDAL_METADATA tag's XML: <GDALMetadata> with one <Item> per value, as GDAL writes and
// reads it, and the encodings of this tool's own items.
#pragma once

#include <string>
#include <vector>

namespace gtg {

struct MetadataItem {
    std::string name;
    int sample = -1;  // -1: the dataset's, not a sample's
    std::string role; // "description", "unittype" or empty
    std::string value;
};

std::string metadataXml(const std::vector<MetadataItem>& items);
// False when the text is no GDALMetadata element of Items.
bool parseMetadataXml(const std::string& xml, std::vector<MetadataItem>& items);

// The value of the first item of that name and sample, or nullptr.
const std::string* findItem(const std::vector<MetadataItem>& items, const std::string& name,
                            int sample = -1);

// An NTv2 header text (eight bytes, padding kept) as an item value: the bytes themselves
// when printable ASCII, otherwise "hex:" and sixteen hex digits. decodeHeaderText fills the
// nine-byte held text and returns false for a value that is neither.
std::string encodeHeaderText(const char* held);
bool decodeHeaderText(const std::string& value, char* held);

// A double or float written so that it reads back bit for bit.
std::string exactNumber(double value);
bool parseNumber(const std::string& text, double& value);
bool parseInteger(const std::string& text, long long& value);

} // namespace gtg
