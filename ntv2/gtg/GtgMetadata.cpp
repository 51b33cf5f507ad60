/*
 * Turns metadata items into GDAL's XML and back, and converts NTv2 header texts and numbers to and
 * from item values. Writing passes names, roles and values through appendEscaped; reading scans
 * for tags in order, takes attributes out of each opening tag and unescapes the text. The scan is
 * no general XML parser: it knows the root element and flat Item elements, and refuses anything
 * else. The functions keep no state between calls.
 */
#include "GtgMetadata.h"

#include "GridFileInfo.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gtg {
namespace {

// Escaping '>' matters to parseMetadataXml, which ends an opening tag at the first '>' it meets.
// The apostrophe can stay, since metadataXml puts attributes in double quotes.
void appendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

// Works in a single pass, so text that comes out of an entity is not decoded again: "&amp;lt;"
// gives "&lt;", not '<'. On false, out holds what was decoded so far.
bool unescape(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t end = text.find(';', i);
        if (end == std::string::npos)
            return false;
        const std::string entity = text.substr(i + 1, end - i - 1);
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            char* stop = nullptr;
            // "&#65;" and "&#x41;" both give 'A'. An entity without digits reads as 0 and is
            // refused by the range test.
            const long code = std::strtol(entity.c_str() + (hex ? 2 : 1), &stop, hex ? 16 : 10);
            if (*stop != '\0' || code <= 0 || code > 0x7F)
                return false; // only ASCII by number: GDAL writes nothing else that way
            out += static_cast<char>(code);
        } else
            return false;
        i = end;
    }
    return true;
}

// The value of attribute name inside an element's opening text, or false.
bool attribute(const std::string& tag, const char* name, std::string& value) {
    // The leading space keeps a name from matching the tail of a longer one, such as "name" inside
    // "rename".
    const std::string key = std::string(" ") + name + "=";
    std::size_t at = tag.find(key);
    if (at == std::string::npos)
        return false;
    at += key.size();
    if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\''))
        return false;
    const char quote = tag[at];
    const std::size_t end = tag.find(quote, at + 1);
    if (end == std::string::npos)
        return false;
    return unescape(tag.substr(at + 1, end - at - 1), value);
}

bool isPrintable(unsigned char c) {
    return c >= 0x20 && c < 0x7F;
}

} // namespace

std::string metadataXml(const std::vector<MetadataItem>& items) {
    std::string xml = "<GDALMetadata>\n";
    for (const MetadataItem& item : items) {
        xml += "  <Item name=\"";
        appendEscaped(xml, item.name);
        xml += '"';
        if (item.sample >= 0)
            xml += " sample=\"" + std::to_string(item.sample) + '"';
        if (!item.role.empty()) {
            xml += " role=\"";
            appendEscaped(xml, item.role);
            xml += '"';
        }
        xml += '>';
        appendEscaped(xml, item.value);
        xml += "</Item>\n";
    }
    xml += "</GDALMetadata>\n";
    return xml;
}

