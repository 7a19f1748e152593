#pragma once
// Build and run settings: text keys with text values. Three layers, highest first:
//   1. Set(key, value) (the command line calls this),
//   2. the environment variable CARMERGE_<KEY> (upper case, e.g. CARMERGE_STORE_KEY
//      for "store_key"); an empty variable counts as unset,
//   3. the defaults read from data/settings.json.
// Values are read on demand, so a later Set or environment change is seen at once.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

    // Looks a variable up in the process environment.
    static std::optional<std::string> ProcessEnvironment(const std::string& name);
    // "store_key" -> "CARMERGE_STORE_KEY".
    static std::string EnvironmentName(const std::string& key);
    // The settings file under the data root (data/settings.json).
    static std::filesystem::path DefaultFile();

    explicit Settings(std::map<std::string, std::string> defaults = {},
                      EnvLookup env = ProcessEnvironment);
    // Defaults from a JSON object of scalars; throws engine::DataError naming the file
    // when it is missing, malformed or holds a non-scalar value.
    static Settings FromFile(const std::filesystem::path& path, EnvLookup env = ProcessEnvironment);

    // The effective value, or nothing when no layer has the key.
    std::optional<std::string> Find(const std::string& key) const;
    bool Has(const std::string& key) const { return Find(key).has_value(); }
    // Whether the key has an effective value equal to text. Builds no string after
    // the first call when the environment layer is the process environment, so a
    // caller can check on every use whether something it derived is still current.
    bool ValueEquals(const std::string& key, std::string_view text) const;

    std::string GetString(const std::string& key, const std::string& fallback = {}) const;
    // Numbers and flags fall back (with a warning in the log) when the text does not parse.
    int GetInt(const std::string& key, int fallback) const;
    double GetDouble(const std::string& key, double fallback) const;
    // "true", "1", "yes", "on" are true; "false", "0", "no", "off" are false.
    bool GetBool(const std::string& key, bool fallback) const;

    // Overrides every other layer for this key; `origin` names where the value came
    // from in messages ("--set", ...).
    void Set(const std::string& key, std::string value, std::string origin = "an override");

    // Where the effective value of a key comes from, as messages name it: the override's
    // origin, "environment variable CARMERGE_<KEY>", the settings file, or the file the
    // key is missing from (empty when the defaults came from no file).
    std::string OriginOf(const std::string& key) const;
    // The file the defaults were read from; empty when they were given in code.
    const std::filesystem::path& file() const { return file_; }

    // Checks that the key has a value of exactly `length` ASCII characters (the store's
    // cipher key and IV); throws engine::DataError naming the origin and the key, never
    // the value (it may be a secret).
    void RequireAsciiText(const std::string& key, std::size_t length) const;

private:
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> overrides_;
    std::map<std::string, std::string> overrideOrigins_;
    std::filesystem::path file_;
    EnvLookup env_;
    mutable std::string environmentName_;  // kept for ValueEquals, which runs often
};

}  // namespace engine
