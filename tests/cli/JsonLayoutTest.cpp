// The JSON layout is written straight from the values, not through the library's dump: the
// bytes must stay the ones the library gives (its escapes, its shortest numbers), spaced as
// the layout says, and a sub-grid laid out straight from its record must read exactly as
// its subGridJson object does.
#include "Output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The library's compact dump with a blank after each comma and colon outside strings.
std::string libraryInline(const Json& value) {
    // Indent -1 gives the compact form with no line breaks, and the replace handler turns bytes
    // that are not UTF-8 into U+FFFD where the default handler would throw.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string out;
    // A comma or colon inside a string must stay as it is, and escaped keeps a \" from being taken
    // for the closing quote: {"a":"b,c"} becomes {"a": "b,c"}.
    bool inString = false, escaped = false;
    for (char c : text) {
        out += c;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == ':') {
            out += ' ';
        }
    }
    return out;
}

// Runs the body on a fresh writer whose sink appends to a string, and calls finish() before the
// text is handed back, so callers compare whole documents.
std::string written(const std::function<void(JsonWriter&)>& body) {
    std::string out;
    JsonWriter doc([&out](const std::string& piece) { out += piece; });
    body(doc);
    doc.finish();
    return out;
}

TEST(JsonLayout, ValuesReadAsTheLibraryWritesThem) {
    // Each value sits on an edge: control characters, a lone lead byte, an encoded surrogate and
    // an overlong slash among the strings; a negative zero, a subnormal and a NaN, which the
    // library dumps as null; -9007199254740993, which a double cannot hold exactly, and the
    // largest unsigned 64-bit integer, which a signed one cannot hold.
    const std::vector<Json> values = {
        Json("plain"),
        Json("quote \" backslash \\ slash /"),
        Json(std::string("controls \x01\x08\x09\x0A\x0C\x0D\x1F\x7F end")),
        Json("UTF-8 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
        Json(std::string("not UTF-8 \xC9 \xED\xA0\x80 \xC0\xAF")),
        Json(std::string("")),
        Json(0.1), Json(-1e-7), Json(123456789.125), Json(1e300), Json(-0.0), Json(2.5e-320),
        Json(std::numeric_limits<double>::quiet_NaN()),
        Json(std::int64_t{-9007199254740993}), Json(std::uint64_t{18446744073709551615u}),
        Json(true), Json(false), Json(nullptr),
        Json::array(), Json::object(),
        Json::array({1, "two", 3.5, Json::object({{"k", "v"}, {"n", nullptr}})}),
        Json::object({{"a", Json::array({1, 2})}, {"b\"c", Json::object({{"d", 0.25}})}}),
    };
    for (const Json& value : values) {
        // Strings also go through appendJsonString alone; the dump it is compared with includes
        // the quotes, so the literal must have them too.
        if (value.is_string()) {
            std::string literal;
            appendJsonString(literal, value.get<std::string>());
            EXPECT_EQ(literal, value.dump(-1, ' ', false, Json::error_handler_t::replace));
        }
        const std::string text = written([&](JsonWriter& doc) { doc.member("v", value); });
        // The body adds only "v", so the schema version has to come from the writer itself. A
        // nested value stays on one line, as in [1, "two", 3.5, {"k": "v", "n": null}].
        EXPECT_EQ(text, "{\n  \"schemaVersion\": " + std::to_string(kJsonSchemaVersion) +
                            ",\n  \"v\": " + libraryInline(value) + "\n}\n")
            << value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    // An element object: one member a line, inside objects on one line.
    const Json element = Json::object({{"x", 1}, {"in", Json::object({{"y", "z"}})}});
    // "x" is expected before "in": members keep the order they were given in, not the alphabetical
    // one.
    EXPECT_EQ(JsonWriter::elementText(element, 1),
              ",\n    {\n      \"x\": 1,\n      \"in\": {\"y\": \"z\"}\n    }");
    // One laid out by hand goes where element() would put it.
    EXPECT_EQ(written([&](JsonWriter& doc) {
                  doc.beginArray("a");
                  doc.element(element);
                  // The text starts at its brace, with no comma or indent before it, so the writer
                  // has to supply both; its inner lines already carry their six and four blanks.
                  doc.laidOutElement("{\n      \"x\": 2\n    }");
                  doc.endArray();
              }),
              written([&](JsonWriter& doc) {
                  doc.beginArray("a");
                  doc.element(element);
                  doc.element(Json::object({{"x", 2}}));
                  doc.endArray();
              }));
}

// Builds a record from raw name bytes. Both names must point to at least eight readable bytes,
// since exactly eight are copied whether or not a NUL comes earlier. East comes before west in the
// arguments.
SubGridInfo subGrid(const char name[8], const char parent[8], double south, double north,
                    double east, double west, double latInc, double longInc) {
    // The braces zero every field that is not set below.
    SubGridInfo g{};
    std::memcpy(g.SUB_NAME, name, 8);
    std::memcpy(g.PARENT, parent, 8);
    std::memcpy(g.CREATED, "20240101", 8);
    std::memcpy(g.UPDATED, "2024\0\0\0\0", 8);
    g.S_LAT = south;
    g.N_LAT = north;
    g.E_LONG = east;
    g.W_LONG = west;
    g.LAT_INC = latInc;
    g.LONG_INC = longInc;
    g.GS_COUNT = 1234;
    return g;
}

TEST(JsonLayout, SubGridElementIsItsObject) {
    // A plain record first, then names with quotes, backslashes and stray bytes beside very small
    // steps, then UTF-8 letters beside very large numbers, and last a name padded with NULs
    // instead of blanks.
    const SubGridInfo table[] = {
        subGrid("TOP01   ", "NONE    ", -129600, -108000, -561600, -540000, 1800, 1800),
        subGrid("Q\xC9\"\\B\xE9Z ", "A\\u\"x{}<", 0.000001, 3600.5, -0.25, 7200.125, 0.1, 1e-9),
        subGrid("\xC3\xA9t\xC3\xA9  ", "NONE    ", 1e17, 2e17, -1e17, 1e17, 1e16, 3),
        subGrid("ONE\0\0\0\0\0", "NONE    ", -90.0 * 3600, 90.0 * 3600, -180.0 * 3600,
                180.0 * 3600, 112.414, 112.5),
    };
    for (const double unit : {1.0, 60.0, 3600.0}) {
        for (const SubGridInfo& g : table) {
            // The reference text goes through the Json object, the direct one below straight from
            // the record. Two elements are written so that the separator between them is compared
            // as well as the start of the array.
            const std::string expected =
                written([&](JsonWriter& doc) {
                    doc.beginArray("subGrids");
                    doc.element(subGridJson(g, unit));
                    doc.element(subGridJson(g, unit));
                    doc.endArray();
                });
            const std::string direct = written([&](JsonWriter& doc) {
                doc.beginArray("subGrids");
                doc.subGridElement(g, unit);
                doc.subGridElement(g, unit);
                doc.endArray();
            });
            EXPECT_EQ(direct, expected) << g.SUB_NAME;

            // With counts of its own and more members, as the dry run gives them.
            Json more;
            more["fate"] = "clipped";
            more["clipped"] = true;
            // The reference object is changed in the order the text must show: the counts first,
            // then the extra members through update(). Swapping these steps could move members and
            // break the byte comparison.
            Json object = subGridJson(g, unit);
            object["rows"] = 7;
            object["columns"] = 9;
            object.update(more);
            EXPECT_EQ(written([&](JsonWriter& doc) {
                          doc.beginArray("subGrids");
                          // 7 and 9 are the rows and columns set in the object above.
                          doc.subGridElement(g, unit, &more, 7, 9);
                          doc.endArray();
                      }),
                      written([&](JsonWriter& doc) {
                          doc.beginArray("subGrids");
                          doc.element(object);
                          doc.endArray();
                      }));
        }
    }
}

} // namespace
