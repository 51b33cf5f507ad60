/*
 * Builds an SVG document as text in m_document, one element per drawing call. begin() clears the
 * buffer and opens the root element, each shape method appends a complete element and then calls
 * pass(), and end() closes the root and sends the rest. With a sink the buffer is emptied as it
 * fills; without one it keeps the whole picture.
 */
#include "SvgCanvas.h"
#include "PngImage.h"
#include "Utf8Path.h"

#include "HeaderText.h"
#include "ResultCodes.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The high half of each byte comes first: 31 is 0x1f and gives 1f. Alpha is left out; paint()
// writes it as a separate opacity attribute.
void appendHex(std::string& out, const Colour& c) {
    static const char digits[] = "0123456789abcdef";
    out += '#';
    for (std::uint8_t v : {c.red, c.green, c.blue}) {
        out += digits[v >> 4];
        out += digits[v & 15];
    }
}

// XML 1.0 holds neither control characters (not even as references) nor bytes that are not
// UTF-8: the text passes the header-text rule first, which leaves neither.
void appendEscaped(std::string& out, const std::string& text) {
    for (char ch : headerText(text)) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
        }
    }
}

// A threshold, not a limit: the element that crosses 65,536 bytes still goes out whole.
constexpr std::size_t kPieceBytes = 1 << 16;

} // namespace

// The shape methods call this only after closing their element, so a piece never ends in the
// middle of one.
void SvgCanvas::pass(bool last) {
    if (!m_sink || m_document.empty() || (!last && m_document.size() < kPieceBytes))
        return;
    m_sink(m_document);
    m_document.clear();
}

void SvgCanvas::number(double value) {
    // Two decimals are finer than any screen or printer needs, and keep the file small.
    const double rounded = std::round(value * 100.0) / 100.0;
    char buffer[32];
    // A tiny negative value rounds to -0.0, which equals 0.0 and is therefore written without its
    // sign. Ten significant digits hide the binary noise of the division, and the general format
    // drops trailing zeros: 2.346 gives 2.35, 12.5 stays 12.5.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer,
                                      rounded == 0.0 ? 0.0 : rounded, std::chars_format::general,
                                      10);
    if (error == std::errc())
        m_document.append(buffer, end);
    else
        m_document += '0';
}

void SvgCanvas::attribute(const char* name, double value) {
    m_document += ' ';
    m_document += name;
    m_document += "=\"";
    number(value);
    m_document += '"';
}

// SVG fills shapes black by default, so a null fill must be written as none. No stroke is the
// default already, so a width of zero writes nothing. Opacity is added only when alpha is not 255:
// 128 gives 0.5 once number() has rounded it.
void SvgCanvas::paint(const Stroke& stroke, const Colour* fill) {
    m_document += " fill=\"";
    if (fill != nullptr) {
        appendHex(m_document, *fill);
        m_document += '"';
        if (fill->alpha != 255)
            attribute("fill-opacity", fill->alpha / 255.0);
    } else {
        m_document += "none\"";
    }
    if (stroke.width > 0.0) {
        m_document += " stroke=\"";
        appendHex(m_document, stroke.colour);
        m_document += '"';
        attribute("stroke-width", stroke.width);
        if (stroke.colour.alpha != 255)
            attribute("stroke-opacity", stroke.colour.alpha / 255.0);
        if (stroke.dashed)
            m_document += " stroke-dasharray=\"5 3\"";
    }
}

void SvgCanvas::begin(double width, double height, Colour background) {
    m_document.clear();
    m_document += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    m_document += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
    attribute("width", width);
    attribute("height", height);
    m_document += " viewBox=\"0 0 ";
    number(width);
    m_document += ' ';
    number(height);
    m_document += "\" font-family=\"sans-serif\">\n";
    // The background must be the first element, as SVG paints later ones over earlier ones.
    rectangle(0, 0, width, height, Stroke{}, &background);
}

void SvgCanvas::rectangle(double x, double y, double width, double height, const Stroke& stroke,
                          const Colour* fill) {
    m_document += "<rect";
    attribute("x", x);
    attribute("y", y);
    attribute("width", width);
    attribute("height", height);
    paint(stroke, fill);
    m_document += "/>\n";
    pass();
}

void SvgCanvas::image(double x, double y, double width, double height, int columns, int rows,
                      const std::vector<Colour>& pixels) {
    const std::string png = pngImage(columns, rows, pixels);
    if (png.empty())
        return;
    m_document += "<image";
    attribute("x", x);
    attribute("y", y);
    attribute("width", width);
    attribute("height", height);
    // Without preserveAspectRatio none the raster would keep its own proportions instead of
    // filling the box; pixelated asks the viewer not to blur neighbouring pixels together.
    m_document += " preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" "
                  "href=\"data:image/png;base64,";
    m_document += base64(png);
    m_document += "\"/>\n";
    pass();
}

void SvgCanvas::line(double x1, double y1, double x2, double y2, const Stroke& stroke) {
    m_document += "<line";
    attribute("x1", x1);
    attribute("y1", y1);
    attribute("x2", x2);
    attribute("y2", y2);
    paint(stroke, nullptr);
    m_document += "/>\n";
    pass();
}

void SvgCanvas::circle(double cx, double cy, double radius, const Stroke& stroke,
                       const Colour* fill) {
    m_document += "<circle";
    attribute("cx", cx);
    attribute("cy", cy);
    attribute("r", radius);
    paint(stroke, fill);
    m_document += "/>\n";
    pass();
}

void SvgCanvas::text(double x, double y, const std::string& utf8, const TextStyle& style) {
    m_document += "<text";
    attribute("x", x);
    attribute("y", y);
    attribute("font-size", style.size);
    if (style.anchor == TextAnchor::Middle)
        m_document += " text-anchor=\"middle\"";
    else if (style.anchor == TextAnchor::End)
        m_document += " text-anchor=\"end\"";
    if (style.bold)
        m_document += " font-weight=\"bold\"";
    m_document += " fill=\"";
    appendHex(m_document, style.colour);
    m_document += "\">";
    appendEscaped(m_document, utf8);
    m_document += "</text>\n";
    pass();
}

void SvgCanvas::end() {
    m_document += "</svg>\n";
    pass(true);
}

int writeSvgFile(const std::string& path, const std::string& document) {
    std::FILE* out = openUtf8File(path, "wb");
    if (out == nullptr)
        return kOutputNotOpened;
    const bool written = std::fwrite(document.data(), 1, document.size(), out) == document.size();
    // Closed even after a short write, so the file is always released. The close also flushes
    // buffered bytes, so a full disk may show only here.
    const bool closed = std::fclose(out) == 0;
    return written && closed ? kSuccess : kOutputWriteFailed;
}
