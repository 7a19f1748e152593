#pragma once
// One payout tier of the cash-out list: its label, its price in gems and a picture for
// its kind (cash or card). Its button hands the tier to the list's open action, which
// leads to the form.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

struct Layout;
struct LayoutSchema;

class RedeemItem : public engine::Component {
public:
    using OpenInfo = std::function<void(const std::string& money, int ticket, const std::string& type)>;

    RedeemItem() = default;
    RedeemItem(const RedeemItem&) = delete;
    RedeemItem& operator=(const RedeemItem&) = delete;

    // An entry (hidden, no tier yet) under `parent` from data/layouts/redeem_row.json.
    static engine::GameObject* CreateRow(engine::Transform* parent, const Layout& layout);
    static const LayoutSchema& Schema();

    // Shows the tier and keeps what the button hands on.
    void init(const std::string& money, int ticket, const std::string& type, OpenInfo openInfo);
    // The entry's button: the open action with the shown label, the price and the kind.
    void getMoney();

    engine::Sprite cash, card;                 // designer: the pictures of the two kinds
    engine::Ref<engine::SpriteRenderer> image;  // designer: the entry's own picture
    engine::Ref<engine::Button> getButton;     // designer
    engine::Ref<engine::Text> money;           // designer: the label
    engine::Ref<engine::Text> ticket;          // designer: the price
    int ticketCount = 0;                       // gems
    OpenInfo openInfo;
    std::string type;                          // "cash" or "card"
};
