#pragma once
// The in-game cash-out panel: a list of payout tiers priced in the device-side gem
// count ("Ticket") and, for the chosen tier, a form that sends the payout request
// (RedeemInfo). The list is built once, on the first opening, and kept while the panel
// lives. While open the panel holds the application manager's dialog slot and the board
// takes no touches.
//
// Talks to: ApplicationManager (dialog slot), GameManager (board touch), the store
// ("Ticket"), the messages and the analytics client (through RedeemInfo).
//
// Files: RedeemManager.cpp (the rules), RedeemManager_Build.cpp (its objects from
// data/layouts/redeem.json and redeem_row.json), RedeemManagerData.cpp (data/redeem.json).
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"
#include "online/RedeemInfo.h"
#include "online/RedeemManagerData.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class RedeemManager : public Singleton<RedeemManager>, public IDialog {
public:
    RedeemManager() = default;
    RedeemManager(const RedeemManager&) = delete;
    RedeemManager& operator=(const RedeemManager&) = delete;

    // Creates the controller and its panel (hidden) under `parent`; the tiers come from
    // `data`, each entry from `rowLayout`.
    static RedeemManager* Build(engine::Transform* parent, const Layout& layout, const Layout& rowLayout,
                                const RedeemManagerData* data);
    static const LayoutSchema& Schema();

    void Awake() override;
    void OnDestroy() override;

    // Takes the dialog slot, shows the panel and locks the board.
    void EnableHud() override;
    // Gives the slot back, hides the panel and frees the board.
    void DisableHud() override;
    // The list: shown with the gem count; its entries are made on the first call only.
    void initView();
    // The stored gem count (0 when none), written back as read.
    int getTicket();
    // The panel's close control: closes, then runs _OnClosed once (the panel that opened
    // this one comes back).
    void Close();
    // The form's back control: the list again.
    void BackToList();

    bool IsOpen() const;
    bool IsFormShown() const;

    engine::Ref<engine::GameObject> panel;     // designer: the whole panel
    engine::Ref<engine::GameObject> content;   // designer: parent of the tier list
    engine::Ref<engine::GameObject> exchange;  // designer: the list view
    engine::Ref<engine::GameObject> info;      // designer: the form view
    engine::Ref<engine::Text> ticket;          // designer: the gem count
    std::function<engine::GameObject*(engine::Transform*)> item;  // designer: makes one entry
    engine::Ref<RedeemInfo> infoView;          // designer: the form
    const RedeemManagerData* _Data = nullptr;  // designer: the tiers
    std::function<void()> _OnClosed;           // set by the panel that opens this one

private:
    void OpenInfo(const std::string& money, int price, const std::string& type);
};
