// The encryption into caller-kept buffers, as the store calls it on every save:
// buffers reused for texts of every length give what fresh ones give.
#include "state/AES.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/state/DashedHexForm.h"

namespace {

TEST(AESBuffersTest, ReusedBuffersGiveTheTextsOfFreshOnes) {
    const std::string key = AES::KeyBytes("h4nq8rvw2yjc6tpx");
    const std::string iv = AES::IVBytes("Wp3kRt9mQx2bLv7N");
    std::string cipher;
    std::string text;
    // Long, then short, then long again: a shorter text must not keep the tail of a longer.
    for (std::size_t plainBytes : {5000u, 3u, 40u, 0u, 70000u, 17u}) {
        const std::string plain(plainBytes, 'q');
        AES::EncryptByAES(plain, key, iv, cipher, text);

        std::string freshCipher;
        std::string freshText;
        AES::EncryptByAES(plain, key, iv, freshCipher, freshText);
        EXPECT_EQ(text, freshText) << plainBytes << " plain bytes";
        EXPECT_EQ(text.size(), cipher.size() * 3 - 1) << plainBytes << " plain bytes";
        EXPECT_TRUE(IsDashedHexForm(text)) << plainBytes << " plain bytes";
    }
}

}  // namespace
