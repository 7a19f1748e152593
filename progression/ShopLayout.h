#pragma once
// The shop's look as the designer wrote it in data/shop_layout.json: the shade over the
// game, the car panel, the upgrade panel and one upgrade row, each a list of named
// elements in file order (parents first), plus the ability icons of the rows. An
// element's name says what it is (the car panel's texts, bars, buttons ...); extra
// pictures are marked "Decor". Positions are world units, local to the parent.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Widgets.h"
#include "income/EquipmentData.h"

enum class ShopKind {
    Picture,  // a picture the view repaints (car picture, currency icon)
    Text,     // a text the view writes
    Bar,      // a filled picture (speed, earning)
    Button,   // a tappable picture
    Banner,   // a picture the view shows and hides (discounts)
    Group,    // an empty object holding others (the rows' container)
    Decor,    // a picture no view touches
};

struct ShopElement {
    std::string name;
    ShopKind kind = ShopKind::Decor;
    std::string parent;          // empty: the section's root; else an element listed before
    engine::Vector3 position;    // local to the parent
    engine::Vector2 size{1, 1};  // picture and tap area
    std::string sprite;          // art name; empty draws nothing
    engine::Color color;         // picture tint or text colour
    float fontSize = 0.35f;      // texts only
    engine::Text::Align align = engine::Text::Align::Center;
    bool flipX = false;
};

// One section: the elements of one panel (or of one row).
struct ShopPanelLayout {
    std::vector<ShopElement> elements;  // file order

    const ShopElement* Find(std::string_view name) const;
};

// The icon of each ability's upgrade row.
struct EquipmentImageProperty {
    int id = 0;  // an AbilityId value
    engine::Sprite Texture;
};

class EquipmentImage {
public:
    // The first row's sprite for that ability; null when none matches.
    const engine::Sprite* GetIcon(AbilityId id) const;

    std::vector<EquipmentImageProperty> _Equipment;
};

struct ShopLayout {
    // Section names of data/shop_layout.json.
    static constexpr std::string_view kShop = "Shop";
    static constexpr std::string_view kItemShop = "ItemShop";
    static constexpr std::string_view kUpgradeShop = "UpgradeShop";
    static constexpr std::string_view kEquipmentRow = "EquipmentRow";

    int sortingOrder = 100;  // the shade; every element draws one above its parent
    float rowSpacing = 2;    // world units between two rows, top to bottom
    engine::Color disabledTint{0.5f, 0.5f, 0.5f, 1};  // buttons that cannot be pressed
    ShopPanelLayout shop, itemShop, upgradeShop, equipmentRow;
    EquipmentImage equipmentImage;

    // Element names each section knows, with their kinds and whether they are required.
    struct Known {
        std::string_view name;
        ShopKind kind;
        bool required;
    };
    static std::span<const Known> KnownElements(std::string_view section);

    // Loads data/shop_layout.json under the data root.
    static ShopLayout Load();
    // Throws engine::DataError naming the file and field for a missing file or section,
    // an unknown, repeated or missing element, a parent not listed before its child, a
    // size or font size not above zero, a colour that is not 3 or 4 values in 0..1, or
    // an icon row naming an unknown ability.
    static ShopLayout LoadFile(const std::filesystem::path& file);
    static ShopLayout Parse(const nlohmann::json& document, const engine::DataContext& at);
};
