/*
 * Builds a board cell out of layered sprites and switches its overlays on and off as the board
 * asks. CreateTemplate makes the overlays as hidden children and stores references to them in the
 * component; the Enable and Disable methods then act through Show, which ignores a missing object.
 * SetInfo, SetState and the back icon methods record the cell's state, and EnableOutline reads it
 * later, so it must be up to date before outlines are asked for.
 */
#include "board/NodeGridComponent.h"

#include "board/ItemNodeImage.h"
#include "board/NumberIcon.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "frame/GameData.h"

namespace {

// Higher orders draw on top: background 0, ghost 1, outline 2, back icon 3, badge 5 and its number
// 6.
engine::SpriteRenderer* AddSprite(engine::GameObject* object, const char* art, engine::Vector2 size, int order) {
    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    renderer->sprite.name = art;
    renderer->size = size;
    renderer->sortingOrder = order;
    return renderer;
}

}  // namespace

engine::GameObject* NodeGridComponent::CreateTemplate(engine::Transform* parent, engine::Vector2 cellSize) {
    engine::GameObject* cell = engine::GameObject::Create("NodeGrid", parent);
    AddSprite(cell, "board/cell", cellSize, 0);
    auto* grid = cell->AddComponent<NodeGridComponent>();

    engine::GameObject* ghost = engine::GameObject::Create("IconItem", cell->transform());
    grid->sprite_renderer = AddSprite(ghost, "", cellSize * 0.8f, 1);
    ghost->SetActive(false);

    engine::GameObject* back = engine::GameObject::Create("IconBack", cell->transform());
    AddSprite(back, "board/back_icon", cellSize * 0.5f, 3);
    back->SetActive(false);
    grid->_TransformIconBack = back;

    engine::GameObject* outline = engine::GameObject::Create("OutlineSelect", cell->transform());
    AddSprite(outline, "board/outline", cellSize, 2);
    outline->SetActive(false);
    grid->_TransformOutlineSelect = outline;

    // A square badge 0.4 of the cell high: its digits read at phone size.
    const engine::Vector2 badgeSize{cellSize.y * 0.4f, cellSize.y * 0.4f};
    engine::GameObject* badge = engine::GameObject::Create("LevelGroup", cell->transform());
    // In a 1 x 1 cell the badge measures 0.4 x 0.4 and sits at (-0.35, 0.35) from the cell's
    // origin. The number is its child, so switching the badge object is enough for both.
    badge->transform()->SetLocalPosition({-cellSize.x * 0.35f, cellSize.y * 0.35f, 0});
    AddSprite(badge, "board/level_badge", badgeSize, 5);
    engine::GameObject* number = engine::GameObject::Create("LevelNumber", badge->transform());
    grid->level_renderer = AddSprite(number, "", badgeSize, 6);
    badge->SetActive(false);
    grid->transform_level_group = badge;

    // The icon set is borrowed from GameData, which must outlive the cell. Without a GameData the
    // pointer stays null and the ghost is shown without a picture.
    if (GameData* data = GameData::Instance()) grid->_ItemNodeImage = &data->ItemNodeImage;
    return cell;
}

void NodeGridComponent::Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    // SetActive is called only on a real change, so callers may repeat a request freely.
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

bool NodeGridComponent::Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }

void NodeGridComponent::EnableIconItem(int level, const std::string& /*key*/) {
    if (!sprite_renderer) return;
    const engine::Sprite* icon = _ItemNodeImage ? _ItemNodeImage->GetIcon(level) : nullptr;
    // A level without an icon clears the sprite, so the picture of an earlier car does not come
    // back.
    sprite_renderer->sprite = icon ? *icon : engine::Sprite{};
    sprite_renderer->color = {1, 1, 1, 0.4f};
    Show(sprite_renderer->gameObject(), true);
}

void NodeGridComponent::DisableIconItem() {
    if (sprite_renderer) Show(sprite_renderer->gameObject(), false);
}

void NodeGridComponent::EnableIconBack() {
    Show(_TransformIconBack, true);
    // This flag only holds back the outline. It is separate from the inherited IsBusy(), which
    // answers true whatever the flag says.
    _IsBusy = true;
}

void NodeGridComponent::DisableIconBack() {
    Show(_TransformIconBack, false);
    _IsBusy = false;
}

void NodeGridComponent::EnableOutline(int instanceId, int level) {
    // For a dragged item with id 7 and level 3, a cell holding (9, 3) lights up. The item's own
    // cell (7, 3) does not, because the ids match, nor does an empty cell at (-1, -1). A failed
    // test switches nothing off: an outline stays until DisableOutline.
    if (level == _Level && instanceId != _InstanceId && !_IsBusy && _IsActive && !Shown(_TransformOutlineSelect))
        Show(_TransformOutlineSelect, true);
}

void NodeGridComponent::DisableOutline() { Show(_TransformOutlineSelect, false); }

void NodeGridComponent::SetInfo(int instanceId, int level) {
    _InstanceId = instanceId;
    _Level = level;
}

void NodeGridComponent::SetState(bool isActive) { _IsActive = isActive; }

void NodeGridComponent::EnableLevel(int level) {
    if (level_renderer) {
        GameData* data = GameData::Instance();
        // The number pictures are looked up through GameData at each call, not through a stored
        // pointer. When there is none for the level, the badge still appears with its number
        // cleared.
        const engine::Sprite* icon = data ? data->NumberIcon.GetIcon(level) : nullptr;
        level_renderer->sprite = icon ? *icon : engine::Sprite{};
    }
    Show(transform_level_group, true);
}

void NodeGridComponent::DisableLevel() { Show(transform_level_group, false); }

// Switches the cell's own object only; the item info, the busy flag and the overlays' own settings
// are left as they were.
void NodeGridComponent::Enable() { Show(gameObject(), true); }

void NodeGridComponent::Disable() { Show(gameObject(), false); }

bool NodeGridComponent::IsIconItemShown() const { return sprite_renderer && sprite_renderer->gameObject()->activeSelf(); }

bool NodeGridComponent::IsIconBackShown() const { return Shown(_TransformIconBack); }

bool NodeGridComponent::IsOutlineShown() const { return Shown(_TransformOutlineSelect); }

bool NodeGridComponent::IsLevelShown() const { return Shown(transform_level_group); }

bool NodeGridComponent::IsShown() const { return gameObject()->activeSelf(); }
