/*
 * Turns advertisement files into AdCreative values, checking them strictly on the way.
 * LoadAdCreatives gathers and sorts the folder's files and passes each to LoadAdCreative, which
 * rejects unknown fields, reads the texts, checks the link, looks up both pictures and converts
 * format names to flags. A failed check goes through a DataContext that carries file and field,
 * and one bad file ends the whole load.
 */
#include "engine/services/AdCreatives.h"

#include <algorithm>
#include <string_view>

#include "engine/data/DataLoader.h"

namespace engine {

namespace {

constexpr std::string_view kFields[] = {"Headline", "Body", "CallToAction", "Link", "Icon", "Image", "Formats"};

std::string RequireText(const nlohmann::json& doc, std::string_view field, const DataContext& file) {
    std::string text = Require<std::string>(doc, field, file);
    if (text.find_first_not_of(" \t") == std::string::npos) file.Field(field).Fail("must not be empty");
    return text;
}

// The link is handed to the system's opener: only web addresses, nothing an opener
// could read as an option or a local file.
void CheckLink(const std::string& link, const DataContext& at) {
    if (!link.starts_with("https://") && !link.starts_with("http://")) at.Fail("must start with https:// or http://");
    // Read as unsigned char so that bytes of UTF-8 text, 0x80 and above, do not turn negative and
    // fall under the 0x20 limit.
    for (unsigned char c : link) {
        if (c <= 0x20 || c == 0x7f) at.Fail("must not hold spaces or control characters");
    }
}

// The picture must exist, or the ad would draw an empty frame.
Sprite RequireArt(const nlohmann::json& doc, std::string_view field, const DataContext& file) {
    const std::string name = RequireText(doc, field, file);
    std::error_code ec;
    for (const char* extension : {".svg", ".png"}) {
        // The error_code overload turns a failed lookup into false, so the next extension is tried
        // instead of an exception leaving the function.
        if (std::filesystem::is_regular_file(DataPath("art/" + name + extension), ec)) return Sprite{name};
    }
    file.Field(field).Fail("no picture '" + name + "' under " + DataPath("art").generic_string());
}

}  // namespace

AdCreative LoadAdCreative(const std::filesystem::path& path) {
    const DataContext file = DataContext::ForFile(path);
    const nlohmann::json doc = LoadJsonFile(path);
    if (!doc.is_object()) file.Fail("expected an object");
    // Runs before the required fields are read, so a misspelt 'Headlin' is reported as unknown
    // rather than as a missing Headline.
    for (const auto& [key, value] : doc.items()) {
        if (std::find(std::begin(kFields), std::end(kFields), key) == std::end(kFields)) {
            file.Field(key).Fail("unknown field");
        }
    }

    AdCreative creative;
    creative.id = path.stem().string();
    creative.headline = RequireText(doc, "Headline", file);
    creative.body = RequireText(doc, "Body", file);
    creative.callToAction = RequireText(doc, "CallToAction", file);
    creative.link = RequireText(doc, "Link", file);
    CheckLink(creative.link, file.Field("Link"));
    creative.icon = RequireArt(doc, "Icon", file);
    creative.image = RequireArt(doc, "Image", file);

    const nlohmann::json& formats = RequireArray(doc, "Formats", file);
    if (formats.empty()) file.Field("Formats").Fail("names no format");
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const DataContext at = file.Field("Formats").Index(i);
        const std::string name = As<std::string>(formats[i], at);
        bool known = false;
        // The flag's index is the enum value: 'rewarded' matches f = 2 and sets formats[2]. A
        // repeated name just sets it again.
        for (int f = 0; f < kAdFormatCount; ++f) {
            if (name == AdFormatName(static_cast<AdFormat>(f))) {
                creative.formats[f] = true;
                known = true;
            }
        }
        if (!known) at.Fail("unknown format '" + name + "' (banner, interstitial, rewarded or native)");
    }
    return creative;
}

std::vector<AdCreative> LoadAdCreatives(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // If the folder cannot be opened, the iterator equals the end, so the loop is skipped and the
    // error surfaces here.
    if (ec) throw DataError(folder.generic_string(), "", "cannot read the folder: " + ec.message());
    if (files.empty()) throw DataError(folder.generic_string(), "", "holds no creative (*.json)");
    // Directory order is unspecified; sorting makes the result the same on each run.
    std::sort(files.begin(), files.end());
    std::vector<AdCreative> creatives;
    creatives.reserve(files.size());
    for (const auto& file : files) creatives.push_back(LoadAdCreative(file));
    return creatives;
}

}  // namespace engine
