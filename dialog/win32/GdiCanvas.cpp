/*
 * Draws shapes, text and pixel images onto a borrowed device context, turning each picture
 * coordinate into device pixels through Px. A picture runs from begin, which saves the context's
 * state, to end, which restores it and deletes the current pen. Between them the drawing methods
 * leave their pen, font and text settings selected, and UsePen relies on that to skip work when
 * the stroke repeats. Fonts and the one-pixel blend source outlive a picture and are freed by the
 * destructor.
 */
#include "GdiCanvas.h"

#include "WideText.h"

#include <algorithm>
#include <cmath>

namespace {
COLORREF gdiColour(const Colour& c) {
    return RGB(c.red, c.green, c.blue);
}

bool sameColour(const Colour& a, const Colour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// A 32-bit bitmap of columns x rows, top row first when topDown.
BITMAPINFO bitmapInfo(int columns, int rows, bool topDown) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = columns;
    info.bmiHeader.biHeight = topDown ? -rows : rows;
    info.bmiHeader.biPlanes = 1;
    // At four bytes a pixel each row already ends on the 32-bit boundary GDI expects, so image can
    // pass its vector without row padding.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The face the dialog's own font maps to, on Windows and under Wine alike.
const wchar_t kFace[] = L"MS Shell Dlg 2";
} // namespace

// A scale of zero, below zero or NaN fails the comparison and becomes 1.0.
CGdiCanvas::CGdiCanvas(HDC dc, double scale) : m_dc(dc), m_scale(scale > 0.0 ? scale : 1.0) {}

CGdiCanvas::~CGdiCanvas() {
    // Restoring the context first takes our fonts out of it, as GDI objects must not be deleted
    // while selected. After an explicit end this call finds nothing left to do.
    end();
    for (auto& [key, font] : m_fonts)
        DeleteObject(font);
    if (m_hBlendDc != nullptr) {
        SelectObject(m_hBlendDc, m_hBlendOld);
        DeleteObject(m_hBlendBitmap);
        DeleteDC(m_hBlendDc);
    }
}

int CGdiCanvas::Px(double v) const {
    // Halves round away from zero: at scale 1.5, 5.0 gives 7.5 and so 8, and 3.0 gives 4.5 and so
    // 5.
    return int(std::lround(v * m_scale));
}

void CGdiCanvas::begin(double width, double height, Colour background) {
    m_nSavedDc = SaveDC(m_dc);
    SetBkMode(m_dc, TRANSPARENT);
    SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    // Alpha is forced to 255, so the background covers what was there before and takes the opaque
    // path of Fill.
    Fill(0, 0, Px(width), Px(height), Colour{background.red, background.green, background.blue, 255});
}

void CGdiCanvas::end() {
    if (m_nSavedDc != 0) {
        RestoreDC(m_dc, m_nSavedDc); // the pen and font we chose leave the context first
        m_nSavedDc = 0;
    }
    if (m_hPen != nullptr) {
        DeleteObject(m_hPen);
        m_hPen = nullptr;
        m_bHavePen = false;
    }
}

void CGdiCanvas::UsePen(const Stroke& stroke) {
    // Thousands of outlines share one stroke: a new pen only on a change.
    if (m_bHavePen && stroke.width == m_pen.width && stroke.dashed == m_pen.dashed &&
        sameColour(stroke.colour, m_pen.colour))
        return;
    const int width = std::max(1, Px(stroke.width));
    LOGBRUSH brush{BS_SOLID, gdiColour(stroke.colour), 0};
    // Dashes of 5 and 3 pixels, as the other canvases draw them.
    const DWORD dashes[2] = {DWORD(std::max(1, Px(5.0))), DWORD(std::max(1, Px(3.0)))};
    const HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER |
                                      (stroke.dashed ? PS_USERSTYLE : PS_SOLID),
                                  DWORD(width), &brush, stroke.dashed ? 2 : 0,
                                  stroke.dashed ? dashes : nullptr);
    // The new pen goes in before the old one is deleted, because a pen still selected in a context
    // cannot be deleted. Should creation fail, the stock black pen takes its place.
    SelectObject(m_dc, pen != nullptr ? HGDIOBJ(pen) : GetStockObject(BLACK_PEN));
    if (m_hPen != nullptr)
        DeleteObject(m_hPen);
    m_hPen = pen;
    m_pen = stroke;
    m_bHavePen = true;
}

// Right and bottom are exclusive, so boxes that share an edge do not overlap. An empty or inverted
// box draws nothing.
void CGdiCanvas::Fill(int left, int top, int right, int bottom, const Colour& colour) {
    if (right <= left || bottom <= top || colour.alpha == 0)
        return;
    if (colour.alpha == 255) {
        SetDCBrushColor(m_dc, gdiColour(colour));
        const RECT box{left, top, right, bottom};
        FillRect(m_dc, &box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        return;
    }
    if (m_hBlendDc == nullptr) {
        const BITMAPINFO info = bitmapInfo(1, 1, false);
        void* bits = nullptr;
        m_hBlendBitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_hBlendDc = CreateCompatibleDC(m_dc);
        if (m_hBlendBitmap == nullptr || m_hBlendDc == nullptr)
            return;
        m_hBlendOld = SelectObject(m_hBlendDc, m_hBlendBitmap);
        m_pBlendPixel = static_cast<std::uint32_t*>(bits);
    }
    // GDI may batch calls, so an earlier AlphaBlend could still have to read this pixel; flushing
    // first keeps the new colour out of the old box. The pixel is laid out as 0x00RRGGBB: red 255,
    // green 128, blue 0 gives 0x00FF8000. Its top byte is not used, since the opacity comes from
    // the constant alpha in the blend function.
    GdiFlush();
    *m_pBlendPixel = (std::uint32_t(colour.red) << 16) | (std::uint32_t(colour.green) << 8) |
                     std::uint32_t(colour.blue);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, colour.alpha, 0};
    AlphaBlend(m_dc, left, top, right - left, bottom - top, m_hBlendDc, 0, 0, 1, 1, blend);
}

