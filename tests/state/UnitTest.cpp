/*
 * Checks the table of suffixes that shorten large amounts: looking one up by index, the packed
 * form kept beside the rows, and reading the table from JSON. Small tables are built in memory or
 * parsed from text, and one test loads the shipped table. Two numberings meet here: an index
 * counts rows from 0, while a packed unit u belongs to row u - 1 and unit 0 has no suffix.
 */
#include "state/Unit.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// The rows are added one at a time to a finished Unit, with ids equal to their positions.
Unit TableOf(std::initializer_list<const char*> suffixes) {
    Unit unit;
    int id = 0;
    for (const char* suffix : suffixes) unit._UnitProperties.push_back({id++, suffix});
    return unit;
}

// No file is opened: the name only gives the error text its beginning. A document that is accepted
// yields "no error", so a case expected to fail shows up as a plain text difference.
std::string ParseError(const json& document) {
    try {
        Unit::Parse(document, engine::DataContext("data/units.json"));
    } catch (const engine::DataError& error) {
        return error.what();
    }
    return "no error";
}

// Amounts beyond the table keep its last suffix: with three rows, indexes 3 and 1000 both give
// "B".
TEST(UnitTest, ClampsToTheLastSuffix) {
    const Unit unit = TableOf({"K", "M", "B"});
    EXPECT_EQ(unit.GetExtensionWithIndex(0), "K");
    EXPECT_EQ(unit.GetExtensionWithIndex(2), "B");
    EXPECT_EQ(unit.GetExtensionWithIndex(3), "B");
    EXPECT_EQ(unit.GetExtensionWithIndex(1000), "B");
}

// The clamp works only at the upper end. A negative index, or a table without rows, gives an empty
// text.
TEST(UnitTest, NoSuffixBelowTheTableOrWithoutOne) {
    EXPECT_EQ(TableOf({"K"}).GetExtensionWithIndex(-1), "");
    EXPECT_EQ(Unit{}.GetExtensionWithIndex(0), "");
}

TEST(UnitTest, ShippedTableStartsAtThousandsAndCoversTheGame) {
    const Unit unit = Unit::Load();
    ASSERT_GE(unit._UnitProperties.size(), 60u);
    EXPECT_EQ(unit.GetExtensionWithIndex(0), "K");
    EXPECT_EQ(unit.GetExtensionWithIndex(1), "M");
    EXPECT_EQ(unit.GetExtensionWithIndex(2), "B");
    EXPECT_EQ(unit.GetExtensionWithIndex(3), "T");
    EXPECT_EQ(unit.GetExtensionWithIndex(4), "aa");
    // The letter pairs start at index 4, so "az" is 4 + 25 = 29 and "ba" follows at 30.
    EXPECT_EQ(unit.GetExtensionWithIndex(29), "az");
    EXPECT_EQ(unit.GetExtensionWithIndex(30), "ba");

    std::set<std::string> seen;
    for (const UnitProperty& property : unit._UnitProperties) {
        EXPECT_FALSE(property.Extension.empty()) << "unit " << property.Id;
        // insert reports false for a text already in the set. A repeated suffix would make amounts
        // of different size read the same.
        EXPECT_TRUE(seen.insert(property.Extension).second) << "repeated " << property.Extension;
    }
}

