#pragma once
// The HUD's layout as the designer wrote it in data/hud.json: a top bar (kept out of the
// display's cut-out) and named elements placed on it, on the screen or on another
// element. The element name says what it is (a counter text, a button, a badge ...);
// extra pictures are marked "Decor". Positions are world units, local to the parent.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/math/Vector3.h"

enum class HudKind {
    Panel,   // a picture that holds other elements
    Button,  // a tappable picture bound to a HUD operation
    Text,    // a text the HUD writes
    Bar,     // a filled picture (experience)
    Mark,    // a picture the HUD shows, hides or repaints (badges, hints, car icon)
    Effect,  // a looping particle effect the HUD plays and stops
    Decor,   // a picture the HUD never touches
};

struct HudElement {
    std::string name;
    HudKind kind = HudKind::Decor;
    std::string parent;            // "TopBar", "Screen" or an element listed before
    engine::Vector3 position;      // local to the parent
    engine::Vector2 size{1, 1};    // picture and tap area
    std::string sprite;            // art name; empty draws nothing
    float fontSize = 0.4f;         // texts only
    int sortingOrder = 0;          // 0: placed above its parent
};

struct HudLayout {
    static constexpr std::string_view kTopBar = "TopBar";
    static constexpr std::string_view kScreen = "Screen";

    engine::Vector3 topBarPosition;  // world units
    engine::Vector2 topBarSize{9, 1.4f};
    std::string topBarSprite;
    std::vector<HudElement> elements;  // file order: parents come first

    // The element named `name`, or null.
    const HudElement* Find(std::string_view name) const;

    // What an element of that name is; false for a name the HUD does not know.
    static bool KindOf(std::string_view name, HudKind& kind);
    // Whether the HUD works without that element (the optional panel buttons).
    static bool IsOptional(std::string_view name);

    // Loads data/hud.json under the data root.
    static HudLayout Load();
    // Throws engine::DataError naming the file and field for a missing file or section,
    // an unknown or repeated element, a required element missing, a parent that is not
    // listed before its child, or a size that is not above zero.
    static HudLayout LoadFile(const std::filesystem::path& file);
    static HudLayout Parse(const nlohmann::json& document, const engine::DataContext& at);
};
