#include "state/Unit.h"

#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using nlohmann::json;

Unit TableOf(std::initializer_list<const char*> suffixes) {
    Unit unit;
    int id = 0;
    for (const char* suffix : suffixes) unit._UnitProperties.push_back({id++, suffix});
    return unit;
}

std::string ParseError(const json& document) {
    try {
        Unit::Parse(document, engine::DataContext("data/units.json"));
    } catch (const engine::DataError& error) {
        return error.what();
    }
    return "no error";
}

TEST(UnitTest, ClampsToTheLastSuffix) {
    const Unit unit = TableOf({"K", "M", "B"});
    EXPECT_EQ(unit.GetExtensionWithIndex(0), "K");
    EXPECT_EQ(unit.GetExtensionWithIndex(2), "B");
    EXPECT_EQ(unit.GetExtensionWithIndex(3), "B");
    EXPECT_EQ(unit.GetExtensionWithIndex(1000), "B");
}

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
    EXPECT_EQ(unit.GetExtensionWithIndex(29), "az");
    EXPECT_EQ(unit.GetExtensionWithIndex(30), "ba");

    std::set<std::string> seen;
    for (const UnitProperty& property : unit._UnitProperties) {
        EXPECT_FALSE(property.Extension.empty()) << "unit " << property.Id;
        EXPECT_TRUE(seen.insert(property.Extension).second) << "repeated " << property.Extension;
    }
}

TEST(UnitTest, IdIsOptionalAndDefaultsToThePosition) {
    const Unit unit = Unit::Parse(json::parse(R"({"_UnitProperties": [{"Extension": "K"}, {"Id": 7, "Extension": "M"}]})"),
                                  engine::DataContext("u.json"));
    ASSERT_EQ(unit._UnitProperties.size(), 2u);
    EXPECT_EQ(unit._UnitProperties[0].Id, 0);
    EXPECT_EQ(unit._UnitProperties[1].Id, 7);
    EXPECT_EQ(unit.GetExtensionWithIndex(1), "M");
}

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
