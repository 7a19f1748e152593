/*
 * Turns a layout's JSON into a checked list of elements and answers questions about their parents,
 * positions and draw order. Load and LoadFile both end in Parse, which reads the rows in file
 * order and hands each to ParseElement with the layout built so far, so names and parents are
 * checked against earlier rows only. The caller's schema is used twice: per row for kinds and
 * operations, and after the last row for whatever is required but absent. Since a parent must come
 * earlier, parent chains in a parsed layout cannot loop, which RootPosition and SortingOrderOf
 * rely on to finish.
 */
#include "ui/Layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

using Kind = LayoutKind;

// Searched both ways: ReadKind goes from name to kind, KindName from kind to name. A new kind
// needs a row here and one in kKindFields, or its name is refused and its own fields are rejected.
constexpr std::array<std::pair<std::string_view, Kind>, 6> kKinds = {{
    {"Group", Kind::Group},
    {"Picture", Kind::Picture},
    {"Text", Kind::Text},
    {"Button", Kind::Button},
    {"Bar", Kind::Bar},
    {"Effect", Kind::Effect},
}};

// Fields every element may have, then the fields of each kind.
constexpr std::array<std::string_view, 6> kCommonFields = {"Name", "Kind", "Parent", "Position", "Order", "Hidden"};

struct KindFields {
    Kind kind;
    // Text fills all seven places, so one more field for it needs a larger array.
    std::array<std::string_view, 7> fields;  // empty entries unused
};

constexpr std::array<KindFields, 6> kKindFields = {{
    {Kind::Group, {"Spacing"}},
    {Kind::Picture, {"Size", "Sprite", "Color", "FlipX", "CornerRadius"}},
    {Kind::Text, {"Text", "TextKey", "Color", "FontSize", "Align", "Box", "Wrap"}},
    {Kind::Button, {"Size", "Sprite", "Color", "FlipX", "Click", "DisabledTint"}},
    {Kind::Bar, {"Size", "Sprite", "Color", "FlipX", "Fill"}},
    {Kind::Effect, {"Color"}},
}};

bool IsFieldOf(Kind kind, std::string_view field) {
    // Shorter field lists are padded with empty views, so without this test an empty key would
    // match the padding and be accepted.
    if (field.empty()) return false;
    if (std::find(kCommonFields.begin(), kCommonFields.end(), field) != kCommonFields.end()) return true;
    for (const KindFields& entry : kKindFields)
        if (entry.kind == kind) return std::find(entry.fields.begin(), entry.fields.end(), field) != entry.fields.end();
    return false;
}

Kind ReadKind(const nlohmann::json& row, const engine::DataContext& at) {
    const std::string name = engine::Require<std::string>(row, "Kind", at);
    for (const auto& [known, kind] : kKinds)
        if (known == name) return kind;
    at.Field("Kind").Fail("unknown kind '" + name + "' (Group, Picture, Text, Button, Bar or Effect)");
}

engine::Vector3 ReadPoint(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    const std::vector<float> xy = engine::Require<std::vector<float>>(object, field, at);
    if (xy.size() != 2) at.Field(field).Fail("expected [x, y]");
    // A number beyond the range of float, such as 1e39, can arrive as infinity and would spread
    // into the positions of all children.
    if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) at.Field(field).Fail("not a finite point");
    return {xy[0], xy[1], 0};
}

