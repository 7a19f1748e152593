#pragma once
// What the shipped data asks of the language tables: every key the game reads, and
// every text element of every layout file (so a layout added later is covered without
// touching the tests that use this).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/ApplicationLanguage.h"

namespace carmerge::testing {

inline std::filesystem::path ShippedData() { return std::filesystem::path(CARMERGE_SOURCE_DIR) / "data"; }

inline nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// One Text element of a layout file, with the loader's defaults filled in.
struct LayoutText {
    std::string file;  // "shop_items.json"
    std::string name;
    std::string key;   // TextKey; empty for a fixed or code-written text
    std::string text;  // fixed Text
    float fontSize = 0.4f;
    float boxWidth = 0, boxHeight = 0;
    bool wrap = false;
};

inline std::vector<LayoutText> LayoutTexts() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(ShippedData() / "layouts"))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<LayoutText> texts;
    for (const auto& file : files) {
        const nlohmann::json layout = ReadJson(file);
        for (const nlohmann::json& element : layout.at("Elements")) {
            if (element.value("Kind", "") != "Text") continue;
            LayoutText text;
            text.file = file.filename().string();
            text.name = element.value("Name", "");
            text.key = element.value("TextKey", "");
            text.text = element.value("Text", "");
            text.fontSize = element.value("FontSize", 0.4f);
            if (element.contains("Box")) {
                text.boxWidth = element["Box"].at(0).get<float>();
                text.boxHeight = element["Box"].at(1).get<float>();
            }
            text.wrap = element.value("Wrap", false);
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

// Every key the game reads, each with where it is read (for failure messages).
inline std::map<std::string, std::string> KeysTheGameReads() {
    std::map<std::string, std::string> keys;
    for (std::string_view key : ApplicationLanguage::SingleKeys()) keys.emplace(key, "ApplicationLanguage");
    for (int i = 1; i <= ApplicationLanguage::kItemNameCount; ++i)
        keys.emplace("Text_label_item_name_" + std::to_string(i), "car names");
    const ApplicationLanguage defaults;
    for (int i = 1; i <= defaults.size_title_notification; ++i)
        keys.emplace("Text_title_notification_" + std::to_string(i), "notification titles");
    for (int i = 1; i <= defaults.size_description_notification; ++i)
        keys.emplace("Text_description_notification_" + std::to_string(i), "notification descriptions");
    for (const LayoutText& text : LayoutTexts())
        if (!text.key.empty()) keys.emplace(text.key, "layouts/" + text.file + " " + text.name);
    // Data files that name texts by key.
    const nlohmann::json diamonds = ReadJson(ShippedData() / "diamonds.json");
    for (const char* field : {"CaptionKey", "SaleKey"}) {
        const std::string key = diamonds.at("FreeDiamonds").value(field, "");
        if (!key.empty()) keys.emplace(key, std::string("diamonds.json ") + field);
    }
    const nlohmann::json equipment = ReadJson(ShippedData() / "equipment.json");
    for (const nlohmann::json& row : equipment.at("_EquipmentData"))
        keys.emplace(row.at("Name").get<std::string>(), "equipment.json Name");
    keys.emplace(equipment.at("MultiRewardData").at("Name").get<std::string>(), "equipment.json MultiRewardData");
    return keys;
}

// The six shipped languages, as the index lists them.
inline std::vector<std::string> ShippedLanguages() {
    std::vector<std::string> codes;
    const nlohmann::json index = ReadJson(ShippedData() / "lang" / "languages.json");
    for (const nlohmann::json& row : index.at("languages"))
        codes.push_back(row.at("code").get<std::string>());
    return codes;
}

}  // namespace carmerge::testing
