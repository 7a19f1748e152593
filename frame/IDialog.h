#pragma once
// Every panel that takes the application manager's one dialog slot. Opening a second
// panel closes the first through its DisableHud.
class IDialog {
public:
    virtual ~IDialog() = default;
    // Closes the panel.
    virtual void DisableHud() = 0;
    // Opens the panel.
    virtual void EnableHud() = 0;
};
