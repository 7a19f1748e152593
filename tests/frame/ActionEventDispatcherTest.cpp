/*
 * Checks the event bus that maps action ids to ordered lists of callbacks, and the helper
 * functions that reach it without a pointer. Listeners and tagged callbacks write to one shared
 * log, so a test posts an event and compares the log to see who ran and in what order. Posting is
 * synchronous, which lets the log be read right after the call. Much of the weight lies on lists
 * that change, nest, lose a receiver or throw while they are being run. The last tests cover
 * payload unboxing and the key strings of the ids.
 */
#include "frame/ActionEventDispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "frame/ActionManagerExtension.h"

namespace {

using ActionEnums::ActionID;

// A listener that writes "<name>:<operation>" to a shared log.
class Listener : public engine::Component {
public:
    Listener(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void OnFirst(const ActionParam&) { log_->push_back(name_ + ":first"); }
    void OnSecond(const ActionParam&) { log_->push_back(name_ + ":second"); }
    // The fallback is true, so a logged ":false" proves that the posted value itself arrived.
    void OnBool(const ActionParam& param) { log_->push_back(name_ + (UnboxBool(param, true) ? ":true" : ":false")); }
    void OnThrow(const ActionParam&) {
        // Logged before the throw, so the log shows that the listener was reached.
        log_->push_back(name_ + ":throw");
        throw std::runtime_error("listener broke");
    }

private:
    std::string name_;
    // Not owned; it points at the log of the fixture, which has to outlive the calls made to this
    // listener.
    std::vector<std::string>* log_;
};

class ActionEventDispatcherTest : public testing::Test {
protected:
    // The body runs after world_ and backend_ have been constructed, so the objects created here
    // find both in place.
    ActionEventDispatcherTest() {
        bus_ = engine::GameObject::Create("ActionEventDispatcher")->AddComponent<ActionEventDispatcher>();
        a_ = MakeListener("A");
        b_ = MakeListener("B");
    }

    Listener* MakeListener(const std::string& name) {
        // The name serves twice: as prefix in the log and as name of the game object, which the
        // error report for a throwing listener quotes.
        return engine::GameObject::Create(name)->AddComponent<Listener>(name, &log_);
    }
    // A callback that logs `text` and then runs `then`.
    ActionCallback Logging(int tag, std::string text, std::function<void()> then = {}) {
        // The tag tells apart callbacks that share the fixture as receiver, so callbacks meant to
        // differ within a test need different tags.
        return ActionCallback::Tagged(this, tag, [this, text = std::move(text), then = std::move(then)](const ActionParam&) {
            log_.push_back(text);
            // Calling an empty std::function would throw, so a callback without a follow-up has to
            // skip this.
            if (then) then();
        });
    }