// The amount texts read packed suffixes: they must be the rows' own however the list was
// filled, and none may outlive its row.
TEST(UnitTest, PackedSuffixesFollowTheRows) {
    // packedUnits counts unit 0 too, so three short rows make four. The loop runs two units past
    // both ends to check that nothing outside is reported as packed.
    auto expectPacked = [](const Unit& unit, int packedUnits) {
        for (int u = -2; u <= static_cast<int>(unit._UnitProperties.size()) + 2; ++u) {
            const bool packed = u >= 0 && u < packedUnits;
            // This stops the helper before GetPackedSuffix is asked for a unit that has none.
            ASSERT_EQ(unit.HasPackedSuffix(u), packed) << "unit " << u;
            if (!packed) continue;
            const std::string text = u == 0 ? "" : unit.GetExtensionWithIndex(u - 1);
            char bytes[8];
            std::memcpy(bytes, &unit.GetPackedSuffix(u).text, sizeof(bytes));
            // The unused bytes must be zero, for example "K" and seven zeros, so that nothing of
            // an earlier, longer suffix remains.
            const std::string zeros(sizeof(bytes) - text.size(), '\0');
            EXPECT_EQ(std::string(bytes, sizeof(bytes)), text + zeros) << "unit " << u;
            EXPECT_EQ(unit.GetPackedSuffix(u).size, text.size()) << "unit " << u;
        }
    };
    Unit unit = TableOf({"K", "1234567", "M"});
    expectPacked(unit, 4);
    // A suffix too long to pack ends the packed units: the ones after it read their rows.
    unit._UnitProperties.push_back({3, "12345678"});
    unit._UnitProperties.push_back({4, "B"});
    // The long suffix is unit 4, so units 0 to 3 stay packed. "B" would fit, but it comes after
    // the long one and is not packed either.
    expectPacked(unit, 4);
    unit._UnitProperties = {{0, "12345678"}, {1, "K"}};
    // Replacing the whole list drops the old packed suffixes. The first row is now too long, which
    // leaves only unit 0.
    expectPacked(unit, 1);
    unit._UnitProperties = {{0, "aa"}};
    const Unit copy = unit;
    expectPacked(copy, 2);
    const Unit moved = std::move(unit);
    expectPacked(moved, 2);
    // A vector moved from is empty, so the list moved from keeps no packed unit either,
    // until rows are added again.
    expectPacked(unit, 0);
    unit._UnitProperties.push_back({0, "ab"});
    expectPacked(unit, 2);
    // A new, empty Unit still has unit 0 packed, unlike the one moved from above.
    expectPacked(Unit{}, 1);
}

// The lookup goes by position and not by id: the second row has the id 7 and is still found at
// index 1.
TEST(UnitTest, IdIsOptionalAndDefaultsToThePosition) {
    const Unit unit = Unit::Parse(json::parse(R"({"_UnitProperties": [{"Extension": "K"}, {"Id": 7, "Extension": "M"}]})"),
                                  engine::DataContext("u.json"));
    ASSERT_EQ(unit._UnitProperties.size(), 2u);
    EXPECT_EQ(unit._UnitProperties[0].Id, 0);
    EXPECT_EQ(unit._UnitProperties[1].Id, 7);
    EXPECT_EQ(unit.GetExtensionWithIndex(1), "M");
}

// Each message names the file, then the path to the field with the row counted from 0, so "[1]" is
// the second row.
TEST(UnitTest, RefusesBrokenTablesNamingFileAndField) {
    const struct {
        const char* document;
        const char* error;
    } cases[] = {
        {R"({"_UnitProperties": []})", "data/units.json: field '_UnitProperties': the table is empty"},
        {R"({})", "data/units.json: field '_UnitProperties': missing"},
        {R"({"_UnitProperties": {"Extension": "K"}})", "data/units.json: field '_UnitProperties': expected an array"},
        {R"({"_UnitProperties": [{"Extension": "K"}, {"Id": 1}]})",
         "data/units.json: field '_UnitProperties[1].Extension': missing"},
        {R"({"_UnitProperties": [{"Extension": "K"}, {"Extension": 5}]})",
         "data/units.json: field '_UnitProperties[1].Extension': expected a string"},
        {R"({"_UnitProperties": ["K"]})", "data/units.json: field '_UnitProperties[0]': expected an object"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseError(json::parse(c.document)), c.error) << c.document;
    }
}

TEST(UnitTest, MissingFileIsADataError) {
    EXPECT_THROW(Unit::LoadFile("/nonexistent/units.json"), engine::DataError);
}

}  // namespace
