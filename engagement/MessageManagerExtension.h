#pragma once
// One-line access to the message layer from any component. The message controller
// (toasts, notices, the rate prompt drawn over the game) is not part of the game
// yet: alerts then go to the platform toast service so the player still reads them,
// and the rate prompt is skipped. The component argument only mirrors the call site
// and is not used.
#include <string>

namespace engine {
class Component;
}

namespace MessageManagerExtension {

// Shows a short alert text; an empty text shows nothing.
void ShowMessage(const engine::Component* component, const std::string& text);
// Asks for the rate-the-game prompt; false when nothing can show it (then skipped).
bool ShowRate(const engine::Component* component, bool is_force_open);

}  // namespace MessageManagerExtension
