#pragma once
// The account pages' waiting cover and the local invitation panel.
//
// The cover: a HUD entrance (EnableHud("OpenInvition" | "OpenRedeem" | "OpenGoogle"))
// takes the dialog slot, dims the game with a loading line and asks the account
// controller for the page; the page's answer, 7 s of game time without one, another
// panel taking the slot or the cover's cancel control close it again. A page that failed
// to load and the time limit each say so.
//
// The invitation panel (EnableHud()): the player's own code (fixed from its first
// reading), the download link (the setting download_link), the gem count of the
// cash-out ("Ticket"), copy and invite controls, a box for a friend's code that pays 300
// gems once per installation ("InvitionStatue"), and a way on to the cash-out panel.
// The friend's code is checked on the device only.
//
// Talks to: ApplicationManager (dialog slot), GameManager (board touch), KessaSDKManager
// (the pages), RedeemManager, the store, the clipboard, the analytics client, the
// messages. Absent controllers are skipped.
//
// Files: InviteManager.cpp (the cover and the panel's rules), InviteManager_Build.cpp (its
// objects from data/layouts/invite.json).
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
class GameObject;
class InputField;
class Text;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class InviteManager : public Singleton<InviteManager>, public IDialog {
public:
    static constexpr float kOpenSeconds = 7;       // game seconds a page may take to open
    static constexpr int kInvitationReward = 300;  // gems for a friend's code
    static constexpr std::size_t kCodeLength = 19;  // digits of a friend's code

    InviteManager() = default;
    InviteManager(const InviteManager&) = delete;
    InviteManager& operator=(const InviteManager&) = delete;

    // Creates the controller with its cover and panel (both hidden) under `parent`.
    static InviteManager* Build(engine::Transform* parent, const Layout& layout);
    static const LayoutSchema& Schema();

    void Awake() override;
    // The cover's time limit and its turning spinner.
    void Update() override;
    void OnDestroy() override;

    // A HUD entrance: the cover, then the page named by `str`.
    void EnableHud(const std::string& str);
    // The invitation panel, filled by initView.
    void EnableHud() override;
    // Gives the slot back, hides the cover and the panel, frees the board.
    void DisableHud() override;
    // "OpenRedeem": the gem exchange page; "OpenGoogle": the dollar exchange page;
    // "OpenInvition": the invitation page; anything else: nothing.
    void open(const std::string& str);
    // The page's answer.
    void callback(bool isOk);
    void initView();
    // The own code: stored "InvitionCode", else a new one (see CodeFromId), stored at once.
    std::string getCode();
    std::string getLink();
    // The cash-out's gem count, written back as read.
    int getTicket();
    void CopyCode();
    void CopyLink();
    // Copies the invitation text and records "InvireFriend".
    void Invite();
    // Takes a friend's code from the box.
    void Get();
    // The clipboard and "Copy Successful!".
    void copy(const std::string& str);
    // The panel's cash-out control: the cash-out panel, which brings this one back.
    void OpenRedeem();
    // The invitation panel's close control: closes, then runs _OnClosed once.
    void Close();

    // The decimal text of the signed 64-bit integer in the first 8 bytes of `id`,
    // little-endian: may be negative and shorter than 19 digits.
    static std::string CodeFromId(const std::array<std::uint8_t, 16>& id);

    bool IsCovering() const;
    bool IsPanelOpen() const;

    engine::Ref<engine::GameObject> panel;       // designer: the cover shown while a page loads
    engine::Ref<engine::GameObject> invitePanel;  // designer: the invitation panel
    engine::Ref<engine::GameObject> getPanel;    // designer: the friend's code box
    engine::Ref<engine::GameObject> spinner;     // designer: turns on the cover
    engine::Ref<engine::Text> ticket;            // designer: gem count
    engine::Ref<engine::Text> code;              // designer: own code
    engine::Ref<engine::Text> link;              // designer: download link
    engine::Ref<engine::InputField> input;       // designer: friend's code
    float time = kOpenSeconds;                   // game seconds left for the page to open
    float _SpinnerDegreesPerSecond = 270;        // designer
    std::function<void()> _OnClosed;             // set by the panel that opens this one

private:
    void TakeDialog();
};
