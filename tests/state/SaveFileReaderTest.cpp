// The save files read by an outside tool that knows only the key, the IV and the file
// format: the openssl command-line program, not the game's own cipher code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "frame/Contains.h"
#include "state/DataHelper.h"
#include "state/PlayerData.h"
#include "tests/state/DashedHexForm.h"

namespace {

using engine::Services;

// The key and the IV are 16 bytes each, the key size of AES-128 and its block size. They are
// passed to openssl as raw bytes in hex, so no password derivation takes place.
const std::string kKey = "h4nq8rvw2yjc6tpx";
const std::string kIv = "Wp3kRt9mQx2bLv7N";

// Opened in binary so that no byte is altered; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The bytes are taken as unsigned because a negative char would make the shift below index in
    // front of the digit table. The byte 0x68 gives "68".
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

class SaveFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        // Skipping returns from SetUp() before root_ is set, which is why TearDown() checks for an
        // empty root_.
        if (std::system("openssl version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl program";
        char pattern[] = "/tmp/save-file-reader-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        dir_ = root_ / "data";
        Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", kKey}, {"store_iv", kIv}}, nullptr));
        auto device = std::make_unique<engine::TestDevice>();
        // The names of the save files derive from this identifier, and the test below encrypts the
        // same text to find them.
        device->applicationId = "com.carmerge.game";
        Services::Install(std::move(device));
        Services::Install(std::make_unique<engine::DesktopStorage>(dir_));
        Services::Install(std::make_unique<engine::TestClock>(kStartTime));
    }
    void TearDown() override {
        ResetProcessState();
        if (!root_.empty()) std::filesystem::remove_all(root_);
    }

    // Runs openssl on the bytes of `input`; the output bytes.
    std::string Openssl(const std::string& mode, const std::string& input) const {
        // The scratch files lie beside the data directory, not in it, so they never mix with the
        // save files.
        const std::filesystem::path in = root_ / "in.bin", out = root_ / "out.bin";
        // The temporary stream is closed at the end of this statement, so openssl sees the
        // complete input.
        std::ofstream(in, std::ios::binary) << input;
        const std::string command = "openssl enc " + mode + " -aes-128-cbc -K " + Hex(kKey) + " -iv " + Hex(kIv) +
                                    " -in '" + in.string() + "' -out '" + out.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadFile(out);
    }

    // Dashed upper-case hex of the bytes, the file's text form.
    static std::string DashedHex(const std::string& bytes) {
        std::string text;
        for (char c : Hex(bytes)) text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string dashed;
        // A dash goes before every pair except the first: the bytes 0x0A and 0xFF become "0A-FF".
        for (std::size_t i = 0; i < text.size(); i += 2) dashed += (i ? "-" : "") + text.substr(i, 2);
        return dashed;
    }

    // Reverses DashedHex(): everything that is not a hex digit is dropped, then each two digits
    // make one byte. A single digit left at the end is ignored.
    static std::string FromDashedHex(const std::string& text) {
        std::string bytes;
        std::string digits;
        for (char c : text)
            if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
            bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
        return bytes;
    }

    std::filesystem::path root_, dir_;
    // 14 March 2024, 09:26:53 UTC.
    static constexpr engine::IClock::TimePoint kStartTime{std::chrono::seconds(1710408413)};
    engine::World world_;  // holds the storage plugin
};

TEST_F(SaveFileReaderTest, CopiesDecryptWithTheKeyAndIvIntoTheDocumentsKeysAndTypes) {
    PlayerData::Load();
    PlayerData::Coins = 1500;
    PlayerData::CoinUnit = 2;
    PlayerData::SaveCoins();
    PlayerData::Diamonds = 17;
    PlayerData::SaveDiamonds();
    PlayerData::_LastTimeOnline = "03/14/2024 09:26:53";
    PlayerData::SaveLastTimeOnline();
    PlayerData::SaveTutorial(1, 1);
    PlayerData::SaveItemStatic(4, 0, 2);
    // The sound setting goes through Contains instead of PlayerData, yet it must land in the same
    // document.
    Contains::SetIsSoundOn(false);

    // The copy names: thirds of the application identifier encrypted the same way.
    const std::string names = DashedHex(Openssl("-e", "com.carmerge.game"));
    // The identifier's 17 bytes are padded to 32, which gives 64 digits and 31 dashes, 95
    // characters. The division rounds down to 31, so the names start at 0, 31 and 62, and the last
    // two characters belong to none.
    const std::size_t third = names.size() / 3;
    for (int copy = 0; copy < 3; ++copy) {
        const std::filesystem::path file = dir_ / names.substr(copy * third, third);
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        const std::string text = ReadFile(file);
        EXPECT_TRUE(IsDashedHexForm(text)) << "copy " << copy;

        // parse() throws on text that is not one complete JSON value, so a wrong key, IV or
        // padding fails the test here.
        const nlohmann::json document = nlohmann::json::parse(Openssl("-d", FromDashedHex(text)));
        ASSERT_TRUE(document.is_object());
        // The amount is stored as text, so it is compared with a string; the number 1500 would not
        // be equal.
        EXPECT_EQ(document.at("PlayerCoins"), "1500");
        EXPECT_EQ(document.at("PlayerCoinsUnit"), 2);
        EXPECT_EQ(document.at("PlayerDiamonds"), 17);
        EXPECT_EQ(document.at("PlayerTimeOnline"), "03/14/2024 09:26:53");
        EXPECT_EQ(document.at("TutorialId-1"), 1);
        EXPECT_EQ(document.at("ItemStatic-0-2"), 4);
        EXPECT_EQ(document.at("IsSoundOn"), 0);
        // The JSON library treats 2 and 2.0 as equal, so the comparisons above would miss an
        // integer stored as a floating-point number.
        EXPECT_TRUE(document.at("PlayerCoinsUnit").is_number_integer());
        EXPECT_TRUE(document.at("IsSoundOn").is_number_integer());
    }
}

}  // namespace
