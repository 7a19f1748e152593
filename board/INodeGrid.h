#pragma once
// What the board asks of a cell's view: the ghost icon of a car out of its cell, the
// back icon of a car out on the track, the merge outline, the level badge, and the
// id and level of the item the cell holds.
#include <string>

class INodeGrid {
public:
    virtual ~INodeGrid() = default;

    // Shows the faded icon of `level` (key is unused).
    virtual void EnableIconItem(int level, const std::string& key) = 0;
    virtual void DisableIconItem() = 0;
    // Shows / hides the back icon; a cell showing it counts as busy.
    virtual void EnableIconBack() = 0;
    virtual void DisableIconBack() = 0;
    // Shows the merge outline when the dragged item (id, level) could merge with this
    // cell's item.
    virtual void EnableOutline(int instanceId, int level) = 0;
    virtual void DisableOutline() = 0;
    // Id and level of the item now in the cell; -1, -1 when empty.
    virtual void SetInfo(int instanceId, int level) = 0;
    // Whether the cell takes part in merge outlines.
    virtual void SetState(bool isActive) = 0;
    // Shows / hides the level badge.
    virtual void EnableLevel(int level) = 0;
    virtual void DisableLevel() = 0;
    // Shows / hides the whole cell.
    virtual void Enable() = 0;
    virtual void Disable() = 0;
};
