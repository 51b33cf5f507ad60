// The drawing path's canvas on a GDI device context, so tessel.exe's preview is the picture the
// Qt preview and tessel-cli's SVG draw. The picture is laid out in 96-dpi pixels; scale turns
// them into the device's (1.5 at 144 dpi), so text and lines stay sharp at any DPI.
#pragma once

#include "WinApi.h"

#include "DrawingCanvas.h"

#include <map>
#include <utility>

class CGdiCanvas : public DrawingCanvas {
public:
    CGdiCanvas(HDC dc, double scale);
    ~CGdiCanvas() override;
    CGdiCanvas(const CGdiCanvas&) = delete;
    CGdiCanvas& operator=(const CGdiCanvas&) = delete;

    void begin(double width, double height, Colour background) override;
    void rectangle(double x, double y, double width, double height, const Stroke& stroke,
                   const Colour* fill) override;
    void line(double x1, double y1, double x2, double y2, const Stroke& stroke) override;
    void circle(double cx, double cy, double radius, const Stroke& stroke,
                const Colour* fill) override;
    void text(double x, double y, const std::string& utf8, const TextStyle& style) override;
    void image(double x, double y, double width, double height, int columns, int rows,
               const std::vector<Colour>& pixels) override;
    void end() override;

private:
    int Px(double v) const;
    void UsePen(const Stroke& stroke);
    // A fill GDI cannot blend by itself (alpha below 255) goes through AlphaBlend.
    void Fill(int left, int top, int right, int bottom, const Colour& colour);

    HDC m_dc;
    double m_scale;
    int m_nSavedDc = 0;
    HPEN m_hPen = nullptr;
    Stroke m_pen{};
    bool m_bHavePen = false;
    // One font per pixel size and weight; a picture uses two or three.
    std::map<std::pair<int, bool>, HFONT> m_fonts;
    // 1 x 1 pixel source of AlphaBlend, stretched over the box.
    HDC m_hBlendDc = nullptr;
    HBITMAP m_hBlendBitmap = nullptr;
    HGDIOBJ m_hBlendOld = nullptr;
    std::uint32_t* m_pBlendPixel = nullptr;
};
