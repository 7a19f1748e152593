// The cash-out panel in the game scene, reached as the player reaches it (the settings'
// account button, then the invitation panel's cash-out button) and driven with the real
// pointer: the twelve tiers built once, the form's three checks in their order, the
// gems taken once per good request, the request's event, and the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"
#include "online/InviteManager.h"
#include "online/RedeemInfo.h"
#include "online/RedeemItem.h"
#include "online/RedeemManager.h"
#include "state/DataHelper.h"
#include "frame/ApplicationManager.h"
#include "tests/online/PanelTesting.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SettingManager.h"
#include "ui/UIGameManager.h"

namespace {

using namespace panel_test;

// Plays the cash-out from the settings to the sent request, then checks the message on screen, the
// stored gem count and the recorded analytics events. The helpers build on each other: OpenRedeem
// brings the panel up, and Submit opens a tier through OpenTier, fills the form and taps its
// button. IndexOf searches the tier data, and its result serves as a position in the list because
// the entries stand in the same order. The last test needs no game: it passes altered JSON to
// RedeemManagerData::Parse.
void SetGems(int gems) { DataHelper::SetInt("Ticket", gems); }
// Reads the stored count and not the panel's label, so it can be used after the panel has closed
// and after a restart.
int Gems() { return DataHelper::GetInt("Ticket", 0); }

// Throws where other helpers assert: the fatal gtest checks need a function returning void, and
// this one returns a reference.
RedeemManager& Redeem() {
    RedeemManager* redeem = RedeemManager::Instance();
    if (!redeem) throw std::runtime_error("no RedeemManager in the scene");
    return *redeem;
}

// The settings' account button, then the invitation panel's cash-out button.
void OpenRedeem(GameHarness& game) {
    TapPart(game, UIGameManager::Instance(), "Settings");
    TapPart(game, SettingManager::Instance(), "ButtonAccount");
    // A failed ASSERT leaves only the function it stands in, so a tap that failed inside TapPart
    // does not stop this helper. The state is therefore checked again before the next step uses
    // it.
    ASSERT_NE(InviteManager::Instance(), nullptr);
    ASSERT_TRUE(InviteManager::Instance()->IsPanelOpen());
    TapPart(game, InviteManager::Instance(), "ButtonRedeem");
    ASSERT_TRUE(Redeem().IsOpen());
}

// Follows the child order of the list and skips children without a RedeemItem; without a list the
// result is empty. The pointers belong to the scene, so callers fetch them anew and do not keep
// them across a restart.
std::vector<RedeemItem*> Entries() {
    std::vector<RedeemItem*> entries;
    if (engine::GameObject* list = Redeem().content.get())
        for (engine::Transform* child : list->transform()->children())
            if (auto* entry = child->gameObject()->GetComponent<RedeemItem>()) entries.push_back(entry);
    return entries;
}

// Opens tier `index` of the list with a tap on its picture.
void OpenTier(GameHarness& game, int index) {
    const std::vector<RedeemItem*> entries = Entries();
    ASSERT_LT(index, static_cast<int>(entries.size()));
    TapPart(game, entries[static_cast<std::size_t>(index)], "Image");
    ASSERT_TRUE(Redeem().IsFormShown());
}

// Opens the tier, fills the form and submits it.
void Submit(GameHarness& game, int index, const std::string& email, const std::string& phone) {
    OpenTier(game, index);
    // Type replaces the field's text, so an empty string also clears what an earlier submission
    // left there.
    Type(game, Redeem().infoView.get(), "EmailBox", email);
    Type(game, Redeem().infoView.get(), "PhoneBox", phone);
    TapPart(game, Redeem().infoView.get(), "ButtonSubmit");
    // The frames run before the caller reads the message, the gems and the state of the panel.
    game.RunFrames(2);
}

// Compares both label and kind, because one amount can be offered as cash and as a card, as "$1"
// is.
int IndexOf(const GameHarness& game, const std::string& label, const std::string& kind) {
    const std::vector<RedeemTier>& tiers = game.SceneValues().redeem->Tiers;
    for (std::size_t i = 0; i < tiers.size(); ++i)
        if (tiers[i].Label == label && tiers[i].Kind == kind) return static_cast<int>(i);
    return -1;
}

TEST(RedeemTest, TheListHoldsTheTwelveTiersInOrderBuiltOnceAndLeadsBackToTheInvitationPanel) {
    Recorded recorded;
    GameHarness game(Player(recorded, [] { SetGems(1234); }));
    ASSERT_TRUE(game.SceneValues().redeem);
    const std::vector<RedeemTier>& tiers = game.SceneValues().redeem->Tiers;
    ASSERT_EQ(tiers.size(), 12u);
    OpenRedeem(game);
    EXPECT_EQ(Redeem().ticket->text(), "1234");

    // The second round finds entries left by a list that is built again on each opening: there
    // would then be 24 in place of 12.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first opening" : "second opening");
        const std::vector<RedeemItem*> entries = Entries();
        ASSERT_EQ(entries.size(), tiers.size());
        for (std::size_t i = 0; i < tiers.size(); ++i) {
            EXPECT_EQ(entries[i]->money->text(), tiers[i].Label);
            EXPECT_EQ(entries[i]->ticket->text(), std::to_string(tiers[i].Price));
            EXPECT_EQ(entries[i]->image->sprite, tiers[i].Kind == "cash" ? entries[i]->cash : entries[i]->card);
            EXPECT_FLOAT_EQ(entries[i]->transform()->localScale().x, 1.4f);
        }
        // With equal sprites the picture check above would pass for the wrong kind as well.
        EXPECT_NE(entries.front()->cash, entries.front()->card);
        // The close control leads back to the invitation panel, whose button opens the list again.
        TapPart(game, &Redeem(), "ButtonClose");
        EXPECT_FALSE(Redeem().IsOpen());
        ASSERT_TRUE(InviteManager::Instance()->IsPanelOpen());
        TapPart(game, InviteManager::Instance(), "ButtonRedeem");
        ASSERT_TRUE(Redeem().IsOpen());
    }

