#pragma once
// The creatives of the house ad network: one JSON file per advertisement under
// <data root>/ads/, e.g.
//   {"Headline": "Block Garden", "Body": "...", "CallToAction": "Play free",
//    "Link": "https://...", "Icon": "ads/block_garden_icon",
//    "Image": "ads/block_garden_main", "Formats": ["banner", "native"]}
// Icon and Image are art names (pictures under <data root>/art/). A malformed file or
// field throws engine::DataError naming the file and the field.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/AdNetwork.h"
#include "engine/ui/Widgets.h"

namespace engine {

struct AdCreative {
    std::string id;  // the file's name without extension
    std::string headline, body, callToAction, link;
    Sprite icon, image;
    std::array<bool, kAdFormatCount> formats{};  // by AdFormat: which formats it suits

    bool Suits(AdFormat format) const { return formats[static_cast<int>(format)]; }
};

// Reads one creative file.
AdCreative LoadAdCreative(const std::filesystem::path& file);
// Every *.json file of the folder, by file name; a folder without any is an error.
std::vector<AdCreative> LoadAdCreatives(const std::filesystem::path& folder);

}  // namespace engine
