/*
 * Turns one JSON section into a list of per-object overrides and writes them onto an object tree
 * that already exists. LoadFile narrows the document to the section, and Parse checks each row
 * against the caller's list of names, so the first bad row ends the load and no partial layout is
 * returned. ApplyTo then walks the tree and looks up each object's name in the list. The tree has
 * to be built before ApplyTo runs, since objects added later keep their builder values.
 */
#include "progression/LevelPlayerManager_Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"

namespace {

// The length is tested before xy[0] and xy[1] are read, so a short array is reported rather than
// indexed. Depth is not part of the data: [1.5, -2] becomes (1.5, -2, 0).
engine::Vector3 ReadPoint(const nlohmann::json& row, std::string_view field, const engine::DataContext& at) {
    std::vector<float> xy = engine::Require<std::vector<float>>(row, field, at);
    if (xy.size() != 2) at.Field(field).Fail("expected [x, y]");
    if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) at.Field(field).Fail("not a finite point");
    return {xy[0], xy[1], 0};
}

void Apply(const PanelElement& element, engine::GameObject* object) {
    // This replaces the whole local position, so an object placed by its builder at another depth
    // moves to z = 0.
    if (element.Position) object->transform()->SetLocalPosition(*element.Position);
    auto* picture = object->GetComponent<engine::SpriteRenderer>();
    auto* image = object->GetComponent<engine::Image>();
    if (element.Size) {
        if (picture) picture->size = *element.Size;
        if (image) image->size = *element.Size;
        // One object may carry both art and a button. Both take the same size, so the tap area
        // keeps matching the picture.
        if (auto* button = object->GetComponent<engine::Button>()) button->size = *element.Size;
    }
    if (element.Sprite) {
        if (picture) picture->sprite.name = *element.Sprite;
        if (image) image->sprite.name = *element.Sprite;
    }
    if (element.FontSize)
        if (auto* text = object->GetComponent<engine::Text>()) text->fontSize = *element.FontSize;
}

// The walk continues below a matched object, and two objects sharing a name both take the row.
void ApplyTree(const PanelLayout& layout, engine::Transform* node) {
    if (const PanelElement* element = layout.Find(node->gameObject()->name())) Apply(*element, node->gameObject());
    for (engine::Transform* child : node->children()) ApplyTree(layout, child);
}

}  // namespace

// The pointer leads into _Elements and goes stale when the vector grows. Parse uses it only as a
// yes or no test before adding a row.
const PanelElement* PanelLayout::Find(std::string_view name) const {
    for (const PanelElement& element : _Elements)
        if (element.Name == name) return &element;
    return nullptr;
}

void PanelLayout::ApplyTo(engine::GameObject* root) const {
    if (root) ApplyTree(*this, root->transform());
}

PanelLayout PanelLayout::Load(std::string_view section, std::span<const std::string_view> known) {
    return LoadFile(engine::DataPath("levelup.json"), section, known);
}

PanelLayout PanelLayout::LoadFile(const std::filesystem::path& file, std::string_view section,
                                  std::span<const std::string_view> known) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    nlohmann::json document = engine::LoadJsonFile(file);
    std::string name(section);
    return Parse(engine::RequireObject(document, name, at), at.Field(name), known);
}

PanelLayout PanelLayout::Parse(const nlohmann::json& object, const engine::DataContext& at,
                               std::span<const std::string_view> known) {
    const nlohmann::json& rows = engine::RequireArray(object, "_Elements", at);
    engine::DataContext table = at.Field("_Elements");
    PanelLayout layout;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = table.Index(i);
        const nlohmann::json& row = rows[i];
        PanelElement element;
        element.Name = engine::Require<std::string>(row, "Name", rowAt);
        // A misspelt name would match no object in ApplyTo and be silently ignored, so it is
        // refused at load.
        if (std::find(known.begin(), known.end(), element.Name) == known.end())
            rowAt.Field("Name").Fail("the panel has no object '" + element.Name + "'");
        // Only earlier rows are in the list here, so if rows 0 and 3 share a name, the error
        // points at row 3.
        if (layout.Find(element.Name)) rowAt.Field("Name").Fail("'" + element.Name + "' is laid out twice");
        if (row.contains("Position")) element.Position = ReadPoint(row, "Position", rowAt);
        if (row.contains("Size")) {
            engine::Vector3 size = ReadPoint(row, "Size", rowAt);
            // Zero is refused too: [2, 0.5] passes and [2, 0] fails.
            if (!(size.x > 0) || !(size.y > 0)) rowAt.Field("Size").Fail("width and height must be above 0");
            element.Size = engine::Vector2{size.x, size.y};
        }
        if (row.contains("Sprite")) element.Sprite = engine::Require<std::string>(row, "Sprite", rowAt);
        if (row.contains("FontSize")) {
            float size = engine::Require<float>(row, "FontSize", rowAt);
            if (!(size > 0)) rowAt.Field("FontSize").Fail("a font size is above 0");
            element.FontSize = size;
        }
        layout._Elements.push_back(std::move(element));
    }
    return layout;
}
