/*
 * Follows a permission request from SDCardHelper to the callback that ends it. The request goes
 * out under a new code, the answer returns as a "code|result" string, and PermissionsHelper raises
 * the matching event, whose handler compares the code before running the caller's callback. Some
 * tests pass answer strings in directly, while others let the scripted service answer when the
 * services are polled. The helpers are shared instances, so process state is reset around each
 * test and the codes start at 1 again.
 */
#include "state/PermissionsHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "state/NativeHelper.h"
#include "state/SDCardHelper.h"

namespace {

using engine::Services;
using TolvHelper::NativeHelper;
using TolvHelper::PermissionsHelper;
using TolvHelper::SDCardHelper;

class PermissionsHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        scripted_ = Services::Install(std::make_unique<engine::ScriptedPermissions>("fail,disabling,success"));
        // Fetched after the reset so the pointer refers to the instance this test will use. If it
        // is null, the fatal check below makes GoogleTest skip the test body.
        helper_ = PermissionsHelper::Instance();
        ASSERT_NE(helper_, nullptr);
    }
    void TearDown() override { ResetProcessState(); }

    // Records which events were raised with which code.
    void RecordEvents() {
        // The handlers outlive this function, so they copy a pointer to the fixture's list; a
        // reference to the local variable would dangle.
        std::vector<std::string>* raised = &raised_;
        helper_->onSuccess.Add([raised](int code) { raised->push_back("success " + std::to_string(code)); });
        helper_->onFail.Add([raised](int code) { raised->push_back("fail " + std::to_string(code)); });
        helper_->onDisabling.Add(
            [raised](int code) { raised->push_back("disabling " + std::to_string(code)); });
    }

    engine::World world_;
    engine::ScriptedPermissions* scripted_ = nullptr;
    PermissionsHelper* helper_ = nullptr;
    std::vector<std::string> raised_;
};

TEST_F(PermissionsHelperTest, AnswersRaiseTheirEventOrAreIgnored) {
    RecordEvents();
    // An empty expectation means no event. The code must be a positive number that fits an int,
    // with spaces around it or a leading plus accepted, so " 6 |success" gives 6 while 99999999999
    // is dropped. The result must match exactly, including case, and there must be exactly two
    // parts.
    const std::pair<std::string, std::string> cases[] = {
        {"3|success", "success 3"},
        {"4|fail", "fail 4"},
        {"5|disabling", "disabling 5"},
        {" 6 |success", "success 6"},
        {"+7|fail", "fail 7"},
        {"0|success", ""},
        {"-1|fail", ""},
        {"x|success", ""},
        {"99999999999|success", ""},
        {"3|Success", ""},
        {"3|granted", ""},
        {"3|success|x", ""},
        {"3", ""},
        {"", ""},
    };
    for (const auto& [answer, expected] : cases) {
        raised_.clear();
        helper_->onRequestPermissionsResult(answer);
        // Comparing the whole list also catches an event raised twice or a second event of another
        // kind.
        EXPECT_EQ(raised_, expected.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{expected})
            << answer;
    }
}

TEST_F(PermissionsHelperTest, RequestCodesCountUp) {
    EXPECT_EQ(helper_->getRequestCode(), 1);
    EXPECT_EQ(helper_->getRequestCode(), 2);
    // The field holds the last code handed out, not the next one.
    EXPECT_EQ(helper_->requestCode, 2);
}

TEST_F(PermissionsHelperTest, GetPermissionsRunsOneCallbackPerMatchingAnswer) {
    SDCardHelper* card = SDCardHelper::Instance();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->permissions[0], "android.permission.WRITE_EXTERNAL_STORAGE");
    EXPECT_EQ(card->permissions[1], "android.permission.READ_EXTERNAL_STORAGE");
    std::vector<std::string> calls;
    // Each call subscribes a new set of callbacks, as a caller that retries would.
    auto ask = [&] {
        card->getPermissions([&] { calls.push_back("success"); }, [&] { calls.push_back("fail"); },
                             [&] { calls.push_back("disabling"); });
    };

    for (const char* expected : {"fail", "disabling", "success"}) {
        ask();
        // Asking does not answer at once: even in the "success" round permission is still missing
        // here, and is granted only by the poll below.
        EXPECT_FALSE(card->hasPermissions());
        Services::PollAll();
        EXPECT_EQ(calls.back(), expected);
        // Handlers must go after any answer, not just their own kind, or every retry would leave
        // more of them behind.
        EXPECT_EQ(helper_->onSuccess.Count(), 0u) << "handlers stayed subscribed";
        EXPECT_EQ(helper_->onFail.Count(), 0u);
        EXPECT_EQ(helper_->onDisabling.Count(), 0u);
    }
    // Three rounds and three calls show that no round ran a second callback.
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_TRUE(card->hasPermissions());
    EXPECT_EQ(scripted_->RequestedCodes(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(scripted_->RequestedNames().back(),
              (std::vector<std::string>{card->permissions[0], card->permissions[1]}));
}

TEST_F(PermissionsHelperTest, AnswerWithAnotherCodeIsIgnoredAndHandlersStay) {
    SDCardHelper* card = SDCardHelper::Instance();
    int successes = 0;
    // This test never polls, so the scripted answer stays out and the strings below are the only
    // answers to arrive.
    card->getPermissions([&] { ++successes; }, nullptr, nullptr);
    ASSERT_EQ(card->requestCode, 1);

    // The success event is raised, but code 2 is not the pending code 1, so the handler does
    // nothing and keeps waiting.
    helper_->onRequestPermissionsResult("2|success");
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(helper_->onSuccess.Count(), 1u);

    // A missing callback is skipped, and the answer still ends the request.
    helper_->onRequestPermissionsResult("1|fail");
    EXPECT_EQ(helper_->onSuccess.Count(), 0u);
    // The request has already ended, so a late success with the right code finds no handler and
    // the count stays at 0.
    helper_->onRequestPermissionsResult("1|success");
    EXPECT_EQ(successes, 0);
}

TEST_F(PermissionsHelperTest, SettingsPageAndToastsReachTheServices) {
    // The shared setup installs no toast recorder, so this test adds its own before showing
    // anything.
    auto toasts = std::make_unique<engine::RecordingToasts>();
    engine::RecordingToasts* recorded = toasts.get();
    Services::Install(std::move(toasts));

    SDCardHelper::Instance()->gotoPermission();
    NativeHelper::Instance()->showToast("Need to allow storage permissions to store game data.",
                                        NativeHelper::SHOT);
    NativeHelper::Instance()->showToast("long one", NativeHelper::LONG);

    EXPECT_EQ(scripted_->SettingsOpened(), 1);
    // Stops the test if a toast is missing, since the lines below index into the list.
    ASSERT_EQ(recorded->shown.size(), 2u);
    EXPECT_EQ(recorded->shown[0].text, "Need to allow storage permissions to store game data.");
    EXPECT_EQ(recorded->shown[0].length, 0);
    EXPECT_EQ(recorded->shown[1].length, 1);
}

}  // namespace
