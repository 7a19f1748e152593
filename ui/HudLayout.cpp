/*
 * Turns the HUD's JSON description into a checked HudLayout, so code that receives one can rely on
 * its names, parents and sizes. Load and LoadFile both end in Parse, which reads the top bar, then
 * the rows in file order, and finally looks for required elements. A fixed table of known names
 * decides the kind of an element and whether it may be absent. Errors are raised through a
 * DataContext that is narrowed step by step to the row and field being read.
 */
#include "ui/HudLayout.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

struct NamedKind {
    std::string_view name;
    HudKind kind;
    bool optional;
};

// The array size must match the rows. With a row too few, the last entry would have an empty name
// and count as required, so Parse would reject a normal layout.
constexpr std::array<NamedKind, 35> kElements = {{
    {"CoinsBox", HudKind::Panel, false},
    {"LevelBox", HudKind::Panel, false},
    {"Coins", HudKind::Text, false},
    {"Coca", HudKind::Text, false},
    {"Diamonds", HudKind::Text, false},
    {"Level", HudKind::Text, false},
    {"Exp", HudKind::Text, false},
    {"ProfitPerSec", HudKind::Text, false},
    {"BaseActive", HudKind::Text, false},
    {"QuickBuyPrice", HudKind::Text, false},
    {"ExpBar", HudKind::Bar, false},
    {"QuickBuy", HudKind::Button, false},
    {"CocaBox", HudKind::Button, false},
    {"DiamondsBox", HudKind::Button, false},
    {"Shop", HudKind::Button, false},
    {"Upgrade", HudKind::Button, false},
    {"SpeedUp", HudKind::Button, false},
    {"Wheel", HudKind::Button, false},
    {"Mission", HudKind::Button, false},
    {"Boost", HudKind::Button, false},
    {"MoreCash", HudKind::Button, false},
    {"Settings", HudKind::Button, false},
    {"ShopAll", HudKind::Button, true},
    {"FoodShop", HudKind::Button, true},
    {"Invite", HudKind::Button, true},
    {"Redeem", HudKind::Button, true},
    {"Google", HudKind::Button, true},
    {"QuickBuyIcon", HudKind::Mark, false},
    {"NoticeShop", HudKind::Mark, false},
    {"NoticeEquipments", HudKind::Mark, false},
    {"MissionAura", HudKind::Mark, false},
    {"NewMission", HudKind::Mark, false},
    {"FxMultiCoins", HudKind::Effect, false},
    {"FxSpeedUp", HudKind::Effect, false},
    {"FxX5Coins", HudKind::Effect, false},
}};

const NamedKind* FindKnown(std::string_view name) {
    for (const NamedKind& known : kElements)
        if (known.name == name) return &known;
    return nullptr;
}

// Also reads sizes, as both are written as two numbers; z is set to 0. The length check must come
// before the indexing, or a shorter array would be read past its end.
engine::Vector3 ReadPoint(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    std::vector<float> xy = engine::Require<std::vector<float>>(object, field, at);
    if (xy.size() != 2) at.Field(field).Fail("expected [x, y]");
    if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) at.Field(field).Fail("not a finite point");
    return {xy[0], xy[1], 0};
}

engine::Vector2 ReadSize(const nlohmann::json& object, std::string_view field, engine::Vector2 fallback,
                         const engine::DataContext& at) {
    // The fallback covers only an absent field. A field that is present must pass the checks
    // below.
    if (!object.contains(field)) return fallback;
    engine::Vector3 size = ReadPoint(object, field, at);
    if (!(size.x > 0) || !(size.y > 0)) at.Field(field).Fail("width and height must be above 0");
    return {size.x, size.y};
}

}  // namespace

// The pointer refers into the elements vector, so adding an element can leave it dangling.
const HudElement* HudLayout::Find(std::string_view name) const {
    for (const HudElement& element : elements)
        if (element.name == name) return &element;
    return nullptr;
}

// Leaves kind untouched when it returns false.
bool HudLayout::KindOf(std::string_view name, HudKind& kind) {
    const NamedKind* known = FindKnown(name);
    if (!known) return false;
    kind = known->kind;
    return true;
}

// Unknown names count as optional, since the table cannot require them.
bool HudLayout::IsOptional(std::string_view name) {
    const NamedKind* known = FindKnown(name);
    return !known || known->optional;
}

HudLayout HudLayout::Load() { return LoadFile(engine::DataPath("hud.json")); }

HudLayout HudLayout::LoadFile(const std::filesystem::path& file) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    return Parse(engine::LoadJsonFile(at.File()), at);
}

HudLayout HudLayout::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    HudLayout layout;
    const nlohmann::json& bar = engine::RequireObject(document, kTopBar, at);
    engine::DataContext barAt = at.Field(kTopBar);
    layout.topBarPosition = ReadPoint(bar, "Position", barAt);
    layout.topBarSize = ReadSize(bar, "Size", layout.topBarSize, barAt);
    layout.topBarSprite = engine::Optional<std::string>(bar, "Sprite", "", barAt);

    const nlohmann::json& rows = engine::RequireArray(document, "Elements", at);
    engine::DataContext rowsAt = at.Field("Elements");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = rowsAt.Index(i);
        if (!rows[i].is_object()) rowAt.Fail("expected an object");
        HudElement element;
        element.name = engine::Require<std::string>(rows[i], "Name", rowAt);
        // Runs before the element is added, so it compares only with earlier rows; Decor names
        // must be unique too.
        if (layout.Find(element.name)) rowAt.Field("Name").Fail("element '" + element.name + "' is listed twice");
        bool decor = engine::Optional<bool>(rows[i], "Decor", false, rowAt);
        // The table wins over the Decor flag: a row named Coins stays a Text even if it is marked
        // as Decor.
        if (!KindOf(element.name, element.kind)) {
            if (!decor) rowAt.Field("Name").Fail("unknown HUD element '" + element.name + "' (mark pictures \"Decor\")");
            element.kind = HudKind::Decor;
        }
        element.parent = engine::Optional<std::string>(rows[i], "Parent", std::string(kScreen), rowAt);
        // The current element is not in the list yet, so it cannot be its own parent. Together
        // with the file order this rules out cycles: row 2 may name row 0, but not row 5.
        if (element.parent != kScreen && element.parent != kTopBar && !layout.Find(element.parent))
            rowAt.Field("Parent").Fail("parent '" + element.parent + "' must be TopBar, Screen or an element listed before");
        element.position = ReadPoint(rows[i], "Position", rowAt);
        element.size = ReadSize(rows[i], "Size", element.size, rowAt);
        element.sprite = engine::Optional<std::string>(rows[i], "Sprite", "", rowAt);
        element.fontSize = engine::Optional<float>(rows[i], "FontSize", element.fontSize, rowAt);
        // Written as a negation so that NaN fails as well.
        if (!(element.fontSize > 0)) rowAt.Field("FontSize").Fail("must be above 0");
        element.sortingOrder = engine::Optional<int>(rows[i], "Order", 0, rowAt);
        layout.elements.push_back(std::move(element));
    }
    // Possible only after the last row. A file without Shop fails here, while one without Invite
    // loads.
    for (const NamedKind& known : kElements)
        if (!known.optional && !layout.Find(known.name))
            rowsAt.Fail("required element '" + std::string(known.name) + "' is missing");
    return layout;
}
