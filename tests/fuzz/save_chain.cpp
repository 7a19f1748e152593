// The whole load of a saved game: a copy as it lies on disk (dashed hex), deciphered,
// parsed, checked and read into the player's fields, then every key read the ways the
// game reads keys. The first byte picks the copy and the form of the rest: the cipher
// text itself, or a plain document the target encrypts as the game would, so the
// fuzzer reaches the parser and the typed reads behind the cipher.
#include "FuzzSupport.h"
#include "state/AES.h"
#include "state/PlayerData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::Process();
    engine::MemoryStorage& store = fuzz::FreshStore();
    const std::string rest = fuzz::Text(data + 1, size - 1);
    const bool plain = (data[0] & 1) != 0;
    const std::string copy = plain ? AES::EncryptByAES(rest, fuzz::kStoreKey) : rest;
    store.files[DataHelper::CopyNames()[(data[0] >> 1) % 3]] = copy;

    PlayerData::ResetForTests();
    PlayerData::Load();
    for (int id = -1; id <= PlayerData::ShopItemLevelCount + 1; ++id) {
        PlayerData::GetNumberBuyItemProfitCoefficient(id);
        PlayerData::GetNumberUpgradeItemProfitCoefficient(id);
        PlayerData::IsTutorialCompleted(id);
        PlayerData::GetMissionValue(id);
        PlayerData::GetMissionLevel(id);
        PlayerData::GetEquipmentUpgrade(id);
    }
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 6; ++y) {
            PlayerData::LoadLevelItemStatic(x, y);
            PlayerData::LoadItemMoving(x, y);
        }
    }

    // Any key may be read as any type: a value of another kind reads as the default.
    const DataHelper::Document loaded = DataHelper::GetData();
    if (!loaded.is_object()) fuzz::Fail("the loaded document is not an object");
    for (const auto& [key, value] : loaded.items()) {
        if (DataHelper::GetInt(key, 7) != 7 && !value.is_number() && !value.is_string() && !value.is_boolean())
            fuzz::Fail("a value that is no number read as an integer");
        DataHelper::GetFloat(key, 0.5f);
        if (DataHelper::GetString(key, "\x01") != "\x01" && value.is_structured())
            fuzz::Fail("a list or an object read as a text");
    }

    // What was loaded saves and loads again unchanged.
    if (!loaded.empty() && DataHelper::SetData()) {
        DataHelper::ResetForTests();
        if (DataHelper::GetData() != loaded) fuzz::Fail("a saved document loads back different");
    }
    return 0;
}