void CGdiCanvas::rectangle(double x, double y, double width, double height, const Stroke& stroke,
                           const Colour* fill) {
    // Both edges are scaled, not the size, so rectangles that meet in the picture also meet in
    // pixels.
    const int left = Px(x), top = Px(y), right = Px(x + width), bottom = Px(y + height);
    if (fill != nullptr)
        Fill(left, top, right, bottom, *fill);
    if (stroke.width <= 0.0)
        return;
    UsePen(stroke);
    const POINT outline[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    Polyline(m_dc, outline, 5);
}

void CGdiCanvas::line(double x1, double y1, double x2, double y2, const Stroke& stroke) {
    if (stroke.width <= 0.0)
        return;
    UsePen(stroke);
    MoveToEx(m_dc, Px(x1), Px(y1), nullptr);
    LineTo(m_dc, Px(x2), Px(y2));
}

void CGdiCanvas::circle(double cx, double cy, double radius, const Stroke& stroke,
                        const Colour* fill) {
    const int left = Px(cx - radius), top = Px(cy - radius);
    const int right = Px(cx + radius), bottom = Px(cy + radius);
    if (stroke.width > 0.0)
        UsePen(stroke);
    // The previous pen is kept and put back below. UsePen returns early for an unchanged stroke
    // without selecting anything, so a NULL_PEN left here would make the next line with that
    // stroke invisible.
    const HGDIOBJ pen = SelectObject(m_dc, stroke.width > 0.0 ? HGDIOBJ(m_hPen)
                                                              : GetStockObject(NULL_PEN));
    HGDIOBJ brush = GetStockObject(NULL_BRUSH);
    if (fill != nullptr) {
        SetDCBrushColor(m_dc, gdiColour(*fill));
        brush = GetStockObject(DC_BRUSH);
    }
    const HGDIOBJ oldBrush = SelectObject(m_dc, brush);
    // Ellipse leaves out the right and bottom edges of its box, hence the added 1: centre 10 and
    // radius 3 at scale 1 give a box covering pixels 7 to 13, even about 10.
    Ellipse(m_dc, left, top, right + 1, bottom + 1);
    SelectObject(m_dc, oldBrush);
    SelectObject(m_dc, pen);
}

void CGdiCanvas::text(double x, double y, const std::string& utf8, const TextStyle& style) {
    const int pixels = std::max(1, Px(style.size));
    // The lookup inserts a null entry for a new size and weight, and the reference lets the
    // created font fill it in place.
    HFONT& font = m_fonts[{pixels, style.bold}];
    if (font == nullptr)
        font = CreateFontW(-pixels, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, kFace);
    SelectObject(m_dc, font);
    SetTextColor(m_dc, gdiColour(style.colour));
    UINT align = TA_BASELINE | TA_NOUPDATECP;
    align |= style.anchor == TextAnchor::Middle ? TA_CENTER
             : style.anchor == TextAnchor::End  ? TA_RIGHT
                                                : TA_LEFT;
    SetTextAlign(m_dc, align);
    const std::wstring wide = wideText(utf8);
    TextOutW(m_dc, Px(x), Px(y), wide.c_str(), int(wide.size()));
}

void CGdiCanvas::image(double x, double y, double width, double height, int columns, int rows,
                       const std::vector<Colour>& pixels) {
    // Fewer pixels than columns times rows would be read past the end, so such an image is not
    // drawn; surplus pixels are ignored.
    if (columns <= 0 || rows <= 0 ||
        pixels.size() < std::size_t(columns) * std::size_t(rows))
        return;
    std::vector<std::uint32_t> bgr(std::size_t(columns) * std::size_t(rows));
    for (std::size_t i = 0; i < bgr.size(); ++i)
        bgr[i] = (std::uint32_t(pixels[i].red) << 16) | (std::uint32_t(pixels[i].green) << 8) |
                 std::uint32_t(pixels[i].blue);
    const BITMAPINFO info = bitmapInfo(columns, rows, true);
    // When the image shrinks, this mode drops surplus rows and columns instead of merging their
    // colours bit by bit.
    SetStretchBltMode(m_dc, COLORONCOLOR);
    const int left = Px(x), top = Px(y);
    // The size is the difference of two rounded edges, so neighbouring images neither gap nor
    // overlap. At scale 1.5, x 1 and width 1 run from 2 to 3, one pixel, where Px(width) would
    // give 2.
    StretchDIBits(m_dc, left, top, Px(x + width) - left, Px(y + height) - top, 0, 0, columns,
                  rows, bgr.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}
