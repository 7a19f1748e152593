/*
 * Loads one text table per language and answers lookups from the current language, then the
 * fallback, then the key itself. LoadAvailableLanguages fills languages_ and tables_ together
 * through AddLanguage, and SetLanguage picks one of them and tells the subscribers. Subscribers
 * may change the list or switch the language from inside a handler, so dispatches are counted and
 * removals wait for the outermost one to end.
 */
#include "engine/services/Localization.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/data/DataLoader.h"

namespace engine {

namespace {

// A table is taken whole or not at all: an error thrown on any entry leaves before the table is
// returned.
Localization::Table ReadTable(const std::filesystem::path& file) {
    const DataContext context = DataContext::ForFile(file);
    const nlohmann::json document = LoadJsonFile(file);
    if (!document.is_object()) context.Fail("expected an object of key -> text");
    Localization::Table table;
    for (const auto& [key, value] : document.items()) {
        table.emplace(key, As<std::string>(value, context.Field(key)));
    }
    return table;
}

}  // namespace

Localization::Localization(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path Localization::Folder() const {
    return folder_.empty() ? DataPath("lang") : folder_;
}

bool Localization::LoadAvailableLanguages() {
    languages_.clear();
    tables_.clear();
    reportedMissing_.clear();

    const std::filesystem::path folder = Folder();
    // Rows are gathered here first, so an error in the third row leaves no language loaded instead
    // of the first two.
    std::vector<LanguageInfo> listed;
    try {
        const std::filesystem::path indexFile = folder / kIndexFile;
        const DataContext index = DataContext::ForFile(indexFile);
        const nlohmann::json document = LoadJsonFile(indexFile);
        fallback_ = Optional<std::string>(document, "fallback", "en", index);
        const nlohmann::json& rows = RequireArray(document, "languages", index);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const DataContext row = index.Field("languages").Index(i);
            listed.push_back({Require<std::string>(rows[i], "code", row),
                              Require<std::string>(rows[i], "name", row)});
        }
    } catch (const DataError& error) {
        Log().error("Localization: {}", error.what());
        current_.clear();
        return false;
    }

    for (LanguageInfo& info : listed) {
        try {
            Table table = ReadTable(folder / (info.code + ".json"));
            // A DataError from ReadTable comes before info is moved, so the handler below can
            // still name the code.
            AddLanguage(std::move(info), std::move(table));
        } catch (const DataError& error) {
            Log().error("Localization: language '{}' left out: {}", info.code, error.what());
        }
    }
    ReportGaps(folder);
    // A reload raises no change event, even when it clears the current language; only SetLanguage
    // does.
    if (!IsSupported(current_)) current_.clear();
    return true;
}

void Localization::ReportGaps(const std::filesystem::path& folder) const {
    const Table* fallback = GetTable(fallback_);
    if (!fallback) return;
    constexpr std::size_t kNamed = 3;  // keys named in the line; the count says the rest
    for (const LanguageInfo& info : languages_) {
        if (info.code == fallback_) continue;
        // Cannot throw: AddLanguage stores a table for each code it lists.
        const Table& table = tables_.at(info.code);
        std::size_t missing = 0;
        std::string named;
        for (const auto& [key, text] : *fallback) {
            if (table.find(key) != table.end()) continue;
            // Counts every gap but names only the first three in key order: with five missing, the
            // line says 5, lists three keys and ends in ", ...".
            if (++missing <= kNamed) named.append(named.empty() ? "" : ", ").append(key);
        }
        if (missing == 0) continue;
        Log().warn("Localization: {} lacks {} text(s) of '{}' ({}{}); they read in '{}'",
                   (folder / (info.code + ".json")).string(), missing, fallback_, named,
                   missing > kNamed ? ", ..." : "", fallback_);
    }
}

// Replacing a known code keeps its place in the display order. The table is stored first, while
// info.code is still intact. Earlier missing reports are forgotten, since the new table may have
// other gaps.
void Localization::AddLanguage(LanguageInfo info, Table table) {
    reportedMissing_.clear();
    tables_[info.code] = std::move(table);
    auto known = std::find_if(languages_.begin(), languages_.end(),
                              [&](const LanguageInfo& l) { return l.code == info.code; });
    if (known == languages_.end()) {
        languages_.push_back(std::move(info));
    } else {
        *known = std::move(info);
    }
}

bool Localization::IsSupported(std::string_view code) const {
    return tables_.find(code) != tables_.end();
}

bool Localization::SetLanguage(const std::string& code) {
    if (!IsSupported(code)) {
        Log().warn("Localization: unsupported language '{}', keeping '{}'", code, current_);
        return false;
    }
    // Set before the event, so handlers that call GetText already read the new language.
    current_ = code;
    RaiseChanged();
    return true;
}

std::string Localization::GetText(std::string_view key) {
    const std::string& code = current_.empty() ? fallback_ : current_;
    if (const Table* table = GetTable(code)) {
        if (auto found = table->find(key); found != table->end()) return found->second;
    }
    // Logged even when the fallback has the text. A key that both tables lack is reported for the
    // current language only.
    ReportMissing(code, key);
    if (code != fallback_) {
        if (const Table* table = GetTable(fallback_)) {
            if (auto found = table->find(key); found != table->end()) return found->second;
        }
    }
    return std::string(key);
}

bool Localization::HasText(std::string_view code, std::string_view key) const {
    const Table* table = GetTable(code);
    return table && table->find(key) != table->end();
}

const Localization::Table* Localization::GetTable(std::string_view code) const {
    auto found = tables_.find(code);
    return found == tables_.end() ? nullptr : &found->second;
}

int Localization::Subscribe(ChangeHandler handler) {
    const int token = nextToken_++;
    subscribers_.push_back({token, std::move(handler)});
    return token;
}

void Localization::Unsubscribe(int token) {
    auto found = std::find_if(subscribers_.begin(), subscribers_.end(),
                              [&](const Subscriber& s) { return s.token == token; });
    if (found == subscribers_.end()) return;
    // During a dispatch the list is being walked by index: mark the entry instead.
    if (dispatchDepth_ > 0) {
        // The entry keeps its slot, so the indexes of the running dispatch stay valid;
        // RaiseChanged erases it at the end.
        found->active = false;
    } else {
        subscribers_.erase(found);
    }
}

// A handler may call SetLanguage and start a dispatch inside this one. The depth count leaves the
// erasing to the outermost, so the list never shrinks under a loop.
void Localization::RaiseChanged() {
    ++dispatchDepth_;
    // Handlers added during the dispatch wait for the next change.
    const std::size_t count = subscribers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!subscribers_[i].active) continue;
        // A copy: the handler may subscribe or unsubscribe, which moves the list.
        const ChangeHandler handler = subscribers_[i].handler;
        // A copy again: a handler that switches the language would otherwise change the string it
        // was given. Handlers later in the list then get the newest code.
        const std::string code = current_;
        handler(code);
    }
    if (--dispatchDepth_ == 0) {
        std::erase_if(subscribers_, [](const Subscriber& s) { return !s.active; });
    }
}

void Localization::ReportMissing(std::string_view code, std::string_view key) {
    std::string id;
    id.reserve(code.size() + 1 + key.size());
    id.append(code).append("/").append(key);
    // insert reports true only for a new "code/key", which is what limits the log to one line per
    // pair.
    if (reportedMissing_.insert(std::move(id)).second) {
        Log().debug("Localization: no text for '{}' in '{}'", key, code);
    }
}

}  // namespace engine
