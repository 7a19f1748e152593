/*
 * Answers typed questions about text settings by searching overrides, then the environment, then
 * the defaults. Find holds that order and the typed getters parse its result, falling back when
 * the key is absent or the text does not parse. ValueEquals and OriginOf walk the layers
 * themselves, so a change to the order or to the handling of empty variables has to be made in all
 * three. FromFile flattens JSON scalars to text, which lets one parser serve every layer.
 */
#include "engine/services/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/data/DataLoader.h"

namespace engine {

namespace {

constexpr const char* kBlanks = " \t\r\n";

// Text that is empty or all blanks gives an empty string. For "  42\n" the first kept index is 2
// and the last is 3, so two characters are taken from index 2.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes from 0x80 up.
std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Accepts the text only when the number fills it completely after trimming: " 12 " gives 12, while
// "12px" stops at the p and gives nothing. For int, "3.5" stops at the point and is refused too. A
// value out of range is an error, and so is a leading "+", which from_chars does not take.
template <class Number>
std::optional<Number> ParseNumber(const std::string& text) {
    const std::string t = Trimmed(text);
    Number value{};
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (error != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
    return value;
}

// The value itself stays out of the log: some settings are keys.
void WarnUnparsable(const std::string& key, const char* kind) {
    Log().warn("Settings: '{}' is not {}; using the default", key, kind);
}

}  // namespace

// A variable that is set but empty comes back as an empty string, not as nullopt. The callers skip
// empty values themselves.
std::optional<std::string> Settings::ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

namespace {

// Writes into the caller's string so its capacity can be reused. Each character that is not a
// letter or digit becomes "_", so "ads.max-count" gives CARMERGE_ADS_MAX_COUNT, and the keys "a.b"
// and "a_b" share one variable.
void WriteEnvironmentName(const std::string& key, std::string& name) {
    name.assign("CARMERGE_");
    for (unsigned char c : key) {
        name.push_back(std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_');
    }
}

}  // namespace

std::string Settings::EnvironmentName(const std::string& key) {
    std::string name;
    WriteEnvironmentName(key, name);
    return name;
}

std::filesystem::path Settings::DefaultFile() { return DataPath("settings.json"); }

Settings::Settings(std::map<std::string, std::string> defaults, EnvLookup env)
    : defaults_(std::move(defaults)), env_(std::move(env)) {}

Settings Settings::FromFile(const std::filesystem::path& path, EnvLookup env) {
    const DataContext file = DataContext::ForFile(path);
    const nlohmann::json document = LoadJsonFile(path);
    if (!document.is_object()) file.Fail("expected an object of settings");

    std::map<std::string, std::string> defaults;
    for (const auto& [key, value] : document.items()) {
        if (value.is_string()) {
            defaults[key] = value.get<std::string>();
        } else if (value.is_number() || value.is_boolean()) {
            // The JSON text is kept, so 5 becomes "5" and true becomes "true", both of which the
            // getters can parse back. Null, arrays and objects are refused below.
            defaults[key] = value.dump();
        } else {
            file.Field(key).Fail("expected a string, number or bool");
        }
    }
    Settings settings(std::move(defaults), std::move(env));
    settings.file_ = path;
    return settings;
}

// An override counts even when its value is empty, so Set(key, "") hides the lower layers. An
// empty environment variable does not, and the search goes on to the defaults.
std::optional<std::string> Settings::Find(const std::string& key) const {
    if (auto it = overrides_.find(key); it != overrides_.end()) return it->second;
    if (env_) {
        std::optional<std::string> fromEnv = env_(EnvironmentName(key));
        if (fromEnv && !fromEnv->empty()) return fromEnv;
    }
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return std::nullopt;
}

bool Settings::ValueEquals(const std::string& key, std::string_view text) const {
    if (auto it = overrides_.find(key); it != overrides_.end()) return it->second == text;
    if (env_) {
        WriteEnvironmentName(key, environmentName_);
        using Lookup = std::optional<std::string> (*)(const std::string&);
        // target gives a non-null pointer only when the std::function holds a plain function of
        // exactly this type. A lambda or other callable takes the general branch, which builds a
        // string for each lookup.
        const Lookup* lookup = env_.target<Lookup>();
        if (lookup && *lookup == &ProcessEnvironment) {
            // The same answer as ProcessEnvironment, without copying the value out.
            const char* value = std::getenv(environmentName_.c_str());
            if (value != nullptr && *value != '\0') return text == value;
        } else if (std::optional<std::string> fromEnv = env_(environmentName_);
                   fromEnv && !fromEnv->empty()) {
            return *fromEnv == text;
        }
    }
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second == text;
    return false;
}

// The fallback is for absent keys only: a key stored with an empty text returns that empty text.
std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    return Find(key).value_or(fallback);
}

// A missing key falls back silently; only text that is present but unparsable, such as "ten", is
// worth a warning.
int Settings::GetInt(const std::string& key, int fallback) const {
    std::optional<std::string> text = Find(key);
    if (!text) return fallback;
    if (std::optional<int> value = ParseNumber<int>(*text)) return *value;
    WarnUnparsable(key, "a whole number");
    return fallback;
}

double Settings::GetDouble(const std::string& key, double fallback) const {
    std::optional<std::string> text = Find(key);
    if (!text) return fallback;
    if (std::optional<double> value = ParseNumber<double>(*text)) return *value;
    WarnUnparsable(key, "a number");
    return fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
    std::optional<std::string> text = Find(key);
    if (!text) return fallback;
    const std::string word = Lowered(Trimmed(*text));
    if (word == "true" || word == "1" || word == "yes" || word == "on") return true;
    if (word == "false" || word == "0" || word == "no" || word == "off") return false;
    WarnUnparsable(key, "a flag");
    return fallback;
}

// Both maps are written together, so each override has an origin. OriginOf relies on this when it
// searches only the origins.
void Settings::Set(const std::string& key, std::string value, std::string origin) {
    overrides_[key] = std::move(value);
    overrideOrigins_[key] = std::move(origin);
}

std::string Settings::OriginOf(const std::string& key) const {
    if (auto it = overrideOrigins_.find(key); it != overrideOrigins_.end()) return it->second;
    if (env_) {
        const std::string name = EnvironmentName(key);
        if (std::optional<std::string> fromEnv = env_(name); fromEnv && !fromEnv->empty())
            return "environment variable " + name;
    }
    return file_.generic_string();
}

void Settings::RequireAsciiText(const std::string& key, std::size_t length) const {
    std::string origin = OriginOf(key);
    if (origin.empty()) origin = "settings";
    const std::string wanted = "must be " + std::to_string(length) + " ASCII characters";
    const std::optional<std::string> value = Find(key);
    if (!value) throw DataError(origin, key, "missing; it " + wanted);
    if (value->empty()) throw DataError(origin, key, "empty; it " + wanted);
    // This runs before the length check because size() counts bytes. With a length of 16, fifteen
    // letters and a two-byte UTF-8 "é" would otherwise be reported as 17 characters.
    for (unsigned char c : *value) {
        if (c >= 0x80) throw DataError(origin, key, "holds a character that is not ASCII; it " + wanted);
    }
    if (value->size() != length) {
        throw DataError(origin, key, wanted + ", not " + std::to_string(value->size()));
    }
}

}  // namespace engine