    // The form's back control shows the list again; the tier's texts are on the form.
    OpenTier(game, IndexOf(game, "$5", "card"));
    // The form puts "Cash" before the amount for a card tier too; only the picture tells the kinds
    // apart.
    EXPECT_EQ(Redeem().infoView->money->text(), "Cash $5");
    EXPECT_EQ(Redeem().infoView->ticket->text(), "150000");
    EXPECT_EQ(Redeem().infoView->img->sprite, Redeem().infoView->card);
    TapPart(game, Redeem().infoView.get(), "ButtonBack");
    EXPECT_FALSE(Redeem().IsFormShown());
    EXPECT_TRUE(Redeem().IsOpen());
    EXPECT_EQ(Entries().size(), 12u);
}

TEST(RedeemTest, ExactlyThePriceBuysTheTierOnceThenTheGemsAreShort) {
    Recorded recorded;
    // Exactly the price of the $1 tier, so the gem check has to accept an equal count and leave 0.
    GameHarness game(Player(recorded, [] { SetGems(30000); }));
    OpenRedeem(game);
    Submit(game, IndexOf(game, "$1", "cash"), "player@mail.com", "5550100");
    EXPECT_EQ(Message(), ApplicationLanguage::Text_description_redeem_submitted);
    EXPECT_EQ(Gems(), 0);
    EXPECT_FALSE(Redeem().IsOpen());
    // The panel has to release the game's dialog flag when a good request closes it.
    EXPECT_FALSE(game.Application()->IsDialogEnable);
    const auto requests = recorded.Named("Gem1wRedeem");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].parameters, (engine::AnalyticsParameters{{"email", std::string("player@mail.com")},
                                                                    {"phone", std::string("5550100")}}));

    // The gem count survives a restart; a second request is refused and sends nothing.
    game.Restart();
    // Also shows that the restart does not prepare the player again, which would bring back the
    // 30000 gems.
    EXPECT_EQ(Gems(), 0);
    OpenRedeem(game);
    EXPECT_EQ(Redeem().ticket->text(), "0");
    // The card tier of the same amount shares the event name Gem1wRedeem, so the count below would
    // show a request sent for either kind.
    Submit(game, IndexOf(game, "$1", "card"), "player@mail.com", "5550100");
    EXPECT_EQ(Message(), ApplicationLanguage::Text_description_not_sufficient_gem);
    EXPECT_TRUE(Redeem().IsFormShown());
    EXPECT_EQ(recorded.Named("Gem1wRedeem").size(), 1u);
}