    // The backend is built from the world, so the world must be declared first; members are
    // constructed in the order of declaration.
    engine::World world_;
    engine::HeadlessBackend backend_{world_};
    std::vector<std::string> log_;
    ActionEventDispatcher* bus_ = nullptr;
    Listener* a_ = nullptr;
    Listener* b_ = nullptr;
};

TEST_F(ActionEventDispatcherTest, PostRunsEveryListenerInRegistrationOrderBeforeReturning) {
    // B registers before A although A was created first, so the expected order can only come from
    // registration. The third registration is for another event and must stay silent on the first
    // post.
    bus_->RegisterEvent(ActionID::RefreshUICoins, ActionCallback::Bind(b_, &Listener::OnFirst))
        .RegisterEvent(ActionID::RefreshUICoins, ActionCallback::Bind(a_, &Listener::OnFirst))
        .RegisterEvent(ActionID::SetStateInteractGame, ActionCallback::Bind(a_, &Listener::OnBool));

    bus_->PostEvent(ActionID::RefreshUICoins);
    EXPECT_EQ(log_, (std::vector<std::string>{"B:first", "A:first"}));

    log_.clear();
    bus_->PostEvent(ActionID::SetStateInteractGame, false);
    EXPECT_EQ(log_, (std::vector<std::string>{"A:false"}));
}

TEST_F(ActionEventDispatcherTest, PostingAnEmptiedListRunsNothingAndDropsTheKey) {
    bus_->RegisterEvent(ActionID::RefreshUICoins, ActionCallback::Bind(a_, &Listener::OnFirst));
    // The removal passes a newly built callback, which matches the registered one by receiver and
    // operation.
    bus_->RemoveEvent(ActionID::RefreshUICoins, ActionCallback::Bind(a_, &Listener::OnFirst));
    EXPECT_TRUE(bus_->HasEvent(ActionID::RefreshUICoins)) << "a removal keeps the key";

    // The key outlives the removal with an empty list behind it; it is the post that finds the
    // list empty and drops the key.
    bus_->PostEvent(ActionID::RefreshUICoins);

    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(bus_->HasEvent(ActionID::RefreshUICoins));
}

// Neither removing nor posting may insert an empty list while looking up an unknown event. The
// count of 1 comes from MoreCash alone.
TEST_F(ActionEventDispatcherTest, RemovingFromAnUnknownEventCreatesNoKey) {
    bus_->RegisterEvent(ActionID::MoreCash, ActionCallback::Bind(a_, &Listener::OnBool));
    bus_->RemoveEvent(ActionID::RefreshUICoins, ActionCallback::Bind(a_, &Listener::OnFirst));
    bus_->PostEvent(ActionID::RefreshLanguage);

    EXPECT_FALSE(bus_->HasEvent(ActionID::RefreshUICoins));
    EXPECT_EQ(bus_->EventCount(), 1u);
}

TEST_F(ActionEventDispatcherTest, RemoveTakesOutOnlyTheLatestEqualRegistration) {
    const ActionCallback aFirst = ActionCallback::Bind(a_, &Listener::OnFirst);
    bus_->RegisterEvent(ActionID::RefreshUICoins, aFirst)
        .RegisterEvent(ActionID::RefreshUICoins, ActionCallback::Bind(b_, &Listener::OnFirst))
        .RegisterEvent(ActionID::RefreshUICoins, aFirst);

    // The list is A, B, A. Taking out the last match leaves A, B; taking out the first would leave
    // B, A, so the logged order tells which one went.
    bus_->RemoveEvent(ActionID::RefreshUICoins, aFirst).PostEvent(ActionID::RefreshUICoins);

    EXPECT_EQ(log_, (std::vector<std::string>{"A:first", "B:first"}));
}

TEST_F(ActionEventDispatcherTest, CallbacksAreEqualWhenTheyNameTheSameReceiverAndOperation) {
    const ActionCallback registered = ActionCallback::Bind(a_, &Listener::OnFirst);
    struct Case {
        const char* what;
        ActionCallback removal;
        bool removes;
    };
    const Case cases[] = {
        {"fresh callback, same object and operation", ActionCallback::Bind(a_, &Listener::OnFirst), true},
        {"same object, other operation", ActionCallback::Bind(a_, &Listener::OnSecond), false},
        {"other object, same operation", ActionCallback::Bind(b_, &Listener::OnFirst), false},
        {"tagged callback on the same object", ActionCallback::Tagged(a_, 0, [](const ActionParam&) {}), false},
    };
    for (const Case& c : cases) {
        // Each case starts from a cleared bus with exactly one registration, so the count
        // afterwards is 0 or 1 and depends on that case's removal alone.
        bus_->Clear().RegisterEvent(ActionID::UpdateEarningCoins, registered);
        bus_->RemoveEvent(ActionID::UpdateEarningCoins, c.removal);
        EXPECT_EQ(bus_->ListenerCount(ActionID::UpdateEarningCoins), c.removes ? 0u : 1u) << c.what;
    }

    // Two lambdas cannot be compared, so equality rests on receiver and tag: 7 equals 7 whatever
    // the body is, and 8 differs.
    const ActionCallback tagged = ActionCallback::Tagged(a_, 7, [](const ActionParam&) {});
    EXPECT_EQ(tagged, ActionCallback::Tagged(a_, 7, [](const ActionParam&) {}));
    EXPECT_FALSE(tagged == ActionCallback::Tagged(a_, 8, [](const ActionParam&) {}));
}

TEST_F(ActionEventDispatcherTest, RegisteringTwiceRunsTwiceAndOneRemovalLeavesOne) {
    // Registrations are not merged: the same callback registered twice holds two places in the
    // list, and each removal frees one of them.
    const ActionCallback callback = ActionCallback::Bind(a_, &Listener::OnFirst);
    bus_->RegisterEvent(ActionID::RefreshUICoca, callback).RegisterEvent(ActionID::RefreshUICoca, callback);
    bus_->PostEvent(ActionID::RefreshUICoca);
    EXPECT_EQ(log_.size(), 2u);

    log_.clear();
    bus_->RemoveEvent(ActionID::RefreshUICoca, callback).PostEvent(ActionID::RefreshUICoca);
    EXPECT_EQ(log_, (std::vector<std::string>{"A:first"}));
}

TEST_F(ActionEventDispatcherTest, ChangesMadeByAListenerAffectOnlyLaterPosts) {
    const ActionCallback second = Logging(2, "second");
    const ActionCallback late = Logging(3, "late");
    bool changed = false;
    bus_->RegisterEvent(ActionID::RefreshUIDiamonds, Logging(1, "first", [&] {
        // The first callback runs again in the second post; without this guard it would register
        // "late" once more.
        if (changed) return;
        changed = true;
        bus_->RemoveEvent(ActionID::RefreshUIDiamonds, second).RegisterEvent(ActionID::RefreshUIDiamonds, late);
    }));
    bus_->RegisterEvent(ActionID::RefreshUIDiamonds, second);

    // A post runs the list as it was when the post began. The first callback removes "second" and
    // adds "late", yet this post still runs "second" and leaves "late" out; the next post sees the
    // changed list.
    bus_->PostEvent(ActionID::RefreshUIDiamonds);
    EXPECT_EQ(log_, (std::vector<std::string>{"first", "second"}));

    log_.clear();
    bus_->PostEvent(ActionID::RefreshUIDiamonds);
    EXPECT_EQ(log_, (std::vector<std::string>{"first", "late"}));
}

TEST_F(ActionEventDispatcherTest, ClearingDuringAPostFinishesThatPost) {
    // The callback clears the bus while its own list is being run, so the post must not depend on
    // the stored list staying alive. "second" still runs, and no key comes back afterwards.
    bus_->RegisterEvent(ActionID::RefreshLanguage, Logging(1, "first", [&] { bus_->Clear(); }))
        .RegisterEvent(ActionID::RefreshLanguage, Logging(2, "second"));

    bus_->PostEvent(ActionID::RefreshLanguage);

    EXPECT_EQ(log_, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(bus_->EventCount(), 0u);
}

TEST_F(ActionEventDispatcherTest, NestedPostsRunToCompletionBeforeTheOuterListContinues) {
    int depth = 0;
    bus_->RegisterEvent(ActionID::UpdateMissionValue, Logging(1, "outer", [&] {
        bus_->PostEvent(ActionID::RefreshLayoutMission, 16);
        // The same event once more from inside its own post.
        if (depth++ == 0) bus_->PostEvent(ActionID::UpdateMissionValue, 16);
    }));
    bus_->RegisterEvent(ActionID::UpdateMissionValue, Logging(2, "outer-last"));
    bus_->RegisterEvent(ActionID::RefreshLayoutMission,
                        ActionCallback::Tagged(this, 3, [&](const ActionParam& p) { log_.push_back("inner " + std::to_string(UnboxInt(p))); }));

    bus_->PostEvent(ActionID::UpdateMissionValue, 16);

    // The first "outer" and "inner 16" belong to the outer post. The nested post then runs its
    // whole list, "outer", "inner 16", "outer-last", and only after that does the outer post reach
    // its own "outer-last".
    EXPECT_EQ(log_, (std::vector<std::string>{"outer", "inner 16", "outer", "inner 16", "outer-last", "outer-last"}));
}

TEST_F(ActionEventDispatcherTest, AListenerFreedWithoutRemovingItselfIsSkipped) {
    Listener* gone = MakeListener("Gone");
    bus_->RegisterEvent(ActionID::RefreshUICoins, ActionCallback::Bind(gone, &Listener::OnFirst))
        .RegisterEvent(ActionID::RefreshUICoins, ActionCallback::Bind(a_, &Listener::OnFirst));
    engine::GameObject::Destroy(gone->gameObject());
    // Running a frame after Destroy lets the object go away, while its registration stays on the
    // bus. The post must then pass over the missing receiver and carry on with A.
    backend_.RunFrame();

    bus_->PostEvent(ActionID::RefreshUICoins);

    EXPECT_EQ(log_, (std::vector<std::string>{"A:first"}));
}

TEST_F(ActionEventDispatcherTest, ExtensionForwardsToTheDispatcherOfTheScene) {
    // Each helper returns the dispatcher it used, so comparing with bus_ shows that the call
    // reached the one in this scene.
    EXPECT_EQ(ActionManagerExtension::RegisterActionEvent(a_, ActionID::SpeedUp, ActionCallback::Bind(a_, &Listener::OnBool)), bus_);
    EXPECT_EQ(ActionManagerExtension::PostActionEvent(a_, ActionID::SpeedUp, true), bus_);
    EXPECT_EQ(ActionManagerExtension::RemoveActionEvent(a_, ActionID::SpeedUp, ActionCallback::Bind(a_, &Listener::OnBool)), bus_);
    EXPECT_EQ(log_, (std::vector<std::string>{"A:true"}));
    EXPECT_EQ(bus_->ListenerCount(ActionID::SpeedUp), 0u);
}

TEST_F(ActionEventDispatcherTest, ThrowingListenerIsLoggedWithItsReceiverAndTheRestStillRun) {
    // The list mixes a standard exception, whose text ends up in the log, with a thrown int, which
    // has no text. Both must be caught per listener, or those behind them would not run.
    bus_->RegisterEvent(ActionID::RefreshUICoins, ActionCallback::Bind(a_, &Listener::OnThrow))
        .RegisterEvent(ActionID::RefreshUICoins, ActionCallback::Bind(b_, &Listener::OnFirst))
        .RegisterEvent(ActionID::RefreshUICoins, Logging(1, "tagged", [this] { throw 7; }))
        .RegisterEvent(ActionID::RefreshUICoins, ActionCallback::Bind(a_, &Listener::OnSecond));
    engine::LogCapture capture;
    bus_->PostEvent(ActionID::RefreshUICoins);
    // The second post shows that a listener stays registered after it has thrown.
    bus_->PostEvent(ActionID::RefreshUICoins);

    EXPECT_EQ(log_, (std::vector<std::string>{"A:throw", "B:first", "tagged", "A:second",
                                              "A:throw", "B:first", "tagged", "A:second"}));
    EXPECT_EQ(capture.Count("listener of 'refresh_ui_coins' of 'A' (", spdlog::level::err), 2u);
    EXPECT_EQ(capture.Count("listener broke", spdlog::level::err), 2u);
    // The tagged callback's receiver is the fixture, which is no engine object, so the report has
    // no name to give. Each count is 2 because there were two posts.
    EXPECT_EQ(capture.Count("listener of 'refresh_ui_coins' of (none) threw", spdlog::level::err), 2u)
        << "a listener that names no engine object is still reported";
}

TEST(ActionManagerExtensionTest, WithoutADispatcherEveryCallIsSilentlyIgnored) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    bool ran = false;
    // The receiver may be null here, as the callback needs nothing but the captured flag.
    const ActionCallback callback = ActionCallback::Tagged(nullptr, 1, [&](const ActionParam&) { ran = true; });

    // With no dispatcher in the world each helper returns null and does nothing else, so callers
    // can post without checking first.
    EXPECT_EQ(ActionManagerExtension::RegisterActionEvent(nullptr, ActionID::RefreshUICoins, callback), nullptr);
    EXPECT_EQ(ActionManagerExtension::PostActionEvent(nullptr, ActionID::RefreshUICoins), nullptr);
    EXPECT_EQ(ActionManagerExtension::RemoveActionEvent(nullptr, ActionID::RefreshUICoins, callback), nullptr);

    // A dispatcher that appears later starts empty: nothing was kept for it.
    auto* bus = engine::GameObject::Create("ActionEventDispatcher")->AddComponent<ActionEventDispatcher>();
    // The same call now finds the new dispatcher. The callback passed in earlier was not stored
    // for it, so nothing runs.
    EXPECT_EQ(ActionManagerExtension::PostActionEvent(nullptr, ActionID::RefreshUICoins), bus);
    EXPECT_EQ(bus->EventCount(), 0u);
    EXPECT_FALSE(ran);
}

// Unboxing matches the exact type and never converts: an int 1 does not read as true, nor true as
// 1. Without a fallback argument, an empty parameter gives false or "".
TEST(ActionParamTest, UnboxingAnotherTypeGivesTheFallback) {
    EXPECT_TRUE(UnboxBool(true));
    EXPECT_FALSE(UnboxBool(ActionParam{}));
    EXPECT_TRUE(UnboxBool(ActionParam{1}, true)) << "an int is not a bool";
    EXPECT_EQ(UnboxInt(42), 42);
    EXPECT_EQ(UnboxInt(true, -1), -1) << "a bool is not an int";
    EXPECT_EQ(UnboxString(std::string("multi_reward_coins")), "multi_reward_coins");
    EXPECT_EQ(UnboxString(ActionParam{}), "");
}

TEST(ActionEnumsTest, KeysAreDistinctAndKeepTheirHistoricSpelling) {
    EXPECT_EQ(ActionEnums::GetActionString(ActionID::None), "None");
    // Key strings do not follow from the enum names: this one has a capital in the middle and the
    // next ends in "cat". They have to be looked up, not built from the name.
    EXPECT_EQ(ActionEnums::GetActionString(ActionID::SetStateInteractGame), "set_state_interact_Game");
    EXPECT_EQ(ActionEnums::GetActionString(ActionID::RefreshUpgradeItems), "refresh_upgrade_cat");
    EXPECT_EQ(ActionEnums::GetActionString(ActionID::MoreCash), "more_cash");
    // Ids without a key string, negative ones included, give "" rather than reading outside the
    // table.
    EXPECT_EQ(ActionEnums::GetActionString(static_cast<ActionID>(20)), "");
    EXPECT_EQ(ActionEnums::GetActionString(static_cast<ActionID>(-1)), "");

    // Starting j at i + 1 compares each pair once and never an entry with itself; three entries
    // would give 0-1, 0-2 and 1-2.
    for (std::size_t i = 0; i < ActionEnums::ActionString.size(); ++i)
        for (std::size_t j = i + 1; j < ActionEnums::ActionString.size(); ++j)
            EXPECT_NE(ActionEnums::ActionString[i], ActionEnums::ActionString[j]) << i << " and " << j;
}

}  // namespace
