#pragma once
// Designer layout of the level-up and unlock panels: rows that move, resize, repaint or
// re-size the text of the panel's objects by name. An object without a row keeps the
// builder's value. Read from a section of data/levelup.json ("LevelUpPanel",
// "UnlockPanel"); read-only once loaded.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

struct PanelElement {
    std::string Name;
    std::optional<engine::Vector3> Position;  // local to its parent, world units
    std::optional<engine::Vector2> Size;      // picture and tap area
    std::optional<std::string> Sprite;        // art name
    std::optional<float> FontSize;            // world units
};

class PanelLayout {
public:
    const PanelElement* Find(std::string_view name) const;
    // Applies the rows to the object and every object under it, by object name.
    void ApplyTo(engine::GameObject* root) const;

    // The section of data/levelup.json; `known` lists the object names the panel has.
    static PanelLayout Load(std::string_view section, std::span<const std::string_view> known);
    // Throws engine::DataError naming the file and field when the section is missing, a
    // row names no object of the panel (or one listed twice), or a value is malformed.
    static PanelLayout LoadFile(const std::filesystem::path& file, std::string_view section,
                                std::span<const std::string_view> known);
    static PanelLayout Parse(const nlohmann::json& object, const engine::DataContext& at,
                             std::span<const std::string_view> known);

    std::vector<PanelElement> _Elements;
};