TEST(RedeemTest, TheFormChecksGemsThenTheEmailThenThePhone) {
    struct Case {
        const char* what;
        int gems;
        const char* email;
        const char* phone;
        // Points at the language text itself, so a row is compared with the wording in force when
        // the check runs.
        const std::string* message;  // what the player reads
        bool sent;
    };
    // The first row is wrong in all three fields, so its message shows which check comes first. Of
    // the domains without a dot, "mail" is long enough to be read as a word, one letter in the
    // dot's place and another word, while "io" is too short for that.
    const Case cases[] = {
        {"gems short, checked first", 29999, "bad", "", &ApplicationLanguage::Text_description_not_sufficient_gem, false},
        {"the usual form", 30000, "player@mail.com", "5550100", &ApplicationLanguage::Text_description_redeem_submitted, true},
        {"the dot replaced by a letter", 30000, "player@mailxcom", "5550100", &ApplicationLanguage::Text_description_redeem_submitted, true},
        {"ends after a short domain", 30000, "player@io", "5550100", &ApplicationLanguage::Text_description_email_invalid, false},
        // The any-character dot also takes a letter of a longer domain word for the dot.
        {"ends after a longer domain", 30000, "player@mail", "5550100", &ApplicationLanguage::Text_description_redeem_submitted, true},
        {"ends right after the @", 30000, "player@", "5550100", &ApplicationLanguage::Text_description_email_invalid, false},
        {"no @", 30000, "player.mail.com", "5550100", &ApplicationLanguage::Text_description_email_invalid, false},
        {"a blank in the name", 30000, "pla yer@mail.com", "5550100", &ApplicationLanguage::Text_description_email_invalid, false},
        {"email checked before the phone", 30000, "player@io", "", &ApplicationLanguage::Text_description_email_invalid, false},
        {"no phone", 30000, "player@mail.com", "", &ApplicationLanguage::Text_description_phone_null, false},
        {"a single blank is a phone", 30000, "player@mail.com", " ", &ApplicationLanguage::Text_description_redeem_submitted, true},
    };
    Recorded recorded;
    // One game serves all rows, so the panel, the form and the recorded events carry over from row
    // to row.
    GameHarness game(Player(recorded));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        SetGems(row.gems);
        // Events add up over the rows, so each row is judged by the increase and not by the total.
        const std::size_t before = recorded.Named("Gem1wRedeem").size();
        // A good request has closed the panel, a refused one has left the form open. Either way
        // the next row must start from the list, or its tap on the tier would not find the entry
        // shown.
        if (!Redeem().IsOpen()) OpenRedeem(game);
        if (Redeem().IsFormShown()) TapPart(game, Redeem().infoView.get(), "ButtonBack");
        Submit(game, IndexOf(game, "$1", "cash"), row.email, row.phone);
        EXPECT_EQ(Message(), *row.message);
        // Message() is empty when there is no message manager, so an empty expected text would let
        // the comparison above pass without anything on screen.
        EXPECT_FALSE(row.message->empty());
        EXPECT_EQ(Gems(), row.sent ? row.gems - 30000 : row.gems);
        EXPECT_EQ(recorded.Named("Gem1wRedeem").size(), before + (row.sent ? 1 : 0));
        EXPECT_EQ(Redeem().IsOpen(), !row.sent);
    }
}

TEST(RedeemTest, EveryTierNamesItsEventByItsDollarsWhateverItsKind) {
    Recorded recorded;
    // The gems are set once and must pay for all the tiers one after another.
    GameHarness game(Player(recorded, [] { SetGems(100000000); }));
    OpenRedeem(game);
    int expected = 100000000;
    const std::vector<RedeemTier> tiers = game.SceneValues().redeem->Tiers;
    for (std::size_t i = 0; i < tiers.size(); ++i) {
        SCOPED_TRACE(tiers[i].Label + " " + tiers[i].Kind);
        if (!Redeem().IsOpen()) OpenRedeem(game);
        Submit(game, static_cast<int>(i), "player@mail.com", "5550100");
        // A running total, so a wrong deduction shows at the tier that caused it.
        expected -= tiers[i].Price;
        EXPECT_EQ(Gems(), expected);
        // "$100" -> "Gem100wRedeem", for cash and card alike.
        const std::string name = "Gem" + tiers[i].Label.substr(1) + "wRedeem";
        // Relies on each amount's cash tier standing before its card tier: for $1 the cash request
        // is the first Gem1wRedeem and the card request the second. Named() compares the whole
        // name, so Gem10wRedeem is not counted with it.
        EXPECT_EQ(recorded.Named(name).size(), tiers[i].Kind == "cash" ? 1u : 2u);
    }
}

TEST(RedeemTest, TheTierFileIsRefusedWithTheFieldNamed) {
    const std::string good = R"({"Tiers": [{"Label": "$1", "Price": 30000, "Kind": "cash"}],
                                 "Scale": 1.4, "Columns": 3, "Step": [2.6, -1.6]})";
    const auto parse = [](const std::string& text) {
        // The file name only labels the errors here; the JSON comes from the string.
        return RedeemManagerData::Parse(nlohmann::json::parse(text), engine::DataContext("redeem.json"));
    };
    // The unchanged text has to be accepted first, so that each refusal below can be put down to
    // the one field that was altered.
    EXPECT_EQ(parse(good).Tiers.size(), 1u);
    struct Case {
        const char* from;
        const char* to;
        const char* field;
    };
    // Each row breaks one value, and the last column is the path the error must contain, with the
    // tier's position in brackets for a field inside a tier.
    for (const Case& row : {Case{R"("Kind": "cash")", R"("Kind": "coupon")", "Tiers[0].Kind"},
                            Case{R"("Price": 30000)", R"("Price": 0)", "Tiers[0].Price"},
                            Case{R"("Label": "$1")", R"("Label": "")", "Tiers[0].Label"},
                            Case{R"("Columns": 3)", R"("Columns": 0)", "Columns"},
                            Case{R"("Step": [2.6, -1.6])", R"("Step": [2.6])", "Step"}}) {
        SCOPED_TRACE(row.to);
        std::string text = good;
        // The text to replace must occur in the good JSON exactly, blanks included. If it does
        // not, find returns npos and replace throws std::out_of_range outside the try block, so
        // the test fails and does not quietly parse unchanged text.
        text.replace(text.find(row.from), std::string(row.from).size(), row.to);
        try {
            parse(text);
            // Reached only when parse returns without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& error) {
            // Only a DataError gets here; an exception of another type, such as one from the JSON
            // library, ends the test as a failure.
            EXPECT_NE(std::string(error.what()).find(row.field), std::string::npos) << error.what();
        }
    }
}

}  // namespace
