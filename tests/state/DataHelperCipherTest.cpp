/*
 * Checks that AES::EncryptByAES and AES::DecryptByAES agree with fixed texts, keep to the dashed
 * hex form and refuse bad input with engine::CryptoError. The calls take a text and a key but no
 * IV, so the fixture installs Settings holding store_iv before each test and resets the process
 * state around it. The decryption tests make their input by encrypting a short text first, then
 * alter it.
 */
#include "state/AES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/crypto/Crypto.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "tests/state/DashedHexForm.h"

namespace {

const std::string kKey = "h4nq8rvw2yjc6tpx";

class CipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        engine::Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_iv", "Wp3kRt9mQx2bLv7N"}}, nullptr));
    }
    void TearDown() override { ResetProcessState(); }
};

// Expected texts computed independently with the openssl command-line tool.
TEST_F(CipherTest, MatchesOpensslAndTheDashedHexForm) {
    EXPECT_EQ(AES::EncryptByAES("", kKey), "DC-AC-A3-EE-79-9F-0B-F1-F3-06-EE-0B-AE-CE-98-2C");
    EXPECT_EQ(AES::EncryptByAES("com.tolv.racer", kKey),
              "F1-BF-B0-CC-18-A3-BE-70-72-B3-03-2E-72-74-61-66");
    EXPECT_EQ(AES::EncryptByAES("com.carmerge.game", kKey),
              "1A-46-86-FA-2F-C4-28-D9-34-4D-01-38-87-2D-63-C4-"
              "EF-10-EB-B0-EC-BA-18-90-2B-1B-0F-4D-9F-62-F1-DD");
}

TEST_F(CipherTest, LengthIsThreeCharactersPerByteLessOne) {
    struct Case {
        std::size_t plainBytes;
        std::size_t textLength;
    };
    // Padding adds 1 to 16 bytes: 15 bytes fill one block (16 * 3 - 1 = 47 characters), 16 bytes
    // need a second (32 * 3 - 1 = 95), and 100 bytes grow to 112, which gives 335.
    for (const Case c : {Case{0, 47}, Case{1, 47}, Case{15, 47}, Case{16, 95}, Case{100, 335}}) {
        const std::string text = AES::EncryptByAES(std::string(c.plainBytes, 'p'), kKey);
        EXPECT_EQ(text.size(), c.textLength) << c.plainBytes << " plain bytes";
        EXPECT_TRUE(IsDashedHexForm(text)) << text;
    }
}

TEST_F(CipherTest, DecryptAcceptsEitherCaseAndWhiteSpace) {
    const std::string plain = "{\"PlayerCoins\": 12, \"name\": \"caf\xC3\xA9\"}";
    std::string text = AES::EncryptByAES(plain, kKey);
    EXPECT_EQ(AES::DecryptByAES(text, kKey), plain);

    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    std::string spaced;
    // Each dash gets a blank on both sides, so white space lies between the pairs as well as at
    // the ends.
    for (char c : text) spaced += c == '-' ? std::string(" - ") : std::string(1, c);
    EXPECT_EQ(AES::DecryptByAES(" " + spaced + "\n", kKey), plain);
}

TEST_F(CipherTest, KeyUsesItsFirstSixteenCharactersAndShorterFails) {
    EXPECT_EQ(AES::EncryptByAES("text", kKey + "extra"), AES::EncryptByAES("text", kKey));
    EXPECT_EQ(AES::DecryptByAES(AES::EncryptByAES("text", kKey), kKey + "x"), "text");
    EXPECT_THROW(AES::EncryptByAES("text", kKey.substr(0, 15)), engine::CryptoError);
    EXPECT_THROW(AES::DecryptByAES(AES::EncryptByAES("text", kKey), "short"), engine::CryptoError);
}

TEST_F(CipherTest, MalformedCipherTextsFail) {
    const std::string good = AES::EncryptByAES("text", kKey);
    // The last entry is well-formed hex of one full block. Changing its final byte scrambles the
    // whole decrypted block, so the padding check has to reject it; this depends on the fixed key
    // and IV, as another pair could give valid padding by chance.
    const std::string cases[] = {
        "",
        "not hex at all",
        good.substr(0, good.size() - 3),  // one byte short of a block
        good + "-00",                     // one byte too many
        "G1" + good.substr(2),            // not a hex digit
        "ABC" + good.substr(2),           // three digits in a piece
        "-" + good.substr(3),             // empty piece
        good.substr(0, good.size() - 2) + "00",  // padding no longer checks out
    };
    for (const std::string& text : cases) {
        EXPECT_THROW(AES::DecryptByAES(text, kKey), engine::CryptoError) << text;
    }
}

TEST_F(CipherTest, LeadingByteOrderMarkIsDropped) {
    EXPECT_EQ(AES::DecryptByAES(AES::EncryptByAES("\xEF\xBB\xBF{}", kKey), kKey), "{}");
}

TEST_F(CipherTest, IvComesFromTheSetting) {
    const std::string before = AES::EncryptByAES("text", kKey);
    // The new IV must count from the very next call, so an IV kept from the first call would fail
    // here.
    engine::Services::Settings().Set("store_iv", "0000000000000000");
    EXPECT_NE(AES::EncryptByAES("text", kKey), before);
    engine::Services::Settings().Set("store_iv", "short");
    EXPECT_THROW(AES::EncryptByAES("text", kKey), engine::CryptoError);
}

}  // namespace
