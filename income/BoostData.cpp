/*
 * Holds the fixed facts about each time jump and loads the designer's table of offers. The JSON
 * names a jump by text; Parse turns that into an index into the fixed table, and the TimeJump
 * functions later use the same index to find seconds, description and analytics name. Prices and
 * icons come from the file, while durations are set here.
 */
#include "income/BoostData.h"

#include <array>

#include "ui/ApplicationLanguage.h"

namespace {

struct JumpEntry {
    const char* name;     // as data/boosts.json writes it
    double seconds;
    // A pointer to the language text, not a copy, so a description is read as it stands at the
    // time of the call.
    const std::string* description;
    const char* analytics;
};

// The position in this array is the jump's id, so the order must match TimeJumpId: SevenDay sits
// at index 1 with 7 x 86,400 = 604,800 seconds. A new jump goes at the same place in both.
const std::array<JumpEntry, 4>& Jumps() {
    static const std::array<JumpEntry, 4> jumps = {{
        {"OneDay", 86'400, &ApplicationLanguage::Text_description_time_jump_1_day, "buy_boost_1_day"},
        {"SevenDay", 604'800, &ApplicationLanguage::Text_description_time_jump_7_day, "buy_boost_7_day"},
        {"FourteenDay", 1'209'600, &ApplicationLanguage::Text_description_time_jump_14_day, "buy_boost_14_day"},
        {"ThirtyDay", 2'592'000, &ApplicationLanguage::Text_description_time_jump_30_day, "buy_boost_30_day"},
    }};
    return jumps;
}

const JumpEntry* Find(int timeJumpId) {
    // Negative ids are rejected before the cast, which would turn them into huge indexes.
    if (timeJumpId < 0 || timeJumpId >= static_cast<int>(Jumps().size())) return nullptr;
    return &Jumps()[static_cast<std::size_t>(timeJumpId)];
}

}  // namespace

double TimeJump::GetSeconds(int timeJumpId) {
    const JumpEntry* jump = Find(timeJumpId);
    return jump ? jump->seconds : 0;
}

const std::string& TimeJump::GetDescription(int timeJumpId) {
    // The function returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    const JumpEntry* jump = Find(timeJumpId);
    return jump ? *jump->description : none;
}

std::string TimeJump::GetAnalyticsName(int timeJumpId) {
    const JumpEntry* jump = Find(timeJumpId);
    return jump ? jump->analytics : "";
}

const BoostRow* BoostData::GetBoost(int index) const {
    if (index < 0 || index >= GetSize()) return nullptr;
    // Points into the vector, so it is valid only while this table lives unchanged.
    return &boost_properties[static_cast<std::size_t>(index)];
}

BoostData BoostData::Load() { return LoadFile(engine::DataPath("boosts.json")); }

BoostData BoostData::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

BoostData BoostData::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(document, "boost_properties", at);
    engine::DataContext table = at.Field("boost_properties");
    if (rows.empty()) table.Fail("the boost table is empty");

    BoostData data;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = table.Index(i);
        BoostRow row;
        const std::string jump = engine::Require<std::string>(rows[i], "time_jump_id", rowAt);
        // Marks the name as not found yet. The field's default of 0 would not do, since that is
        // the valid id of OneDay.
        row.time_jump_id = -1;
        for (std::size_t j = 0; j < Jumps().size(); ++j)
            if (jump == Jumps()[j].name) row.time_jump_id = static_cast<int>(j);
        if (row.time_jump_id < 0)
            rowAt.Field("time_jump_id")
                .Fail("unknown jump '" + jump + "' (expected OneDay, SevenDay, FourteenDay or ThirtyDay)");
        row.icon.name = engine::Require<std::string>(rows[i], "icon", rowAt);
        row.price_diamonds = engine::Require<int>(rows[i], "price_diamonds", rowAt);
        // A free jump would pay days of income for nothing.
        if (row.price_diamonds <= 0) rowAt.Field("price_diamonds").Fail("a jump costs at least 1 diamond");
        data.boost_properties.push_back(std::move(row));
    }
    return data;
}
