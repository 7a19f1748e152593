/*
 * Compares DocumentWriter::Write with the JSON library's own dump, which serves as the model for
 * layout, escapes and number texts. Written runs the code under test and Reference gives the
 * expected text for the same document. The last test drops that comparison and parses the output
 * back instead, so it checks the values and not the choice of digits.
 */
#include "state/DocumentWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Document = nlohmann::ordered_json;

std::string Written(const Document& document) {
    // The buffer starts with old text, so a writer that appended instead of replacing would fail
    // in each comparison.
    std::string out = "left over from the last save";
    DocumentWriter::Write(document, out);
    return out;
}

// The object model's own indented text, which copies have always held.
std::string Reference(const Document& document) {
    // Two blanks of indent, non-ASCII characters left as they are, and bad UTF-8 replaced instead
    // of throwing.
    return document.dump(2, ' ', false, Document::error_handler_t::replace);
}

TEST(DocumentWriterTest, WritesTheObjectModelsIndentedText) {
    // Whole values must keep their ".0" and -0.0 its sign. Numbers of 15 and 16 digits, and 1e-4
    // and 1e-5, lie around the points where the library turns to exponent notation; 5e-324 is the
    // smallest double above zero.
    const double floats[] = {0.1,     1.5,     5.0,    -0.0,    0.0,        -2.25,  1e15,   1e16,
                             123456789012345.0, 1234567890123456.0, 1e-4,  1e-5,   0.001, 1e20,
                             -3.5e-7, 1.7976931348623157e308, 5e-324, 2.2250738585072014e-308,
                             static_cast<double>(0.1f), 1.0 / 3.0, 100.0, 4503599627370497.0};
    for (const double value : floats) {
        const Document document = {{"Speed", value}};
        EXPECT_EQ(Written(document), Reference(document)) << value;
    }

    // These cover empty containers, keys that begin alike, the ends of the 64-bit integers,
    // control characters in a text, characters of several bytes and nested arrays.
    const std::vector<Document> documents = {
        Document::object(),
        Document::parse(R"({"PlayerCoins": "1500", "PlayerCoinsUnit": 2, "PlayerLevel": -1})"),
        {{"min", std::numeric_limits<std::int64_t>::min()}, {"max", std::numeric_limits<std::uint64_t>::max()}},
        {{"on", true}, {"off", false}, {"none", nullptr}},
        {{"quotes \" and \\ ", "tab\there\nnew line\r\b\f\x01\x1f\x7f"}},
        {{"PlayerLanguage", "中文 Tiếng Việt 🚗"}},
        {{"empty", Document::array()}, {"nested", Document::parse(R"({"a": [1, [2, {}], {"b": []}]})")}},
    };
    for (const Document& document : documents) EXPECT_EQ(Written(document), Reference(document));
}

// Bad UTF-8 is written with U+FFFD for each bad sequence, as the object model's
// replacing serialiser writes it, so one bad text cannot stop every later save.
TEST(DocumentWriterTest, ReplacesBadUtf8AsTheObjectModelDoes) {
    const std::string texts[] = {
        "bad \xFF byte",      "cut \xC3",          "cut \xE4\xB8",        "cut \xF0\x9F\x98",
        "\xE4\xB8x",          "surrogate \xED\xA0\x80", "overlong \xC0\xAF", "overlong \xE0\x80\x80",
        "past U+10FFFF \xF4\x90\x80\x80", "\x80\x80", "\xF5\xF8\xFE", "ok \xE4\xB8\xAD then \xC3(",
    };
    for (const std::string& text : texts) {
        // The text is used as key and value, since both have to be escaped and repaired.
        const Document document = {{text, text}};
        const std::string written = Written(document);
        EXPECT_EQ(written, Reference(document)) << text;
        // Parsing fails on bad UTF-8, so this shows that the output is valid and not merely equal
        // to the reference.
        EXPECT_TRUE(Document::parse(written).is_object()) << text;
    }
}

// Any double reads back as itself, whatever digits the object model would pick.
TEST(DocumentWriterTest, EveryFloatReadsBackAsItself) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::uint64_t> bits;
    Document document = Document::object();
    for (int i = 0; i < 2000; ++i) {
        double value = 0;
        // Random bits can form an infinity or NaN, which JSON cannot hold, so those are drawn
        // again.
        do {
            const std::uint64_t b = bits(random);
            std::memcpy(&value, &b, sizeof value);
        } while (!std::isfinite(value));
        document["f" + std::to_string(i)] = value;
        document["g" + std::to_string(i)] = static_cast<double>(static_cast<float>(i) / 7.0f);
    }
    const Document back = Document::parse(Written(document));
    ASSERT_EQ(back.size(), document.size());
    for (auto it = document.begin(); it != document.end(); ++it) {
        // A whole value such as g7, which is 1.0, has to be written with its ".0", or it would
        // come back as an integer.
        ASSERT_TRUE(back.at(it.key()).is_number_float()) << it.key();
        EXPECT_EQ(back.at(it.key()).get<double>(), it.value().get<double>()) << it.key();
    }
}

}  // namespace
