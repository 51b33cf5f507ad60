// The SVG canvas: a document any SVG reader takes, numbers in one form whatever the locale.
#include "FixtureGrids.h"
#include "GridDrawing.h"
#include "SvgCanvas.h"
#include "HeaderText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Checks the SVG text that a canvas builds from drawing calls, mostly by looking for exact pieces
// of it. The tests run begin, the drawing calls and end, then read document(), except where a sink
// collects the pieces instead. Scenes drawn through drawGridPicture cover the number format under
// another locale, and the last test covers writing a finished document to disk.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(SvgCanvas, WritesOneElementPerDrawingOperationWithEscapedText) {
    SvgCanvas svg;
    svg.begin(200, 100, Colour{255, 255, 255, 255});
    const Colour fill{10, 20, 30, 128};
    // The values show the number format: 1.234 is cut to 1.23 while 1.5 gets no padding zero. The
    // fill 10, 20, 30 becomes 0a141e in hex, and alpha 128 of 255 is about 0.502, so the check
    // below stops after 0.5.
    svg.rectangle(1.234, 2, 50.5, 20, Stroke{{255, 0, 0, 255}, 1.5, true}, &fill);
    svg.line(0, 0, 10, 10, Stroke{{0, 0, 0, 255}, 1, false});
    svg.circle(5, 5, 2, Stroke{}, &fill);
    // The markup characters must come out as entities, and the control byte as the four visible
    // characters \x01, since XML 1.0 does not allow that byte even when escaped.
    svg.text(3, 4, "A<B & \"C\"\x01", TextStyle{{0, 0, 0, 255}, 10, TextAnchor::Middle, true});
    svg.end();
    const std::string& doc = svg.document();
    EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_EQ(doc.substr(doc.size() - 7), "</svg>\n");
    EXPECT_EQ(occurrences(doc, "<rect"), 2u); // the background too
    EXPECT_NE(doc.find("x=\"1.23\""), std::string::npos);
    EXPECT_NE(doc.find("fill=\"#0a141e\" fill-opacity=\"0.5"), std::string::npos);
    EXPECT_NE(doc.find("stroke=\"#ff0000\" stroke-width=\"1.5\" stroke-dasharray"),
              std::string::npos);
    EXPECT_NE(doc.find(">A&lt;B &amp; &quot;C&quot;\\x01</text>"), std::string::npos);
    EXPECT_NE(doc.find("text-anchor=\"middle\" font-weight=\"bold\""), std::string::npos);
}

// Given a sink, the canvas hands the document on as it grows: the pieces, in order, are the
// very document it would have held, and none of them is the whole of a large picture.
TEST(SvgCanvas, PiecesMakeTheSameDocument) {
    // One lambda draws on both canvases, so any difference in the text comes from the sink alone.
    // Its 5000 rounds of four elements make the document large enough to be split.
    auto draw = [](SvgCanvas& svg) {
        svg.begin(1024, 768, Colour{255, 255, 255, 255});
        const Colour fill{10, 20, 30, 128};
        for (int i = 0; i < 5000; ++i) {
            svg.rectangle(i % 1000, i / 10.0, 3.5, 2.25, Stroke{{0, 0, 0, 255}, 1, false}, &fill);
            svg.line(0, i, 10, i, Stroke{{0, 0, 0, 255}, 1, true});
            svg.circle(i, 5, 2, Stroke{}, &fill);
            svg.text(i, 4, "S" + std::to_string(i), TextStyle{});
        }
        svg.end();
    };
    SvgCanvas held;
    draw(held);
    std::string joined;
    std::size_t pieces = 0, largest = 0;
    SvgCanvas streamed([&](const std::string& piece) {
        joined += piece;
        ++pieces;
        largest = std::max(largest, piece.size());
    });
    draw(streamed);
    EXPECT_EQ(joined, held.document());
    EXPECT_GT(pieces, 1u);
    // With the largest piece under a quarter of the document, there must be at least five pieces.
    EXPECT_LT(largest, held.document().size() / 4);
    // Text given to the sink is not kept, so the canvas has nothing left to return.
    EXPECT_EQ(streamed.document(), "");
}

// XML 1.0 holds only UTF-8 here: a Latin-1 header text is drawn as its letters, a UTF-8 one as
// it is, and the document stays well-formed either way.
TEST(SvgCanvas, HeaderTextsOfAnyEncodingKeepTheDocumentWellFormed) {
    struct Case {
        const char* name;
        std::string text, shown;
    };
    // The first literal is split because a hex escape takes in all the hex digits after it, and B,
    // E and C are hex digits. A lone C9 byte before B is not valid UTF-8, so it is read as Latin-1
    // and shown the same as the second case. The angle bracket and closing tag in the expected
    // text make the match cover the whole content of the element.
    const Case cases[] = {
        {"latin-1", "QU\xC9" "BEC", ">QU\u00C9BEC</text>"},
        {"utf-8", "QU\u00C9BEC", ">QU\u00C9BEC</text>"},
        {"control", "A\x1B[2J", ">A\\x1B[2J</text>"},
    };
    for (const Case& c : cases) {
        SvgCanvas svg;
        svg.begin(10, 10, Colour{});
        svg.text(1, 1, c.text, TextStyle{});
        svg.end();
        EXPECT_TRUE(isValidUtf8(svg.document())) << c.name;
        EXPECT_NE(svg.document().find(c.shown), std::string::npos) << c.name << svg.document();
    }
}

TEST(SvgCanvas, NumbersIgnoreTheCLocale) {
    FixtureGrid fixture;
    ASSERT_TRUE(fixtureHeader(FixtureKind::Nested, {}, "nested.gsb", fixture));
    DrawingScene scene;
    scene.grid = fixture.grid();
    SvgCanvas before;
    drawGridPicture(before, scene, 333, 222);
    // A null locale only asks for the current one. The name is copied at once because the next
    // setlocale call may overwrite the returned string.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    // A failed setlocale changes nothing, so skipping here leaves no locale to restore. German
    // writes a decimal comma, which would show up in coordinates formatted through the C locale.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale on this host";
    SvgCanvas after;
    drawGridPicture(after, scene, 333, 222);
    // The locale is process-wide, so it is put back before the comparison and later tests do not
    // inherit it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(before.document(), after.document());
}

TEST(SvgCanvas, FileWrittenAsBytesOrTheFailureCode) {
    const std::filesystem::path folder = std::filesystem::path(TESSEL_TEST_TMP) / "svg";
    std::filesystem::create_directories(folder);
    const std::string text = "<svg/>\n";
    EXPECT_EQ(writeSvgFile((folder / "a.svg").string(), text), 0);
    // Binary mode keeps the newline untranslated, so the comparison is byte for byte.
    std::ifstream in(folder / "a.svg", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    // The parent folder does not exist, so the file cannot be created, and that gives code 9.
    EXPECT_EQ(writeSvgFile((folder / "missing" / "a.svg").string(), text), 9);
    // This Linux device opens normally but fails writes as if the disk were full, which reaches
    // the separate code 15 with 65536 bytes of text. Hosts without it skip the check.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(writeSvgFile("/dev/full", std::string(1 << 16, 'x')), 15);
    }
}

} // namespace