bool parseMetadataXml(const std::string& xml, std::vector<MetadataItem>& items) {
    items.clear();
    const std::size_t root = xml.find("<GDALMetadata");
    if (root == std::string::npos)
        return false;
    std::size_t at = xml.find('>', root);
    if (at == std::string::npos)
        return false;
    if (xml[at - 1] == '/')
        return true; // <GDALMetadata/>: no items
    // Each turn starts at or after the last tag's end and handles one Item. Text between Items is
    // skipped, and any element other than an Item, comments included, makes the parse fail. After
    // a failure items still holds those read before it.
    while (true) {
        const std::size_t open = xml.find('<', at);
        if (open == std::string::npos)
            return false;
        if (xml.compare(open, 15, "</GDALMetadata>") == 0)
            return true;
        if (xml.compare(open, 5, "<Item") != 0)
            return false;
        const std::size_t close = xml.find('>', open);
        if (close == std::string::npos)
            return false;
        MetadataItem item;
        const std::string tag = xml.substr(open, close - open);
        if (!attribute(tag, "name", item.name))
            return false;
        std::string sample;
        if (attribute(tag, "sample", sample)) {
            char* stop = nullptr;
            const long n = std::strtol(sample.c_str(), &stop, 10);
            // SamplesPerPixel is a 16-bit tag, so no sample number can be above 65535.
            if (sample.empty() || *stop != '\0' || n < 0 || n > 65535)
                return false;
            item.sample = static_cast<int>(n);
        }
        // A missing role is no error and leaves the text empty.
        attribute(tag, "role", item.role);
        if (xml[close - 1] == '/') {
            items.push_back(std::move(item));
            at = close + 1;
            continue;
        }
        const std::size_t end = xml.find("</Item>", close);
        if (end == std::string::npos)
            return false;
        if (!unescape(xml.substr(close + 1, end - close - 1), item.value))
            return false;
        items.push_back(std::move(item));
        at = end + 7;
    }
}

const std::string* findItem(const std::vector<MetadataItem>& items, const std::string& name,
                            int sample) {
    // The pointer leads into items, so it lasts until that vector changes.
    for (const MetadataItem& item : items)
        if (item.name == name && item.sample == sample)
            return &item.value;
    return nullptr;
}

std::string encodeHeaderText(const char* held) {
    // A text that itself begins with "hex:" is written in hex too, so that prefix in an item value
    // marks the encoding. "NONE" followed by four zero bytes becomes "hex:4E4F4E4500000000".
    bool plain = std::strncmp(held, "hex:", 4) != 0;
    for (int i = 0; i < kNameSize - 1 && plain; ++i)
        plain = isPrintable(static_cast<unsigned char>(held[i]));
    if (plain)
        return std::string(held, kNameSize - 1);
    std::string text = "hex:";
    char digits[3];
    for (int i = 0; i < kNameSize - 1; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(held[i]));
        text += digits;
    }
    return text;
}

bool decodeHeaderText(const std::string& value, char* held) {
    if (value.size() == 4 + 2 * (kNameSize - 1) && value.compare(0, 4, "hex:") == 0) {
        for (int i = 0; i < kNameSize - 1; ++i) {
            char digits[3] = {value[4 + 2 * i], value[5 + 2 * i], '\0'};
            char* stop = nullptr;
            const long byte = std::strtol(digits, &stop, 16);
            // Both characters are tested because strtol alone would take a blank or a sign before
            // one digit, as in "+5". On failure held may be partly overwritten, so a caller has to
            // set it afresh.
            if (*stop != '\0' || !std::isxdigit(static_cast<unsigned char>(digits[0])) ||
                !std::isxdigit(static_cast<unsigned char>(digits[1])))
                return false;
            held[i] = static_cast<char>(byte);
        }
        held[kNameSize - 1] = '\0';
        return true;
    }
    if (value.size() != kNameSize - 1)
        return false;
    for (char c : value)
        if (!isPrintable(static_cast<unsigned char>(c)))
            return false;
    std::memcpy(held, value.data(), kNameSize - 1);
    held[kNameSize - 1] = '\0';
    return true;
}

std::string exactNumber(double value) {
    char text[40];
    // Seventeen significant digits tell any two doubles apart: 0.1 is written as
    // 0.10000000000000001. The longest result has 24 characters.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool parseNumber(const std::string& text, double& value) {
    if (text.empty())
        return false;
    char* stop = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so an older error would
    // otherwise fail a good number. It also accepts "inf" and "nan", which a caller needing a
    // finite value must test for.
    errno = 0;
    value = std::strtod(text.c_str(), &stop);
    return *stop == '\0' && errno != ERANGE;
}

bool parseInteger(const std::string& text, long long& value) {
    if (text.empty())
        return false;
    char* stop = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &stop, 10);
    return *stop == '\0' && errno != ERANGE;
}

} // namespace gtg
