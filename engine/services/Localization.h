#pragma once
// The localization service: one table of texts per language, looked up by key.
//
// Tables live in a folder (data/lang/ by default) as flat JSON objects, key -> text,
// one file per language named after its code ("en.json", "zh-CHS.json"). The index
// "languages.json" in the same folder names the languages in display order and the
// fallback language:
//   { "fallback": "en",
//     "languages": [ { "code": "en", "name": "English" }, ... ] }
//
// A key missing in the current language reads from the fallback language, and when
// that lacks it too, as the key itself, so a gap shows up on screen and not as an
// empty label. Each missing (language, key) pair is logged once, not on every read.
// Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LanguageInfo {
    std::string code;  // the table's file name without ".json", e.g. "zh-CHS"
    std::string name;  // the language's own name, e.g. "Deutsch"
};

class Localization {
public:
    using Table = std::map<std::string, std::string, std::less<>>;
    // Called after every successful switch with the new code.
    using ChangeHandler = std::function<void(const std::string& code)>;

    static constexpr const char* kIndexFile = "languages.json";

    // Tables are read from `folder`, or from DataPath("lang") when it is empty.
    explicit Localization(std::filesystem::path folder = {});
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // Reads the index and every table it names, replacing what was loaded. A language
    // whose table is missing or malformed is left out with a log line naming the file
    // (its texts then read in the fallback language); a table lacking some of the
    // fallback's keys is kept, with one warning naming the file and the first keys.
    // False (and no language) when the index itself cannot be read. The current
    // language is kept when it is still supported, else cleared.
    bool LoadAvailableLanguages();
    // Adds a language from memory, or replaces the table of a known code.
    void AddLanguage(LanguageInfo info, Table table);

    // The supported languages in the index's order.
    const std::vector<LanguageInfo>& SupportedLanguages() const { return languages_; }
    int SupportedCount() const { return static_cast<int>(languages_.size()); }
    bool IsSupported(std::string_view code) const;

    // Switches to `code` and raises the change event (also when it already is the
    // current one). An unsupported code changes nothing, is logged and answers false.
    bool SetLanguage(const std::string& code);
    // The current code; empty until the first successful switch.
    const std::string& CurrentLanguage() const { return current_; }
    const std::string& FallbackLanguage() const { return fallback_; }

    // The text of `key` in the current language (fallback rules above).
    std::string GetText(std::string_view key);
    // Whether the table of `code` has `key` itself (no fallback).
    bool HasText(std::string_view code, std::string_view key) const;
    // The whole table of `code`, or null when the code is not loaded.
    const Table* GetTable(std::string_view code) const;

    // Change event subscription; the token removes it. Unsubscribing from inside a
    // handler is allowed: the removed handler is not called again.
    int Subscribe(ChangeHandler handler);
    void Unsubscribe(int token);

private:
    struct Subscriber {
        int token = 0;
        ChangeHandler handler;
        bool active = true;  // false once unsubscribed during a dispatch
    };

    std::filesystem::path Folder() const;
    // One warning per loaded table that lacks texts of the fallback table.
    void ReportGaps(const std::filesystem::path& folder) const;
    void RaiseChanged();
    void ReportMissing(std::string_view code, std::string_view key);

    std::filesystem::path folder_;
    std::vector<LanguageInfo> languages_;
    std::map<std::string, Table, std::less<>> tables_;
    std::string fallback_ = "en";
    std::string current_;
    std::set<std::string, std::less<>> reportedMissing_;  // "code/key"
    std::vector<Subscriber> subscribers_;
    int nextToken_ = 1;
    int dispatchDepth_ = 0;
};

}  // namespace engine