engine::Vector2 ReadSize(const nlohmann::json& object, engine::Vector2 fallback, const engine::DataContext& at) {
    if (!object.contains("Size")) return fallback;
    const engine::Vector3 size = ReadPoint(object, "Size", at);
    if (!(size.x > 0) || !(size.y > 0)) at.Field("Size").Fail("width and height must be above 0");
    return {size.x, size.y};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

engine::Color ReadColorValue(const nlohmann::json& value, const engine::DataContext& at) {
    if (value.is_string()) {
        const std::string hex = value.get<std::string>();
        // Seven characters are '#' and three digit pairs, nine are '#' and four. The size is
        // tested first, so hex[0] is read only when it exists.
        if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') at.Fail("expected \"#rrggbb\" or \"#rrggbbaa\"");
        // Alpha starts at 1, so a colour without a fourth pair is opaque.
        float channels[4] = {1, 1, 1, 1};
        // i is the offset just before each pair, and i / 2 is its channel. For "#ff8000" it takes
        // 0, 2 and 4: the pair "80" at i = 2 gives 8 * 16 + 0 = 128, so green is 128 / 255, about
        // 0.5.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            const int high = HexDigit(hex[i + 1]), low = HexDigit(hex[i + 2]);
            if (high < 0 || low < 0) at.Fail("'" + hex + "' is not a hexadecimal colour");
            channels[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        return {channels[0], channels[1], channels[2], channels[3]};
    }
    const std::vector<float> rgba = engine::As<std::vector<float>>(value, at);
    if (rgba.size() != 3 && rgba.size() != 4) at.Fail("expected [r, g, b] or [r, g, b, a]");
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // same form guards radius, font size and fill below.
    for (float channel : rgba)
        if (!(channel >= 0 && channel <= 1)) at.Fail("each channel is between 0 and 1");
    return {rgba[0], rgba[1], rgba[2], rgba.size() == 4 ? rgba[3] : 1.0f};
}

engine::Color ReadColor(const nlohmann::json& object, std::string_view field, engine::Color fallback,
                        const engine::DataContext& at) {
    const nlohmann::json* value = engine::FindMember(object, field, at);
    return value ? ReadColorValue(*value, at.Field(field)) : fallback;
}

engine::Text::Align ReadAlign(const nlohmann::json& object, const engine::DataContext& at) {
    const std::string align = engine::Optional<std::string>(object, "Align", "Center", at);
    if (align == "Left") return engine::Text::Align::Left;
    if (align == "Right") return engine::Text::Align::Right;
    if (align != "Center") at.Field("Align").Fail("expected \"Left\", \"Center\" or \"Right\"");
    return engine::Text::Align::Center;
}

// Null means the panel's code does not know this name: the element is decoration and may be of any
// kind.
const LayoutSchema::Widget* FindWidget(const LayoutSchema& schema, std::string_view name) {
    for (const LayoutSchema::Widget& widget : schema.widgets)
        if (widget.name == name) return &widget;
    return nullptr;
}

bool OffersOperation(const LayoutSchema& schema, std::string_view name) {
    return std::any_of(schema.operations.begin(), schema.operations.end(),
                       [name](const LayoutSchema::Operation& operation) { return operation.name == name; });
}

std::string OperationList(const LayoutSchema& schema) {
    if (schema.operations.empty()) return "none";
    std::string list;
    for (const LayoutSchema::Operation& operation : schema.operations) {
        if (!list.empty()) list += ", ";
        list += operation.name;
    }
    return list;
}

LayoutElement ParseElement(const nlohmann::json& row, const Layout& layout, const LayoutSchema& schema,
                           const engine::DataContext& at) {
    if (!row.is_object()) at.Fail("expected an object");
    LayoutElement element;
    element.name = engine::Require<std::string>(row, "Name", at);
    if (element.name.empty()) at.Field("Name").Fail("an element needs a name");
    // Names must be unique because parents, schema widgets and the builder's objects are all found
    // by name alone.
    if (layout.Find(element.name)) at.Field("Name").Fail("element '" + element.name + "' is listed twice");
    element.kind = ReadKind(row, at);
    const std::string_view kindName = Layout::KindName(element.kind);
    // Must come before the optional reads below. Those run for every kind without asking which,
    // and that works because a field foreign to the kind has already failed here, leaving only
    // defaults to be read for it.
    for (auto it = row.begin(); it != row.end(); ++it)
        if (!IsFieldOf(element.kind, it.key()))
            at.Field(it.key()).Fail("not a field of a " + std::string(kindName) + " element");

    if (const LayoutSchema::Widget* widget = FindWidget(schema, element.name); widget && widget->kind != element.kind)
        at.Field("Kind").Fail("'" + element.name + "' is a " + std::string(Layout::KindName(widget->kind)) +
                              " of this panel, not a " + std::string(kindName));

    element.parent = engine::Optional<std::string>(row, "Parent", "", at);
    // This row is not in the layout yet, so an element naming itself as parent fails here as well.
    if (!element.parent.empty() && !layout.Find(element.parent))
        at.Field("Parent").Fail("parent '" + element.parent + "' must be an element listed before");
    element.position = ReadPoint(row, "Position", at);
    if (row.contains("Order")) {
        element.order = engine::Require<int>(row, "Order", at);
        // Keeps "Order": 0, which means exactly the layout's order, apart from no Order at all,
        // which means one above the parent.
        element.hasOrder = true;
    }
    element.hidden = engine::Optional<bool>(row, "Hidden", false, at);

    // From here on the element's own initial values serve as fallbacks, so the defaults are set in
    // one place, the LayoutElement struct.
    element.size = ReadSize(row, element.size, at);
    element.sprite = engine::Optional<std::string>(row, "Sprite", "", at);
    element.color = ReadColor(row, "Color", element.color, at);
    element.flipX = engine::Optional<bool>(row, "FlipX", false, at);
    element.cornerRadius = engine::Optional<float>(row, "CornerRadius", element.cornerRadius, at);
    if (!(element.cornerRadius >= 0)) at.Field("CornerRadius").Fail("cannot be negative");
    // The builder draws a rounded picture as a plain rectangle and never looks at its sprite, so a
    // Sprite given here would vanish without a message.
    if (element.cornerRadius > 0 && !element.sprite.empty())
        at.Field("CornerRadius").Fail("rounds a plain rectangle: give no Sprite with it");
    element.disabledTint = ReadColor(row, "DisabledTint", element.disabledTint, at);

    element.text = engine::Optional<std::string>(row, "Text", "", at);
    element.textKey = engine::Optional<std::string>(row, "TextKey", "", at);
    if (!element.text.empty() && !element.textKey.empty()) at.Field("TextKey").Fail("give either Text or TextKey");
    element.fontSize = engine::Optional<float>(row, "FontSize", element.fontSize, at);
    if (!(element.fontSize > 0)) at.Field("FontSize").Fail("must be above 0");
    element.align = ReadAlign(row, at);
    if (row.contains("Box")) {
        const engine::Vector3 box = ReadPoint(row, "Box", at);
        // One zero is allowed: [3, 0] limits the width to 3 and leaves the height free. Two zeros
        // would limit nothing, which is what leaving Box out already does.
        if (box.x < 0 || box.y < 0 || (box.x == 0 && box.y == 0))
            at.Field("Box").Fail("width and height are 0 (no limit) or above, not both 0");
        element.box = {box.x, box.y};
    }
    element.wrap = engine::Optional<bool>(row, "Wrap", false, at);
    if (element.wrap && !(element.box.x > 0 && element.box.y > 0))
        at.Field("Wrap").Fail("lines break at the Box width: give a Box of both width and height");

    element.click = engine::Optional<std::string>(row, "Click", "", at);
    // An empty Click passes, giving a button that takes taps but runs nothing.
    if (!element.click.empty() && !OffersOperation(schema, element.click))
        at.Field("Click").Fail("the panel has no operation '" + element.click + "' (it offers: " +
                               OperationList(schema) + ")");
    // No range check beyond finite numbers: a negative y is a normal way to stack rows downwards.
    if (row.contains("Spacing")) element.spacing = ReadPoint(row, "Spacing", at);
    element.fill = engine::Optional<float>(row, "Fill", element.fill, at);
    if (!(element.fill >= 0 && element.fill <= 1)) at.Field("Fill").Fail("between 0 and 1");
    return element;
}

}  // namespace

std::string_view Layout::KindName(LayoutKind kind) {
    for (const auto& [name, known] : kKinds)
        if (known == kind) return name;
    return "?";
}

// The result points into elements, so it is valid only while this layout lives and its vector does
// not change. An empty name finds nothing in a parsed layout, since ParseElement refuses empty
// names.
const LayoutElement* Layout::Find(std::string_view name) const {
    for (const LayoutElement& element : elements)
        if (element.name == name) return &element;
    return nullptr;
}

engine::Vector3 Layout::RootPosition(const LayoutElement& element) const {
    engine::Vector3 position = element.position;
    // The walk ends at a root element, whose empty parent name finds nothing. An element at (1, 2)
    // in a group at (3, 0) that sits in a root element at (0, 5) gives (4, 7).
    for (const LayoutElement* parent = Find(element.parent); parent; parent = Find(parent->parent))
        position = position + parent->position;
    return position;
}

// An explicit Order counts from the layout's SortingOrder, not from the parent. With SortingOrder
// 10, a root element without Order gets 10 and its child 11; a child with Order 5 gets 15, and
// that one's own child 16.
int Layout::SortingOrderOf(const LayoutElement& element) const {
    if (element.hasOrder) return sortingOrder + element.order;
    const LayoutElement* parent = Find(element.parent);
    return parent ? SortingOrderOf(*parent) + 1 : sortingOrder;
}

std::filesystem::path Layout::PathOf(std::string_view name) {
    return engine::DataPath("layouts/" + std::string(name) + ".json");
}

// Tells only that the file is there; its content may still fail in Load.
bool Layout::Exists(std::string_view name) { return std::filesystem::exists(PathOf(name)); }

Layout Layout::Load(std::string_view name, const LayoutSchema& schema) { return LoadFile(PathOf(name), schema); }

Layout Layout::LoadFile(const std::filesystem::path& file, const LayoutSchema& schema) {
    const engine::DataContext at = engine::DataContext::ForFile(file);
    return Parse(engine::LoadJsonFile(at.File()), at, schema);
}

Layout Layout::Parse(const nlohmann::json& document, const engine::DataContext& at, const LayoutSchema& schema) {
    if (!document.is_object()) at.Fail("expected an object");
    // Unknown keys are refused so that a misspelt SortingOrder fails instead of quietly becoming
    // 0.
    for (auto it = document.begin(); it != document.end(); ++it)
        if (it.key() != "SortingOrder" && it.key() != "Elements")
            at.Field(it.key()).Fail("not a field of a layout (SortingOrder, Elements)");
    Layout layout;
    layout.file = at.File();
    layout.sortingOrder = engine::Optional<int>(document, "SortingOrder", 0, at);
    const nlohmann::json& rows = engine::RequireArray(document, "Elements", at);
    const engine::DataContext rowsAt = at.Field("Elements");
    // ParseElement returns before push_back changes the vector, so its lookups see exactly the
    // rows before this one.
    for (std::size_t i = 0; i < rows.size(); ++i)
        layout.elements.push_back(ParseElement(rows[i], layout, schema, rowsAt.Index(i)));

    // Only presence is left to test, because ParseElement has already matched the kind of every
    // listed widget.
    for (const LayoutSchema::Widget& widget : schema.widgets)
        if (widget.required && !layout.Find(widget.name))
            rowsAt.Fail("required " + std::string(KindName(widget.kind)) + " '" + std::string(widget.name) +
                        "' is missing");
    for (const LayoutSchema::Operation& operation : schema.operations) {
        if (!operation.required) continue;
        // Comparing click alone is enough: Click is a field of buttons only, so no other kind can
        // carry one. A hidden button counts as bound too.
        const bool bound = std::any_of(layout.elements.begin(), layout.elements.end(),
                                       [&](const LayoutElement& e) { return e.click == operation.name; });
        if (!bound) rowsAt.Fail("no button is bound to the operation '" + std::string(operation.name) + "'");
    }
    return layout;
}
