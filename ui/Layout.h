#pragma once
// The one layout format of every panel and widget: a file under data/layouts/ lists
// named elements in file order, parents first. Each element has a kind (a picture, a
// text, a button, a bar, a group or an effect), a position local to its parent (world
// units) and the fields of its kind: size, picture, tint, text or text key, text colour,
// size, alignment and box, the operation a button is bound to, the spacing of a group's
// rows. The panel's code says which element names it needs and which operations its
// buttons may be bound to (a LayoutSchema); everything else is decoration. Read-only
// once loaded; data/README.md says how to lay out a new panel.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Widgets.h"

enum class LayoutKind {
    Group,    // an empty object holding others; with a spacing it stacks its children
    Picture,  // a sprite
    Text,     // a line of text
    Button,   // a tappable picture bound to an operation of the panel
    Bar,      // a filled picture (experience, speed)
    Effect,   // a looping particle effect the panel plays and stops
};

struct LayoutElement {
    std::string name;
    LayoutKind kind = LayoutKind::Picture;
    std::string parent;           // empty: the layout's root
    engine::Vector3 position;     // world units, local to the parent
    int order = 0;                // sorting order, offset from the layout's SortingOrder
    bool hasOrder = false;        // else one above the parent (a root element: the layout's own)
    bool hidden = false;          // starts hidden; the panel shows it

    engine::Vector2 size{1, 1};   // pictures, buttons (also the tap area) and bars
    std::string sprite;           // art name; empty draws nothing
    engine::Color color;          // picture tint, text colour or particle colour
    bool flipX = false;
    float cornerRadius = 0;       // pictures: above 0, a plain rectangle of the tint with
                                  // rounded corners (world units), drawn without a sprite
    engine::Color disabledTint{0.6f, 0.6f, 0.6f, 1};  // buttons: times the tint while not pressable

    std::string text;             // texts: a fixed text ...
    std::string textKey;          // ... or the language key of one
    float fontSize = 0.4f;        // world units
    engine::Text::Align align = engine::Text::Align::Center;
    engine::Vector2 box;          // texts: the most room they take (world units); a longer
                                  // text is drawn smaller to fit; 0: no limit that way
    bool wrap = false;            // texts: break into lines at the box width before shrinking

    std::string click;            // buttons: the operation; empty only swallows taps
    engine::Vector3 spacing;      // groups: from one child to the next; zero leaves them alone
    float fill = 0;               // bars: the fill before the panel sets one
};

// What a panel's code expects of its layout.
struct LayoutSchema {
    struct Widget {
        std::string_view name;
        LayoutKind kind;
        bool required = true;
    };
    struct Operation {
        std::string_view name;
        bool required = true;  // some button must be bound to it
    };
    std::span<const Widget> widgets;
    std::span<const Operation> operations;
};

struct Layout {
    std::string file;                    // where it was read, for messages
    int sortingOrder = 0;                // root elements draw at this order
    std::vector<LayoutElement> elements; // file order: parents first

    // The element named `name`, or null.
    const LayoutElement* Find(std::string_view name) const;
    // The element's position relative to the layout's root (its parents' positions added).
    engine::Vector3 RootPosition(const LayoutElement& element) const;
    // The element's sorting order, as the builder gives it.
    int SortingOrderOf(const LayoutElement& element) const;

    // The file of layout `name`: data/layouts/<name>.json under the data root.
    static std::filesystem::path PathOf(std::string_view name);
    static bool Exists(std::string_view name);
    static Layout Load(std::string_view name, const LayoutSchema& schema);
    // Throws engine::DataError naming the file and field for a missing file, an unknown
    // field or kind, a field that does not belong to the element's kind, an element
    // listed twice or whose parent is not listed before it, a size or font size not
    // above zero, a colour that is not [r, g, b(, a)] in 0..1 or "#rrggbb(aa)", an
    // element of the panel with the wrong kind or missing, and a button bound to an
    // operation the panel does not offer (or a required operation bound to none).
    static Layout LoadFile(const std::filesystem::path& file, const LayoutSchema& schema);
    static Layout Parse(const nlohmann::json& document, const engine::DataContext& at, const LayoutSchema& schema);

    static std::string_view KindName(LayoutKind kind);
};
