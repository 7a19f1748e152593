// The account service over loopback HTTP, as the game's client and the pages use it.
#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <thread>

#include "tests/tools/ServiceFixture.h"

namespace account_test {
namespace {

using account::Table;

// Sends signed HTTP requests to an account service running in the test process, then checks both
// the answer and the stored records. The fixture builds and signs the pairs. The change, query and
// login paths answer with a JSON envelope, the page, exchange and invite paths with HTML. After
// the answer, the tests read the tables directly through service->Records(). The clock in now is
// shared by the signing and the service, so moving it forward ages signed requests and open page
// sessions.
constexpr const char* kChange = "/api/extApi/sign/user/data/change";
constexpr const char* kQuery = "/api/extApi/sign/user/data/query";
constexpr const char* kLogin = "/api/extApi/sign/user/login";
constexpr const char* kPage = "/api/extApi/sign/user/sso/h5Page";
constexpr const char* kExchange = "/api/extApi/sign/user/sso/exchange";
constexpr const char* kInvite = "/api/extApi/sign/user/sso/invite";

// An envelope without a code gives -1, which cannot be mistaken for 0, the code of success.
int CodeOf(const json& envelope) { return envelope.value("code", -1); }
// The search text data-code=" is 11 characters long, so at + 11 is the first digit, and stoi stops
// at the closing quote. A page without the attribute gives -1, again distinct from success.
int CodeOfPage(const std::string& html) {
    auto at = html.find("data-code=\"");
    return at == std::string::npos ? -1 : std::stoi(html.substr(at + 11));
}

// Row counts taken before and after a request show whether it added or removed rows. An amount
// changed inside an existing row leaves the counts equal, so tests that care about amounts compare
// the balance as well.
struct Counts {
    std::int64_t users, balances, ledger, payouts;
    bool operator==(const Counts&) const = default;
};

class AccountServiceTest : public ServiceTest {
protected:
    // The four counts are read one after another, not as one snapshot, so call this only while no
    // request is in flight.
    Counts Stored() {
        auto& r = service->Records();
        return {r.Count(Table::Users), r.Count(Table::Balances), r.Count(Table::Ledger), r.Count(Table::Payouts)};
    }
    // Sent after bad input to show that the service survived it. The result is false when no
    // answer came at all, and testing it first keeps the status from being read through an empty
    // result.
    bool StillAnswers() {
        auto res = Get("/api/extApi/time", Request({}));
        return res && res->status == 200;
    }
    // An empty dataKey leaves the pair out of the signed query altogether, which asks for the page
    // without a balance. A gtest ASSERT cannot be used in a function that returns a value, so a
    // failed request is recorded and an empty page returned.
    std::string OpenPage(const std::string& userId, const std::string& dataKey) {
        Pairs own;
        if (!dataKey.empty()) own.push_back({"dataKey", dataKey});
        auto res = Get(kPage, Request(own, userId));
        EXPECT_TRUE(res && res->status == 200);
        return res ? res->body : "";
    }
    httplib::Result Form(const char* path, const std::string& body) {
        return client->Post(path, body, "application/x-www-form-urlencoded");
    }
};

TEST_F(AccountServiceTest, TimeSyncAnswersTheServerClockEvenToAFarOffDevice) {
    now = 1'800'000'123;
    // The request is stamped 31,536,000 seconds behind the server. The change path refuses a stamp
    // only 301 seconds off, but this path has to accept it, since a device with a wrong clock
    // comes here to learn the right time.
    json body = Envelope(Get("/api/extApi/time", Request({}, std::nullopt, -86'400 * 365)));
    EXPECT_EQ(CodeOf(body), 0);
    EXPECT_EQ(body["data"]["timestamp"], "1800000123");
}

TEST_F(AccountServiceTest, RegisterOnceThenLogInWithTheFlags) {
    std::string first = RegisterUser();
    std::string second = RegisterUser();
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);

    // A device that sends its id back is given the same account, not a new one.
    json again = Envelope(Post("/api/extApi/sign/register", Request({}, first)));
    EXPECT_EQ(again["data"]["userId"], first);
    // Three register calls were made, but the one that carried an existing id added no row.
    EXPECT_EQ(service->Records().Count(Table::Users), 2);

    json login = Envelope(Post(kLogin, Request({}, first)));
    EXPECT_EQ(CodeOf(login), 0);
    // Comparing the whole object also fails when the answer gains or loses a field, not only when
    // a flag differs.
    EXPECT_EQ(login["data"], (json{{"inBlackList", false}, {"hasFilledInviteCode", false}}));

    // Only the first account is blocked, so the two logins below show that the flag belongs to one
    // account.
    ASSERT_TRUE(service->Records().SetBlocked(first, true));
    EXPECT_EQ(Envelope(Post(kLogin, Request({}, first)))["data"]["inBlackList"], true);
    EXPECT_EQ(Envelope(Post(kLogin, Request({}, second)))["data"]["inBlackList"], false);

    // This request is correctly signed, so the 404 comes from the id and not from the signature
    // check.
    auto unknown = Post(kLogin, Request({}, "nobody"));
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(CodeOf(Envelope(unknown)), static_cast<int>(account::Code::UnknownUser));
    // A login without an id (the register failed) is refused, not answered with flags.
    EXPECT_EQ(CodeOf(Envelope(Post(kLogin, Request({})))), static_cast<int>(account::Code::MissingPair));
}

TEST_F(AccountServiceTest, BalanceChangesRoundTripAndEveryOneIsInTheLedger) {
    std::string user = RegisterUser();
    struct Step {
        const char* type;
        const char* value;
        const char* source;
        int code;
        const char* balance;  // after the step, as the answer writes it
    };
    // The balance runs 50, 51.2, 1.2, 1.2. A decrease of zero is accepted, then taking 5 from 1.2
    // is refused with 3003 and an increase of 1e12 with 1004. Keep the accepted steps first: the
    // ledger check below pairs ledger entry i with steps[i], so a refused step among them would
    // shift the comparison.
    const Step steps[] = {
        {"increase", "50", "CarDiaTask", 0, "50"},     {"increase", "1.2", "CarDiaRoleUp7", 0, "51.2"},
        {"decrease", "50", "CarDiaCarUp3", 0, "1.2"},  {"decrease", "0", "CarDiaTask", 0, "1.2"},
        {"decrease", "5", "CarDiaTask", 3003, nullptr}, {"increase", "1e12", "CarDiaTask", 1004, nullptr},
    };
    for (const Step& s : steps) {
        json body = Envelope(Change(user, "racerDiamond", s.type, s.value, s.source));
        EXPECT_EQ(CodeOf(body), s.code) << s.type << " " << s.value;
        // Refused steps carry a null balance, which must not be compared as a string.
        if (s.balance) {
            EXPECT_EQ(body["data"]["data"], s.balance) << s.type << " " << s.value;
        }
    }
    auto query = Get(kQuery, Request({{"dataKey", "racerDiamond"}}, user));
    ASSERT_TRUE(query);
    // The raw text is searched because the form matters here: the query writes the value as a bare
    // number, while the change answer above holds the balance as a string.
    EXPECT_NE(query->body.find("\"value\":1.2"), std::string::npos) << query->body;
    // A currency the account has never changed reads as zero with a normal answer, not as an
    // error.
    EXPECT_EQ(Envelope(Get(kQuery, Request({{"dataKey", "racerDollar"}}, user)))["data"]["value"], 0);

    auto ledger = service->Records().Ledger(user);
    ASSERT_EQ(ledger.size(), 4u);  // the refused steps left nothing
    // Stored amounts are whole millionths, so 50 becomes 50'000'000 and 1.2 becomes 1'200'000, and
    // sums stay exact. The last entry is the decrease of zero, which is recorded like the others.
    const std::int64_t deltas[] = {50'000'000, 1'200'000, -50'000'000, 0};
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < ledger.size(); ++i) {
        EXPECT_EQ(ledger[i].delta, deltas[i]);
        EXPECT_EQ(ledger[i].source, steps[i].source);
        sum += ledger[i].delta;
        // Each entry also keeps the balance after it, so the running sum must match at every row:
        // 50'000'000, 51'200'000, 1'200'000 and 1'200'000 again.
        EXPECT_EQ(ledger[i].balance, sum);
    }
    // The balance row and the ledger must agree; a change written to only one of them fails here.
    EXPECT_EQ(service->Records().Balance(user, "racerDiamond"), sum);
}

TEST_F(AccountServiceTest, ForgedOrReplayedRequestsAreRefusedWithAClearEnvelope) {
    std::string user = RegisterUser();
    using Edit = std::function<Pairs(Pairs)>;
    // Replaces the signature after an edit. The sign pair must be last, because pop_back removes
    // it and the new signature is computed over the pairs that remain.
    auto resign = [](Pairs p, const char* secret) {
        p.pop_back();
        p.push_back({"sign", account::Sign(p, secret)});
        return p;
    };
    struct Case {
        const char* name;
        std::int64_t clockOffset;
        Edit edit;
        int status;
        account::Code code;
    };
    // Each case spoils one thing and leaves the rest valid, so the expected code names the check
    // that refused it. The last three mark the edge of the time window: 300 seconds off is
    // accepted, 301 is refused in both directions.
    const Case cases[] = {
        {"signed with another secret", 0, [&](Pairs p) { return resign(p, "wrongSecret1"); }, 401,
         account::Code::BadSignature},
        {"value changed after signing", 0,
         [](Pairs p) {
             // The old signature is kept on purpose. It was made over a value of 50, so it no
             // longer fits the 5000 that is sent.
             for (auto& pair : p)
                 if (pair.name == "value") pair.value = "5000";
             return p;
         },
         401, account::Code::BadSignature},
        {"another application key", 0,
         [&](Pairs p) {
             // Index 1 is the appKey, which relies on the order in which Request builds its pairs.
             // Signing again makes the signature fit the edited pairs, so what is refused is the
             // unknown key.
             p[1].value = "99999999999999";
             return resign(p, kSecret);
         },
         401, account::Code::UnknownApp},
        {"301 s old", -301, [](Pairs p) { return p; }, 401, account::Code::StaleTimestamp},
        {"301 s ahead", 301, [](Pairs p) { return p; }, 401, account::Code::StaleTimestamp},
        {"300 s old", -300, [](Pairs p) { return p; }, 200, account::Code::Ok},
    };
    for (const Case& c : cases) {
        // Counted anew for each case, because the accepted case adds rows.
        Counts before = Stored();
        Pairs pairs = c.edit(Request({{"dataKey", "racerDiamond"}, {"value", "50", true}, {"source", "CarDiaTask"},
                                      {"type", "increase"}},
                                     user, c.clockOffset));
        auto res = Post(kChange, pairs);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name;
        json body = Envelope(res);
        EXPECT_EQ(CodeOf(body), static_cast<int>(c.code)) << c.name;
        EXPECT_FALSE(body["msg"].get<std::string>().empty()) << c.name;
        if (c.code != account::Code::Ok) {
            EXPECT_EQ(Stored(), before) << c.name;
        }
    }
    // A signed query replayed after the window is refused as well.
    Pairs query = Request({{"dataKey", "racerDiamond"}}, user);
    // The query was signed before the clock moved, so it is now 600 seconds old, twice the
    // accepted 300.
    now += 600;
    EXPECT_EQ(CodeOf(Envelope(Get(kQuery, query))), static_cast<int>(account::Code::StaleTimestamp));
}

TEST_F(AccountServiceTest, BadInputIsAnsweredWithAnEnvelopeAndStoresNothing) {
    std::string user = RegisterUser();
    // The account starts with 10, so a refused change that still altered the amount would show in
    // the balance check at the end, even with all row counts equal.
    ASSERT_EQ(CodeOf(Envelope(Change(user, "racerDiamond", "increase", "10"))), 0);
    // Signs whatever pairs it is given, faulty ones included, so that the signature fits and the
    // refusal comes from the content.
    auto signedChange = [&](Pairs own) { return account::JsonBody(Request(own, user)); };
    // The third member marks a value that is written without quotes in the JSON body. The same
    // pair without it becomes a quoted value, which the service refuses.
    const Pairs full{{"dataKey", "racerDiamond"}, {"value", "5", true}, {"source", "CarDiaTask"}, {"type", "increase"}};
    auto without = [&](const char* name) {
        Pairs p;
        for (const auto& pair : full)
            if (pair.name != name) p.push_back(pair);
        return signedChange(p);
    };
    std::string repeated = signedChange(full);
    // Puts a second value just before the closing brace, after signing. Both hold the same 5, so
    // the repetition alone has to cause the refusal.
    repeated.insert(repeated.size() - 1, R"(,"value":5)");
    std::string quotedValue = signedChange({{"dataKey", "racerDiamond"}, {"value", "5"}, {"source", "x"}, {"type", "increase"}});

    struct Case {
        const char* name;
        const char* method;
        std::string target;
        std::string body;
        int status;
        account::Code code;
    };
    // The cases go from bodies that cannot be parsed, through missing, repeated and unacceptable
    // pairs, to oversized bodies and unknown paths. Parse failures and bad pairs give 400, a body
    // of 1,048,576 bytes gives 413 and an unknown path 404, each still with an envelope and its
    // own code.
    const Case cases[] = {
        {"cut JSON", "POST", kChange, R"({"timestamp":"1700000000","appKey")", 400, account::Code::Malformed},
        {"not JSON", "POST", kChange, "timestamp=1&appKey=2", 400, account::Code::Malformed},
        {"an array", "POST", kChange, "[]", 400, account::Code::Malformed},
        {"a nested object", "POST", kChange, R"({"timestamp":{"a":1}})", 400, account::Code::Malformed},
        {"an empty body", "POST", kChange, "", 400, account::Code::Malformed},
        {"no dataKey", "POST", kChange, without("dataKey"), 400, account::Code::MissingPair},
        {"no value", "POST", kChange, without("value"), 400, account::Code::MissingPair},
        {"no type", "POST", kChange, without("type"), 400, account::Code::MissingPair},
        {"no sign", "POST", kChange, R"({"timestamp":"1700000000","appKey":"20240314092653","version":"0.1.0"})", 400,
         account::Code::MissingPair},
        {"a repeated value", "POST", kChange, repeated, 400, account::Code::RepeatedPair},
        {"a quoted value", "POST", kChange, quotedValue, 400, account::Code::BadValue},
        {"a negative value", "POST", kChange,
         signedChange({{"dataKey", "racerDiamond"}, {"value", "-5", true}, {"source", "x"}, {"type", "increase"}}), 400,
         account::Code::BadValue},
        {"an unknown type", "POST", kChange,
         signedChange({{"dataKey", "racerDiamond"}, {"value", "5", true}, {"source", "x"}, {"type", "set"}}), 400,
         account::Code::BadValue},
        {"a repeated query pair", "GET",
         std::string(kQuery) + "?" + account::QueryString(Request({{"dataKey", "racerDiamond"}}, user)) + "&userId=" + user,
         "", 400, account::Code::RepeatedPair},
        {"a query piece without =", "GET", std::string(kQuery) + "?timestamp", "", 400, account::Code::Malformed},
        {"a huge body", "POST", kChange, std::string(1 << 20, 'x'), 413, account::Code::BodyTooLarge},
        {"an unknown path", "GET", "/api/extApi/sign/user/data/delete", "", 404, account::Code::UnknownPath},
        {"an unknown post path", "POST", "/api/extApi/sign/user/data/set", "{}", 404, account::Code::UnknownPath},
    };
    for (const Case& c : cases) {
        Counts before = Stored();
        // The target is sent as written, without passing through Request, so malformed queries
        // reach the service unchanged. The body is used only by the POST cases.
        auto res = std::string(c.method) == "GET" ? client->Get(c.target.c_str())
                                                  : client->Post(c.target.c_str(), c.body, "application/json");
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name;
        EXPECT_EQ(CodeOf(Envelope(res)), static_cast<int>(c.code)) << c.name << ": " << res->body;
        EXPECT_EQ(Stored(), before) << c.name;
        // Asked after each case, so a request that brings the service down is reported under its
        // own name and not under the next one.
        EXPECT_TRUE(StillAnswers()) << c.name;
    }
    // Still the 10 from the start: none of the refused amounts of 5 was added.
    EXPECT_EQ(service->Records().Balance(user, "racerDiamond"), 10 * account::kMicro);
}

TEST_F(AccountServiceTest, SqlMetacharactersInEveryTextFieldAreRefusedAndStoreNothing) {
    std::string user = RegisterUser();
    const char* payloads[] = {"x'; DROP TABLE users;--", "\" OR 1=1 --", "racerDiamond' OR '1'='1"};
    const char* fields[] = {"timestamp", "appKey", "version", "userId", "dataKey", "source", "type", "sign"};
    // Three payloads in eight fields make 24 requests, each with one spoiled field.
    for (const char* payload : payloads) {
        for (const char* field : fields) {
            Pairs pairs{{"timestamp", std::to_string(now.load())}, {"appKey", kKey}, {"version", kVersion},
                        {"userId", user}, {"dataKey", "racerDiamond"}, {"value", "5", true},
                        {"source", "CarDiaTask"}, {"type", "increase"}};
            for (auto& p : pairs)
                if (p.name == field) p.value = payload;
            // Signed after the payload is in place, so the signature covers the payload. A
            // mismatch would be refused with 401 and would hide whether the text itself is
            // checked, which is what the expected 400 and BadValue show.
            pairs.push_back({"sign", account::Sign(pairs, kSecret)});
            // The sign pair does not exist until the line above, so its payload has to be written
            // here and not in the loop.
            if (std::string(field) == "sign") pairs.back().value = payload;
            // Written by a JSON library, so the quotes inside arrive as text.
            Counts before = Stored();
            auto res = client->Post(kChange, Escaped(pairs), "application/json");
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 400) << field << " = " << payload;
            EXPECT_EQ(CodeOf(Envelope(res)), static_cast<int>(account::Code::BadValue)) << field << " = " << payload;
            EXPECT_EQ(Stored(), before) << field;
        }
    }

    // The page forms: amount, account, friend's code, session.
    ASSERT_EQ(CodeOf(Envelope(Change(user, "racerDiamond", "increase", "100"))), 0);
    // The account now holds 100, so the amounts of 10 below are covered and a lack of funds cannot
    // be the reason for a refusal.
    std::string session = SessionOf(OpenPage(user, "racerDiamond"));
    ASSERT_EQ(session.size(), 32u);
    struct FormCase {
        const char* path;
        std::string body;
        int code;
    };
    // The bodies are percent-encoded, so the first amount arrives as 1;DROP TABLE payouts. Each
    // case spoils one field. A malformed session gives 3005, the code an expired one also gives,
    // while the other fields give 1004.
    const FormCase forms[] = {
        {kExchange, "session=" + session + "&amount=1%3BDROP+TABLE+payouts&account=a%40b.com", 1004},
        {kExchange, "session=" + session + "&amount=10&account=a%27--%40b.com", 1004},
        {kExchange, "session=" + session + "&amount=10&account=a%40b.com%27%3B+DELETE+FROM+balances", 1004},
        {kExchange, "session=%27+OR+1%3D1--&amount=10&account=a%40b.com", 3005},
        {kInvite, "session=" + session + "&code=1%27+OR+%271%27%3D%271", 1004},
    };
    for (const FormCase& f : forms) {
        Counts before = Stored();
        auto res = Form(f.path, f.body);
        ASSERT_TRUE(res);
        EXPECT_EQ(CodeOfPage(res->body), f.code) << f.body;
        EXPECT_EQ(Stored(), before) << f.body;
    }
    // The amount and the single user are checked directly, since a statement run from a payload
    // could change values without changing the counts compared above.
    EXPECT_EQ(service->Records().Balance(user, "racerDiamond"), 100 * account::kMicro);
    EXPECT_EQ(service->Records().Count(Table::Users), 1);
    EXPECT_TRUE(StillAnswers());
}

TEST_F(AccountServiceTest, TwoExchangesOfTheWholeBalanceAtOnceLetExactlyOneThrough) {
    std::string user = RegisterUser();
    std::string session = SessionOf(OpenPage(user, "racerDiamond"));
    ASSERT_EQ(session.size(), 32u);
    // Whether two requests really overlap depends on thread timing, so the race is repeated to
    // give it more chances to show.
    const int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        ASSERT_EQ(CodeOf(Envelope(Change(user, "racerDiamond", "increase", "1000"))), 0);
        // Holds both threads until each has its client ready, so that the two requests leave as
        // close together as possible.
        std::barrier start(2);
        // The slots start at -1 and become -2 when no answer comes. Either one makes the minimum
        // below differ from 0, so a lost request fails the round.
        int codes[2] = {-1, -1};
        auto exchange = [&](int i) {
            // Each thread has its own client, because requests through a shared one would wait for
            // each other and not compete in the service.
            httplib::Client own("127.0.0.1", port);
            start.arrive_and_wait();
            auto res = own.Post(kExchange, "session=" + session + "&amount=1000&account=player%40mail.example",
                                "application/x-www-form-urlencoded");
            codes[i] = res ? CodeOfPage(res->body) : -2;
        };
        std::thread a(exchange, 0), b(exchange, 1);
        // Both threads must have ended before codes is read, and before the barrier and the array
        // they refer to go out of scope.
        a.join();
        b.join();
        // Either thread may win, so the codes are compared as smallest and largest: one success,
        // and one 3003 because the winner has already taken the whole 1000.
        EXPECT_EQ(std::min(codes[0], codes[1]), 0) << "round " << round;
        EXPECT_EQ(std::max(codes[0], codes[1]), 3003) << "round " << round;
        // A balance of zero also lets the next round start again from exactly 1000.
        EXPECT_EQ(service->Records().Balance(user, "racerDiamond"), 0) << "round " << round;
    }
    auto payouts = service->Records().Payouts(user);
    // Ten rounds must leave ten payouts. A losing request that had still written one would raise
    // the number.
    ASSERT_EQ(payouts.size(), static_cast<std::size_t>(rounds));
    for (const auto& p : payouts) {
        EXPECT_EQ(p.amount, 1000 * account::kMicro);
        EXPECT_EQ(p.account, "player@mail.example");
        EXPECT_EQ(p.status, "pending");
    }
    std::int64_t sum = 0;
    for (const auto& entry : service->Records().Ledger(user)) sum += entry.delta;
    // Ten increases of 1000 and ten exchanges of 1000 cancel out, which holds only if exchanges
    // are entered in the ledger as negative amounts.
    EXPECT_EQ(sum, 0);
}

TEST_F(AccountServiceTest, SignedPageShowsTheBalanceAndSendsQzLinks) {
    std::string user = RegisterUser();
    ASSERT_EQ(CodeOf(Envelope(Change(user, "racerDiamond", "increase", "75"))), 0);
    std::string product = OpenPage(user, "racerDiamond");
    // The brackets on both sides match the whole number, so a balance such as 750 or 75.5 would
    // not pass.
    EXPECT_NE(product.find("id=\"balance\">75<"), std::string::npos) << product;
    EXPECT_NE(product.find("href=\"qz://closeWindow\""), std::string::npos);
    auto code = service->Records().FindUser(user)->inviteCode;
    // Two encodings meet here: the shared link is percent-encoded to fit in one query value, and
    // the & between the parameters is written as &amp; because the address stands in an HTML
    // attribute.
    EXPECT_NE(product.find("href=\"qz://sendLink?code=" + code + "&amp;link=https%3A%2F%2Fexample.test%2Fget%3Fapp%3D1\""),
              std::string::npos)
        << product;
    EXPECT_NE(OpenPage(user, "").find("id=\"nobalance\""), std::string::npos);

    struct Case {
        const char* name;
        Pairs pairs;
        int status;
    };
    Pairs forged = Request({{"dataKey", "racerDiamond"}}, user);
    // Index 4 is the dataKey, after timestamp, appKey, version and userId. It is changed after
    // signing, so the old signature no longer fits.
    forged[4].value = "racerDollar";
    std::string blocked = RegisterUser();
    ASSERT_TRUE(service->Records().SetBlocked(blocked, true));
    const Case cases[] = {
        {"blocked", Request({}, blocked), 403},
        {"old", Request({{"dataKey", "racerDiamond"}}, user, -3600), 401},
        {"forged", forged, 401},
        {"unknown user", Request({}, "nobody"), 404},
    };
    for (const Case& c : cases) {
        auto res = Get(kPage, c.pairs);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name;
        // A refused page must not hand out a session, since a session is all the exchange and
        // invite forms need to act for the account.
        EXPECT_EQ(res->body.find("name=\"session\""), std::string::npos) << c.name;
    }
    // The exchange form answers with the new balance and the close link.
    auto res = Form(kExchange, "session=" + SessionOf(product) + "&amount=25&account=p%40mail.example");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // 75 less the 25 just exchanged.
    EXPECT_NE(res->body.find("id=\"balance\">50<"), std::string::npos) << res->body;
    EXPECT_NE(res->body.find("qz://closeWindow"), std::string::npos);
    // A blocked account takes no payout, even from a page opened before.
    ASSERT_TRUE(service->Records().SetBlocked(user, true));
    // The session is the one that worked above, so 3002 comes from the block and shows that the
    // account is looked up again at each exchange.
    res = Form(kExchange, "session=" + SessionOf(product) + "&amount=25&account=p%40mail.example");
    EXPECT_EQ(CodeOfPage(res->body), 3002);
    // Lifted so that the next refusal can only come from the age of the session.
    ASSERT_TRUE(service->Records().SetBlocked(user, false));
    // An expired page takes no more exchanges.
    now += 3600;
    res = Form(kExchange, "session=" + SessionOf(product) + "&amount=25&account=p%40mail.example");
    EXPECT_EQ(CodeOfPage(res->body), 3005);
    // Of the three exchanges only the first took its 25.
    EXPECT_EQ(service->Records().Balance(user, "racerDiamond"), 50 * account::kMicro);
}

TEST_F(AccountServiceTest, AFriendsCodeIsTakenOnceAndNeverOnesOwn) {
    std::string player = RegisterUser();
    std::string friendId = RegisterUser();
    std::string own = service->Records().FindUser(player)->inviteCode;
    std::string theirs = service->Records().FindUser(friendId)->inviteCode;
    // One session serves all four attempts below, so a refused code does not use it up.
    std::string session = SessionOf(OpenPage(player, ""));
    struct Step {
        std::string code;
        int result;
    };
    // The order matters. The player's own code and an unknown one are refused first and must not
    // count as the one allowed entry, so the friend's code still succeeds. Sending it again then
    // gives 3004.
    for (const Step& s : {Step{own, 1004}, Step{"1000000000000000000", 1004}, Step{theirs, 0}, Step{theirs, 3004}}) {
        auto res = Form(kInvite, "session=" + session + "&code=" + s.code);
        ASSERT_TRUE(res);
        EXPECT_EQ(CodeOfPage(res->body), s.result) << s.code;
    }
    EXPECT_EQ(Envelope(Post(kLogin, Request({}, player)))["data"]["hasFilledInviteCode"], true);
    // The flag marks the account that entered a code, not the one whose code was used.
    EXPECT_EQ(Envelope(Post(kLogin, Request({}, friendId)))["data"]["hasFilledInviteCode"], false);
    EXPECT_NE(OpenPage(player, "").find("id=\"invited\""), std::string::npos);
}

TEST_F(AccountServiceTest, PushMessagesAreKeptVerbatimAndPolledInOrder) {
    // Message text is free, so unlike the account fields it may hold quotes and SQL. It has to
    // come back unchanged, not refused or altered.
    const char* bodies[] = {"Robert'); DROP TABLE push_messages;--", "Double \"gems\" today"};
    for (const char* body : bodies) {
        json res = Envelope(client->Post("/push/messages",
                                         Escaped(Request({{"from", "ops"}, {"title", "News"}, {"body", body}})),
                                         "application/json"));
        EXPECT_EQ(CodeOf(res), 0) << body;
    }
    // Polling is unsigned, unlike adding a message. An after of 0 lies below the first id and
    // returns everything.
    json all = Envelope(client->Get("/push/messages?after=0"));
    ASSERT_EQ(all["data"]["messages"].size(), 2u);
    EXPECT_EQ(all["data"]["messages"][0]["body"], bodies[0]);
    EXPECT_EQ(all["data"]["messages"][1]["body"], bodies[1]);
    std::int64_t first = all["data"]["messages"][0]["id"];
    // The after value is exclusive: passing the first message's id returns only the second, so a
    // poller can send the last id it saw.
    json later = Envelope(client->Get(("/push/messages?after=" + std::to_string(first)).c_str()));
    ASSERT_EQ(later["data"]["messages"].size(), 1u);
    EXPECT_EQ(later["data"]["messages"][0]["body"], bodies[1]);

    // Adding needs the application's signature.
    Pairs forged = Request({{"from", "ops"}, {"title", "Free"}, {"body", "gems"}});
    forged.back().value = account::Sign(forged, "notTheSecret");
    EXPECT_EQ(CodeOf(Envelope(Post("/push/messages", forged))), static_cast<int>(account::Code::BadSignature));
    // Still the two messages from the start; the forged one was not kept.
    EXPECT_EQ(service->Records().Count(Table::PushMessages), 2);
}

TEST_F(AccountServiceTest, CollectorTakesTheGamesBatchesOnceEach) {
    json batch = {{"events",
                   {{{"id", "s1-1"}, {"session", "s1"}, {"n", 1}, {"time", "2024-03-14T09:26:53.000Z"},
                     {"name", "touch_button"}, {"params", {{"name", "find_shop"}}}},
                    {{"id", "s1-2"}, {"session", "s1"}, {"n", 2}, {"time", "2024-03-14T09:26:54.000Z"},
                     {"name", "level_up"}, {"params", {{"level", "3"}}}}}}};
    json first = Envelope(client->Post("/analytics/events", batch.dump(), "application/json"));
    // accepted counts the events that were understood, new the ones not stored before.
    EXPECT_EQ(first["data"], (json{{"accepted", 2}, {"new", 2}}));
    // A batch sent again after a lost answer is not counted twice.
    json again = Envelope(client->Post("/analytics/events", batch.dump(), "application/json"));
    // Events are recognised by their id, so the repeated batch is accepted in full and adds
    // nothing. The sender can then drop it instead of trying again.
    EXPECT_EQ(again["data"], (json{{"accepted", 2}, {"new", 0}}));

    // In turn: events that is not an array, an event with fields missing, text that is not JSON,
    // and params given as an array instead of an object.
    const char* bad[] = {"{\"events\":{}}", "{\"events\":[{\"id\":\"s2-1\"}]}", "not json",
                         "{\"events\":[{\"id\":\"s2-1\",\"session\":\"s2\",\"time\":\"t\",\"name\":\"x\",\"params\":[]}]}"};
    for (const char* body : bad) {
        auto res = client->Post("/analytics/events", body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << body;
        EXPECT_NE(CodeOf(Envelope(res)), 0) << body;
    }
    EXPECT_EQ(service->Records().Count(Table::AnalyticsEvents), 2);
}

class ConfiguredServiceTest : public AccountServiceTest {
protected:
    // Sets only some of the settings, so the test can tell replaced values from defaults that
    // remain.
    void Configure(account::ServiceOptions& options) override {
        options.remoteSettings = {{"update_version", 7}, {"ShowRedeem", true}};
        options.geoip = {{"country_code", "CN"}, {"country", "China"}};
    }
};

TEST_F(AccountServiceTest, RemoteSettingsAndGeoipHaveTheirDefaults) {
    auto settings = json::parse(client->Get("/remote/settings")->body);
    // The complete object is compared, so a new default setting has to be added here too.
    EXPECT_EQ(settings, (json{{"notification_time", 36000}, {"update_version", 0}, {"update_skip", false},
                              {"ShowRedeem", false}}));
    auto geoip = json::parse(client->Get("/geoip")->body);
    EXPECT_EQ(geoip["ip"], "127.0.0.1");
    for (const char* field : {"longitude", "city", "timezone", "offset", "region", "asn", "country", "latitude",
                              "continent_code", "country_code", "region_code"})
        EXPECT_TRUE(geoip.contains(field)) << field;
    // Types are checked as well as presence, because a number sent as a string would pass the loop
    // above.
    EXPECT_TRUE(geoip["offset"].is_number_integer() && geoip["latitude"].is_number());
}

TEST_F(ConfiguredServiceTest, RemoteSettingsAndGeoipTakeTheConfiguredValues) {
    auto settings = json::parse(client->Get("/remote/settings")->body);
    EXPECT_EQ(settings["update_version"], 7);
    EXPECT_EQ(settings["ShowRedeem"], true);
    // This setting was not configured and keeps its default, so configured values are merged into
    // the defaults and do not replace the whole set.
    EXPECT_EQ(settings["notification_time"], 36000);
    auto geoip = json::parse(client->Get("/geoip")->body);
    EXPECT_EQ(geoip["country_code"], "CN");
    // The address is still the caller's own, also when other location fields are configured.
    EXPECT_EQ(geoip["ip"], "127.0.0.1");
}

}  // namespace
}  // namespace account_test
