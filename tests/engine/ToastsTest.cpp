// The toast services hand every toast to an on-screen drawer, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/Toasts.h"

namespace {

using engine::DesktopToasts;
using engine::RecordingToasts;
using engine::Toast;

// Drains the queue: it takes until TakeNext returns false, so afterwards nothing is pending.
std::vector<std::string> TakeAll(engine::IToasts& toasts) {
    std::vector<std::string> texts;
    Toast toast;
    while (toasts.TakeNext(toast)) texts.push_back(toast.text);
    return texts;
}

TEST(ToastsTest, DesktopToastsQueueForTheDrawerOnceEachInOrder) {
    DesktopToasts toasts;
    Toast toast;
    // An empty queue answers false at once instead of waiting.
    EXPECT_FALSE(toasts.TakeNext(toast));

    toasts.Show("no parking", 0);
    toasts.Show("not enough cash", 1);
    ASSERT_TRUE(toasts.TakeNext(toast));
    EXPECT_EQ(toast.text, "no parking");
    EXPECT_EQ(toast.length, 0);
    // Added while one toast is still pending, to show that a late arrival goes behind it and that
    // the toast already taken does not come back.
    toasts.Show("no video", 0);
    EXPECT_EQ(TakeAll(toasts), (std::vector<std::string>{"not enough cash", "no video"}));
    EXPECT_FALSE(toasts.TakeNext(toast));
    // Taking does not shorten the record of the latest toasts.
    EXPECT_EQ(toasts.Recent().size(), 3u);
}

TEST(ToastsTest, DesktopToastsKeepOnlyTheNewestWhileNoDrawerTakesThem) {
    DesktopToasts toasts;
    // Twelve toasts go in and "toast 4" comes out first, so 0 to 3 were dropped and the eight
    // newest, 4 to 11, remain.
    for (int i = 0; i < 12; ++i) toasts.Show("toast " + std::to_string(i), 0);
    EXPECT_EQ(toasts.PendingCount(), DesktopToasts::kKept);
    const std::vector<std::string> taken = TakeAll(toasts);
    ASSERT_EQ(taken.size(), DesktopToasts::kKept);
    EXPECT_EQ(taken.front(), "toast 4");
    EXPECT_EQ(taken.back(), "toast 11");
}

TEST(ToastsTest, RecordingToastsKeepTheirRecordAndHandEachOverOnce) {
    RecordingToasts toasts;
    toasts.Show("a", 0);
    toasts.Show("b", 1);
    EXPECT_EQ(TakeAll(toasts), (std::vector<std::string>{"a", "b"}));
    // The second drain returns only "c", although the record keeps all three: handing over and
    // recording are tracked separately.
    toasts.Show("c", 0);
    EXPECT_EQ(TakeAll(toasts), std::vector<std::string>{"c"});
    EXPECT_EQ(toasts.shown.size(), 3u);
}

}  // namespace
