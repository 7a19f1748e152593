#pragma once
// One-line access to the message layer from any component. Scenes without a message
// layer (the first permission scene) still show their alerts: those go to the
// platform toast service, whose plain drawer puts them on screen; the prompts and
// notices are skipped there. The component argument only mirrors the call site and is
// not used.
#include <functional>
#include <string>

namespace engine {
class Component;
struct Sprite;
}  // namespace engine

namespace MessageManagerExtension {

// Shows a short alert text; an empty text shows nothing.
void ShowMessage(const engine::Component* component, const std::string& text);
// Asks for the rate-the-game prompt; false when no message layer can show it.
bool ShowRate(const engine::Component* component, bool is_force_open);
// A notice with an icon (null for none); false when no message layer can show it.
bool ShowNotice(const engine::Component* component, const std::string& text, const engine::Sprite* icon);
// The forced message; false (and no callback ever runs) when no message layer can show it.
bool ShowForceMessage(const engine::Component* component, const std::string& text, bool can_close,
                      std::function<void()> onCompleted, std::function<void()> onClose);

}  // namespace MessageManagerExtension
