#pragma once
// The cash-out form of one tier: the tier's picture, "Cash " and its label, its price,
// an e-mail and a phone field. Submitting checks the gems, the e-mail's form and that a
// phone was given, in that order, each refusal with its message; a good request takes
// the price off the device's gem count ("Ticket"), goes out as the analytics event
// "Gem<dollars>wRedeem" with the e-mail and the phone, and closes the panel. Nothing
// confirms or pays it back: the gems are gone whatever becomes of the event.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

class RedeemInfo : public engine::Component {
public:
    RedeemInfo() = default;
    RedeemInfo(const RedeemInfo&) = delete;
    RedeemInfo& operator=(const RedeemInfo&) = delete;

    // Shows the tier, clears both fields and keeps price, kind and `back`.
    void init(const std::string& money, int ticket, const std::string& type, std::function<void()> back);
    // The submit button.
    void redeem();
    // Whether `email` has the form the request accepts (the "." before the suffix
    // matches any character, as the pattern always has).
    static bool IsEmail(const std::string& email);
    // The analytics event of a request for `price` gems: "Gem5wRedeem" for 150000.
    static std::string EventName(int price);

    engine::Ref<engine::SpriteRenderer> img;    // designer: the tier's picture
    engine::Sprite cash, card;                  // designer
    engine::Ref<engine::Text> money, ticket;    // designer
    engine::Ref<engine::InputField> email, phone;  // designer
    int ticketCount = 0;                        // gems
    std::function<void()> back;
    std::string type;                           // "cash" or "card"
};
