#pragma once
// One row of the missions panel: the mission's icon, its description, a progress bar
// with "current/target" and the claim button. Rows come from the pool Mission_Layout
// and are reused; the panel fills them.
//
// Talks to: MissionManager (the claim), ApplicationManager (the not-complete alert),
// the message layer (the completed notice), the action bus (RefreshUICompleteMission),
// the sound manager.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

namespace engine {
class Button;
class GameObject;
class Image;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class MissionItems : public engine::Component {
public:
    // A row (inactive) with its widgets from data/layouts/mission_row.json; the
    // template of pool Mission_Layout.
    static engine::GameObject* CreateRow(engine::Transform* parent, const Layout& layout);
    static const LayoutSchema& Schema();

    // Setters of the panel; each returns the row for chaining.
    MissionItems* SetId(int id);
    MissionItems* SetDescription(const std::string& text);
    MissionItems* SetIcon(const engine::Sprite* icon);
    MissionItems* SetQuantityTarget(int target);
    // The counter: bar fill current / target and "current/target".
    MissionItems* SetProcess(int current);
    // Complete when the counter reached the target; on becoming complete the HUD badge
    // is refreshed, the completed notice shows and the row moves to the top of its list.
    MissionItems* RefreshStatus();
    void Enable();
    void Disable();
    int GetId() const { return _MissionId; }
    // Listed in the panel (whether or not the panel is open).
    bool IsShown() const;

    // The claim button: an incomplete row says so; a complete one pays and moves on.
    void OnTouchReceiveReward();

    engine::Ref<engine::Image> _ProcessMission;          // designer: progress bar
    engine::Ref<engine::Text> _ValueMission;             // designer: "current/target"
    engine::Ref<engine::SpriteRenderer> _MissionIcon;    // designer
    engine::Ref<engine::Text> _DescriptionMission;       // designer
    engine::Ref<engine::Button> _ButtonReceiveReward;    // designer: calls OnTouchReceiveReward

    int _MissionId = 0;
    int _Quantity = 0;
    int _QuantityTarget = 0;
    bool IsCompletedMission = false;

private:
    engine::Sprite icon_;  // the notice's picture
};
