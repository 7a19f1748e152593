/*
 * Reads the shop's layout document into four panel descriptions, an icon table and a few shared
 * values, and creates no scene objects itself. Each panel section is checked against a fixed table
 * of the element names its view needs, which also supplies each element's kind; other rows are
 * accepted only when marked as decor. Parents must come before their children, so element order in
 * the file matters. A failed check ends the load, so a returned layout has passed them all.
 */
#include "progression/ShopLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

using Known = ShopLayout::Known;
using K = ShopKind;

// Each entry gives an element's name, its kind and whether the section must contain it. The kind
// comes from here, never from the JSON, so a data edit cannot turn a button into a picture.
constexpr std::array<Known, 1> kShopElements = {{
    {"Shade", K::Button, true},  // covers the game so taps reach neither the HUD nor the board
}};

// The car panel: one element per widget of its view.
constexpr std::array<Known, 25> kItemElements = {{
    {"label_shop", K::Text, true},
    {"label_upgrade", K::Text, true},
    {"label_buy", K::Text, true},
    {"label_speed", K::Text, true},
    {"label_earning", K::Text, true},
    {"item_level", K::Text, true},
    {"label_item_name", K::Text, true},
    {"sprite_renderer", K::Picture, true},
    {"earning_process", K::Bar, true},
    {"speed_process", K::Bar, true},
    {"label_earning_items", K::Text, true},
    {"label_upgrade_level", K::Text, true},
    {"label_price_buy", K::Text, true},
    {"currency_icon", K::Picture, true},
    {"label_price_upgrade", K::Text, true},
    {"label_buy_discount", K::Text, true},
    {"label_upgrade_discount", K::Text, true},
    {"banner_discount_buy", K::Banner, true},
    {"banner_discount_upgrade", K::Banner, true},
    {"interact_buy_items", K::Button, true},
    {"interact_upgrade_items", K::Button, true},
    {"label_total_items", K::Text, true},
    {"interact_next", K::Button, true},
    {"interact_previous", K::Button, true},
    {"interact_close", K::Button, true},
}};

constexpr std::array<Known, 3> kUpgradeElements = {{
    {"label_title", K::Text, true},
    {"interact_close", K::Button, true},
    {"grid_upgrade", K::Group, true},
}};

// label_name is the one entry a section may leave out; the view must cope with its absence.
constexpr std::array<Known, 7> kRowElements = {{
    {"icon_equipment", K::Picture, true},
    {"icon_currency", K::Picture, true},
    {"label_name", K::Text, false},
    {"level_equipment", K::Text, true},
    {"description_equipment", K::Text, true},
    {"price_upgrade_equipment", K::Text, true},
    {"interact_upgrade", K::Button, true},
}};

// The length test guards the two indexed reads below it, and z is fixed at 0.
engine::Vector3 ReadPoint(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    std::vector<float> xy = engine::Require<std::vector<float>>(object, field, at);
    if (xy.size() != 2) at.Field(field).Fail("expected [x, y]");
    if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) at.Field(field).Fail("not a finite point");
    return {xy[0], xy[1], 0};
}

// The fallback is returned unchecked; only a size written in the row has to be finite and above 0
// on both axes.
engine::Vector2 ReadSize(const nlohmann::json& object, engine::Vector2 fallback, const engine::DataContext& at) {
    if (!object.contains("Size")) return fallback;
    engine::Vector3 size = ReadPoint(object, "Size", at);
    if (!(size.x > 0) || !(size.y > 0)) at.Field("Size").Fail("width and height must be above 0");
    return {size.x, size.y};
}

// Channels run from 0 to 1, not 0 to 255, so [255, 128, 0] is refused. Three values mean opaque:
// [1, 0.5, 0] gets an alpha of 1. The count is checked first because rgba[0] to rgba[2] are read
// without further tests.
engine::Color ReadColorValue(const nlohmann::json& value, const engine::DataContext& at) {
    std::vector<float> rgba = engine::As<std::vector<float>>(value, at);
    if (rgba.size() != 3 && rgba.size() != 4) at.Fail("expected [r, g, b] or [r, g, b, a]");
    for (float channel : rgba)
        if (!(channel >= 0 && channel <= 1)) at.Fail("each channel is between 0 and 1");
    return {rgba[0], rgba[1], rgba[2], rgba.size() == 4 ? rgba[3] : 1.0f};
}

