// The wire forms the service shares with the game's client: signed text, the two
// carried forms, float text and the refusals of the readers.
#include <gtest/gtest.h>

#include "engine/crypto/Crypto.h"
#include "tools/account_service/Page.h"
#include "tools/account_service/Protocol.h"

namespace {

using account::Code;
using account::Pairs;

// The signed text is the pairs sorted by name and joined as name=value with "&", followed directly
// by the timestamp's value and the secret. The pairs are given out of order here so that a missing
// sort shows.
TEST(AccountProtocolTest, LoginIsSignedOverSortedPairsThenTimestampAndSecret) {
    Pairs login{{"timestamp", "1700000000"}, {"appKey", "20240314092653"}, {"version", "0.1.0"}, {"userId", "u1"}};
    // No separator stands before the two trailing parts, so version "0.1.0" and timestamp
    // "1700000000" run together as "0.1.01700000000".
    const std::string text = "appKey=20240314092653&timestamp=1700000000&userId=u1&version=0.1.01700000000k3Ys3cr3tQ7x";
    EXPECT_EQ(account::SignedText(login, "k3Ys3cr3tQ7x"), text);
    EXPECT_EQ(account::Sign(login, "k3Ys3cr3tQ7x"), engine::Crypto::Sha1Hex(text));

    // The sign pair itself is never signed.
    Pairs withSign = login;
    // Any 40 digits would do: if they entered the text, the hash would differ from that of the
    // login without them.
    withSign.push_back({"sign", "0000000000000000000000000000000000000000"});
    EXPECT_EQ(account::Sign(withSign, "k3Ys3cr3tQ7x"), account::Sign(login, "k3Ys3cr3tQ7x"));
}

TEST(AccountProtocolTest, ChangeIsSignedInTheClientsNameOrder) {
    // The third member of a pair marks its value as a number. It changes how the JSON body writes
    // the value, not how it is signed.
    Pairs change{{"timestamp", "5"}, {"appKey", "k"}, {"version", "1"}, {"userId", "u"},
                 {"dataKey", "racerDiamond"}, {"value", "50", true}, {"source", "CarDiaTask"}, {"type", "decrease"}};
    // The tail "version=15s" is version "1", then timestamp "5", then the secret "s".
    EXPECT_EQ(account::SignedText(change, "s"),
              "appKey=k&dataKey=racerDiamond&source=CarDiaTask&timestamp=5&type=decrease&userId=u&value=50&version=15s");
    // The body keeps the order in which the pairs were added, unlike the signed text, and writes
    // 50 without quotes because of its number mark.
    EXPECT_EQ(account::JsonBody(change),
              R"({"timestamp":"5","appKey":"k","version":"1","userId":"u","dataKey":"racerDiamond","value":50,)"
              R"("source":"CarDiaTask","type":"decrease"})");
}

TEST(AccountProtocolTest, FloatTextIsTheGeneralFormOfASingle) {
    struct Case {
        double value;
        const char* text;
    };
    // The values pin seven significant digits: six would turn 1234567 into an exponent form, while
    // nine would show 51.2 as the single nearest to it, 51.2000008. A third is cut to 0.3333333.
    for (const Case& c : {Case{100, "100"}, Case{1.2, "1.2"}, Case{0, "0"}, Case{0.5, "0.5"},
                          Case{1234567, "1234567"}, Case{51.2, "51.2"}, Case{1.0 / 3, "0.3333333"}})
        EXPECT_EQ(account::FloatText(c.value), c.text) << c.value;
}

TEST(AccountProtocolTest, JsonReaderKeepsOrderAndNumberTextAndRefusesTheRest) {
    // A number keeps its own spelling, so 1.20 does not become 1.2 and a signature over the text
    // still matches. A boolean arrives as plain text without the number mark.
    auto ok = account::ParseJsonPairs(R"({"b":"x","a":1.20,"c":true,"d":-3})");
    ASSERT_FALSE(ok.error);
    EXPECT_EQ(ok.pairs, (Pairs{{"b", "x"}, {"a", "1.20", true}, {"c", "true"}, {"d", "-3", true}}));

    struct Case {
        const char* body;
        Code code;
    };
    // Nested values, a top level that is no object, cut-off input and trailing text are all
    // Malformed; null has a code of its own, BadValue.
    for (const Case& c : {Case{R"({"a":"1","a":"2"})", Code::RepeatedPair}, Case{R"({"a":{"b":1}})", Code::Malformed},
                          Case{R"({"a":[1]})", Code::Malformed}, Case{"[1]", Code::Malformed},
                          Case{R"({"a":null})", Code::BadValue}, Case{R"({"a":"1")", Code::Malformed},
                          Case{R"({"a":"1"} x)", Code::Malformed}, Case{"", Code::Malformed},
                          Case{R"("text")", Code::Malformed}, Case{"{'a':1}", Code::Malformed}}) {
        auto parsed = account::ParseJsonPairs(c.body);
        // This has to be fatal, as the next line reads through the optional error.
        ASSERT_TRUE(parsed.error) << c.body;
        EXPECT_EQ(parsed.error->code, c.code) << c.body;
        EXPECT_TRUE(parsed.pairs.empty()) << c.body;
    }
}

TEST(AccountProtocolTest, QueryReaderDecodesEscapesAndRefusesTheRest) {
    // An empty value after "=" is accepted, whereas a name without "=" is refused below.
    auto ok = account::ParseQueryPairs("a=1&b=x%20y&c=");
    ASSERT_FALSE(ok.error);
    EXPECT_EQ(ok.pairs, (Pairs{{"a", "1"}, {"b", "x y"}, {"c", ""}}));
    // The second argument decides whether "+" reads as a space or stands for itself.
    EXPECT_EQ(account::ParseQueryPairs("a=x+y", true).pairs, (Pairs{{"a", "x y"}}));
    EXPECT_EQ(account::ParseQueryPairs("a=x+y", false).pairs, (Pairs{{"a", "x+y"}}));

    struct Case {
        const char* query;
        Code code;
    };
    // "%zz" has no hexadecimal digits and "%4" is cut short. A doubled or trailing "&" leaves an
    // empty pair, which is refused, not skipped.
    for (const Case& c : {Case{"a=1&a=2", Code::RepeatedPair}, Case{"a", Code::Malformed}, Case{"=1", Code::Malformed},
                          Case{"a=%zz", Code::Malformed}, Case{"a=%4", Code::Malformed},
                          Case{"a=1&&b=2", Code::Malformed}, Case{"a=1&", Code::Malformed}}) {
        auto parsed = account::ParseQueryPairs(c.query);
        ASSERT_TRUE(parsed.error) << c.query;
        EXPECT_EQ(parsed.error->code, c.code) << c.query;
    }
}

TEST(AccountProtocolTest, PayoutAccountIsAPlainEmailAddress) {
    struct Case {
        const char* text;
        bool ok;
    };
    // An accepted address has one "@", text before it, and a domain with a dot that has text on
    // both sides. Quotes, semicolons and spaces are refused.
    for (const Case& c : {Case{"player@mail.example", true}, Case{"first.last+cash@a-b.co", true},
                          Case{"player@localhost", false}, Case{"@mail.example", false}, Case{"a@b@c.d", false},
                          Case{"a'--@x.com", false}, Case{"a@x.com;DROP", false}, Case{"a b@x.com", false},
                          Case{"a@.com", false}, Case{"a@x.", false}})
        EXPECT_EQ(account::IsPayoutAccount(c.text), c.ok) << c.text;
}

TEST(AccountProtocolTest, PagesEscapeWhatTheyShow) {
    account::PageView view;
    view.session = "s";
    view.dataKey = "racerDiamond";
    view.balance = "<b>";
    view.inviteCode = "1234";
    view.downloadLink = "https://x.test/a?b=1&c=\"2\"";
    std::string html = account::AccountPage(view);
    // The search covers the whole page, so the page's own markup must not use a bare b tag either,
    // or this check fails.
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    // Two escapes are stacked: the link is percent-encoded as a query value, then the whole
    // address is escaped for HTML. So the "&" inside the link becomes "%26", while the one before
    // "link=" becomes "&amp;".
    EXPECT_NE(html.find("href=\"qz://sendLink?code=1234&amp;link=https%3A%2F%2Fx.test%2Fa%3Fb%3D1%26c%3D%222%22\""),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("href=\"qz://closeWindow\""), std::string::npos);
}

}  // namespace
