#pragma once
// Creates the scene objects of a layout (data/layouts/) under a root object, one object
// per element named after it, and finds them again by name or by the operation their
// button is bound to. Pictures, buttons and bars draw at the layout's sorting order, a
// child one above its parent unless the element gives its own order. A button takes
// the taps on it (so a shade keeps them from what lies below) and does what the panel
// binds to its operation; one that cannot be pressed is drawn with its disabled tint;
// a text with a language key follows the language.
//
//   BuiltLayout built(layout, root);
//   built.Bind("Close", [self] { if (self) self->DisableHud(); });
//   view->label_title = built.Widget<engine::Text>("label_title");
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "ui/Layout.h"

class BuiltLayout {
public:
    BuiltLayout(const Layout& layout, engine::GameObject* root);

    // The object of the element named `name`, or null.
    engine::GameObject* Object(std::string_view name) const;
    template <class T>
    T* Widget(std::string_view name) const {
        engine::GameObject* object = Object(name);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // The first button bound to `operation`, or null.
    engine::Button* Bound(std::string_view operation) const;
    // Points every button bound to `operation` at `action`.
    void Bind(std::string_view operation, const std::function<void()>& action) const;

    engine::GameObject* root() const { return root_; }

private:
    void Create(const Layout& layout, const LayoutElement& element);

    engine::GameObject* root_;
    std::map<std::string, engine::GameObject*, std::less<>> objects_;
    std::vector<std::pair<std::string, engine::Button*>> bound_;  // operation, button
};