// A null pointer from the lookup means the field is absent, which keeps the caller's color. A
// field that is present must be well formed.
engine::Color ReadColor(const nlohmann::json& object, std::string_view field, engine::Color fallback,
                        const engine::DataContext& at) {
    const nlohmann::json* value = engine::FindMember(object, field, at);
    return value ? ReadColorValue(*value, at.Field(field)) : fallback;
}

// An absent field reads as "Center" and so passes the last test. Matching is case sensitive, so
// "left" is an error rather than a silent default.
engine::Text::Align ReadAlign(const nlohmann::json& object, const engine::DataContext& at) {
    const std::string align = engine::Optional<std::string>(object, "Align", "Center", at);
    if (align == "Left") return engine::Text::Align::Left;
    if (align == "Right") return engine::Text::Align::Right;
    if (align != "Center") at.Field("Align").Fail("expected \"Left\", \"Center\" or \"Right\"");
    return engine::Text::Align::Center;
}

// The result points into one of the constant tables above, so it stays valid for the whole run.
const Known* FindKnown(std::span<const Known> known, std::string_view name) {
    for (const Known& k : known)
        if (k.name == name) return &k;
    return nullptr;
}

// Rows are checked and added one at a time, because the duplicate and parent tests look only at
// the rows already accepted.
ShopPanelLayout ParsePanel(const nlohmann::json& document, std::string_view section, const engine::DataContext& at) {
    const nlohmann::json& object = engine::RequireObject(document, section, at);
    const engine::DataContext sectionAt = at.Field(section);
    const nlohmann::json& rows = engine::RequireArray(object, "Elements", sectionAt);
    const engine::DataContext rowsAt = sectionAt.Field("Elements");
    const std::span<const Known> known = ShopLayout::KnownElements(section);
    ShopPanelLayout panel;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const engine::DataContext rowAt = rowsAt.Index(i);
        const nlohmann::json& row = rows[i];
        if (!row.is_object()) rowAt.Fail("expected an object");
        ShopElement element;
        element.name = engine::Require<std::string>(row, "Name", rowAt);
        // Names must be unique among decor as well, since Find returns the first match and
        // children refer to their parent by name.
        if (panel.Find(element.name)) rowAt.Field("Name").Fail("element '" + element.name + "' is listed twice");
        const bool decor = engine::Optional<bool>(row, "Decor", false, rowAt);
        const Known* kind = FindKnown(known, element.name);
        // Two of the four combinations are errors. A known name marked as decor would lose its
        // kind, and an unknown unmarked name is most likely a typing mistake. A known name without
        // the mark takes the table's kind, and an unknown name with the mark becomes Decor.
        if (kind && decor) rowAt.Field("Decor").Fail("'" + element.name + "' is a view element, not a decor");
        if (!kind && !decor)
            rowAt.Field("Name").Fail("unknown " + std::string(section) + " element '" + element.name +
                                     "' (mark pictures \"Decor\")");
        element.kind = kind ? kind->kind : ShopKind::Decor;
        element.parent = engine::Optional<std::string>(row, "Parent", "", rowAt);
        // The current element is not in the panel yet, so it cannot name itself as parent.
        // Together with the order rule this excludes cycles and lets a single pass in list order
        // find each parent ready. An empty parent skips the test.
        if (!element.parent.empty() && !panel.Find(element.parent))
            rowAt.Field("Parent").Fail("parent '" + element.parent + "' must be an element listed before");
        element.position = ReadPoint(row, "Position", rowAt);
        // The element's own default goes in as the fallback, so an omitted field leaves the value
        // set by ShopElement. Color and font size work the same way.
        element.size = ReadSize(row, element.size, rowAt);
        element.sprite = engine::Optional<std::string>(row, "Sprite", "", rowAt);
        element.color = ReadColor(row, "Color", element.color, rowAt);
        element.fontSize = engine::Optional<float>(row, "FontSize", element.fontSize, rowAt);
        if (!(element.fontSize > 0)) rowAt.Field("FontSize").Fail("must be above 0");
        element.align = ReadAlign(row, rowAt);
        element.flipX = engine::Optional<bool>(row, "FlipX", false, rowAt);
        panel.elements.push_back(std::move(element));
    }
    // This has to wait until all rows are read, since required elements may appear in any order
    // that respects parents. The error points at the whole list because there is no row to blame.
    for (const Known& k : known)
        if (k.required && !panel.Find(k.name)) rowsAt.Fail("required element '" + std::string(k.name) + "' is missing");
    return panel;
}

