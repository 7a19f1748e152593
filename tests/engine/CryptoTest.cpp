/*
 * Checks SHA-1 digests and AES-128 in CBC mode, with std::string serving as the byte buffer
 * throughout. Known digests and a published cipher block pin the exact output, while round trips
 * over sizes around the block boundary pin the padding. Wrong key, IV or cipher lengths and failed
 * padding must surface as CryptoError. The hex helpers translate between raw bytes and readable
 * expectations.
 */
#include "engine/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::CryptoError;
namespace Crypto = engine::Crypto;

std::string FromHex(const std::string& hex) {
    std::string bytes;
    // Two digits make one byte, so "2b7e" gives 0x2b and 0x7e. Writing the test as i + 1 < size
    // keeps an empty string from wrapping below zero and leaves out a lone last digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string ToHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type matters: as a signed char, 0xa9 would be negative and b >> 4 would index
    // before kDigits. Here it gives 'a', then '9'.
    for (unsigned char b : bytes) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

// Key and IV are 16 bytes each, the AES-128 key size and block size, so kKey + "1" below is one
// byte too long.
const std::string kKey = "h4nq8rvw2yjc6tpx";
const std::string kIv = "Wp3kRt9mQx2bLv7N";

TEST(CryptoTest, Sha1MatchesKnownDigests) {
    EXPECT_EQ(Crypto::Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Crypto::Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Crypto::Sha1("abc").size(), Crypto::kSha1Size);
    EXPECT_EQ(ToHex(Crypto::Sha1("abc")), Crypto::Sha1Hex("abc"));
}

// The first CBC block of the AES-128 example in NIST SP 800-38A; with PKCS#7 a whole
// padding block follows it.
TEST(CryptoTest, AesMatchesTheNistCbcExample) {
    const std::string key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const std::string iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const std::string plain = FromHex("6bc1bee22e409f96e93d7e117393172a");

    const std::string cipher = Crypto::Aes128CbcEncrypt(plain, key, iv);

    ASSERT_EQ(cipher.size(), 32u);
    EXPECT_EQ(ToHex(cipher.substr(0, 16)), "7649abac8119b246cee98e9b12e9197d");
    EXPECT_EQ(Crypto::Aes128CbcDecrypt(cipher, key, iv), plain);
}

TEST(CryptoTest, RoundTripPadsToTheNextWholeBlock) {
    struct Case {
        std::size_t plainSize;
        std::size_t cipherSize;
    };
    // PKCS#7 adds 1 to 16 bytes, so the cipher size is (n / 16 + 1) * 16: 15 gives 16, 16 gives 32
    // and 4096 gives 4112.
    for (const Case c : {Case{0, 16}, Case{1, 16}, Case{15, 16}, Case{16, 32}, Case{17, 32},
                         Case{4096, 4112}}) {
        std::string plain(c.plainSize, '\0');
        for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7);

        const std::string cipher = Crypto::Aes128CbcEncrypt(plain, kKey, kIv);

        EXPECT_EQ(cipher.size(), c.cipherSize) << "plain size " << c.plainSize;
        EXPECT_EQ(Crypto::Aes128CbcDecrypt(cipher, kKey, kIv), plain) << "plain size " << c.plainSize;
    }
}

TEST(CryptoTest, RejectsWrongKeyAndIvLengths) {
    EXPECT_THROW(Crypto::Aes128CbcEncrypt("x", "short", kIv), CryptoError);
    EXPECT_THROW(Crypto::Aes128CbcEncrypt("x", kKey + "1", kIv), CryptoError);
    EXPECT_THROW(Crypto::Aes128CbcEncrypt("x", kKey, "iv"), CryptoError);
    EXPECT_THROW(Crypto::Aes128CbcDecrypt(std::string(16, 'a'), "short", kIv), CryptoError);
}

TEST(CryptoTest, RejectsDamagedCipherText) {
    // The text has 15 characters and pads to one 16-byte block, so the cuts below give 15 and 17
    // bytes, neither a whole number of blocks. Empty input is refused too, since even an empty
    // plain text encrypts to a padding block.
    const std::string cipher = Crypto::Aes128CbcEncrypt("player document", kKey, kIv);

    EXPECT_THROW(Crypto::Aes128CbcDecrypt("", kKey, kIv), CryptoError);
    EXPECT_THROW(Crypto::Aes128CbcDecrypt(cipher.substr(0, 15), kKey, kIv), CryptoError);
    EXPECT_THROW(Crypto::Aes128CbcDecrypt(cipher + "x", kKey, kIv), CryptoError);
    // Under another key the last block's padding does not check out.
    EXPECT_THROW(Crypto::Aes128CbcDecrypt(cipher, "0123456789abcdef", kIv), CryptoError);
}

}  // namespace