EquipmentImage ParseIcons(const nlohmann::json& document, const engine::DataContext& at) {
    const nlohmann::json& object = engine::RequireObject(document, "EquipmentImage", at);
    const engine::DataContext objectAt = at.Field("EquipmentImage");
    const nlohmann::json& rows = engine::RequireArray(object, "_Equipment", objectAt);
    const engine::DataContext rowsAt = objectAt.Field("_Equipment");
    EquipmentImage icons;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const engine::DataContext rowAt = rowsAt.Index(i);
        EquipmentImageProperty property;
        property.id = engine::Require<int>(rows[i], "id", rowAt);
        // The id is range checked here because GetIcon compares it with an AbilityId converted to
        // int, and an id outside the range would never match. If GetLength() were 6, ids 0 to 5
        // would pass.
        if (property.id < 0 || property.id >= EquipmentEnums::GetLength())
            rowAt.Field("id").Fail("not an ability id (0 to " + std::to_string(EquipmentEnums::GetLength() - 1) + ")");
        property.Texture.name = engine::Require<std::string>(rows[i], "Texture", rowAt);
        icons._Equipment.push_back(std::move(property));
    }
    return icons;
}

}  // namespace

// The pointer refers to an entry of elements and is valid only until that vector changes.
const ShopElement* ShopPanelLayout::Find(std::string_view name) const {
    for (const ShopElement& element : elements)
        if (element.name == name) return &element;
    return nullptr;
}

// Null means the table has no row for this ability. Loading does not demand one for each ability,
// so callers must handle it. If an id is repeated, the first row wins.
const engine::Sprite* EquipmentImage::GetIcon(AbilityId id) const {
    for (const EquipmentImageProperty& row : _Equipment)
        if (row.id == static_cast<int>(id)) return &row.Texture;
    return nullptr;
}

// The spans view constant arrays, so they can be kept. An unrecognized section gives an empty
// list, with which ParsePanel would require nothing and accept only decor rows.
std::span<const Known> ShopLayout::KnownElements(std::string_view section) {
    if (section == kShop) return kShopElements;
    if (section == kItemShop) return kItemElements;
    if (section == kUpgradeShop) return kUpgradeElements;
    if (section == kEquipmentRow) return kRowElements;
    return {};
}

ShopLayout ShopLayout::Load() { return LoadFile(engine::DataPath("shop_layout.json")); }

ShopLayout ShopLayout::LoadFile(const std::filesystem::path& file) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    // The path is taken back from the context, so the file that is read and the file named in
    // errors are the same.
    return Parse(engine::LoadJsonFile(at.File()), at);
}

// The top-level values are optional and keep the ShopLayout defaults, but the four panel sections
// and the icon section must all be present.
ShopLayout ShopLayout::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    // The root is tested first because the lookups that follow read it by field name.
    if (!document.is_object()) at.Fail("expected an object");
    ShopLayout layout;
    layout.sortingOrder = engine::Optional<int>(document, "SortingOrder", layout.sortingOrder, at);
    layout.rowSpacing = engine::Optional<float>(document, "RowSpacing", layout.rowSpacing, at);
    // The default spacing goes through this test as well as a written one. Zero would stack the
    // rows on top of each other.
    if (!(layout.rowSpacing > 0)) at.Field("RowSpacing").Fail("must be above 0");
    layout.disabledTint = ReadColor(document, "DisabledTint", layout.disabledTint, at);
    layout.shop = ParsePanel(document, kShop, at);
    layout.itemShop = ParsePanel(document, kItemShop, at);
    layout.upgradeShop = ParsePanel(document, kUpgradeShop, at);
    layout.equipmentRow = ParsePanel(document, kEquipmentRow, at);
    layout.equipmentImage = ParseIcons(document, at);
    return layout;
}
