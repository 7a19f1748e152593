/*
 * Answers permission requests through a queue that Poll empties, so a receiver never runs inside
 * Request. The desktop queues a success each time, while the scripted variant takes its next word
 * at the request and changes its granted state only on delivery.
 */
#include "engine/services/Permissions.h"

#include "engine/core/Log.h"

namespace engine {

namespace {

// Splits at commas, trims spaces and tabs and drops blank pieces: "fail, ,success" gives two
// words. The last piece sets start to size + 1, which ends the loop.
std::vector<std::string> SplitScript(const std::string& script) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= script.size()) {
        std::size_t comma = script.find(',', start);
        if (comma == std::string::npos) comma = script.size();
        std::string word = script.substr(start, comma - start);
        const std::size_t first = word.find_first_not_of(" \t");
        if (first != std::string::npos) {
            words.push_back(word.substr(first, word.find_last_not_of(" \t") - first + 1));
        }
        start = comma + 1;
    }
    return words;
}

std::string Answer(int code, const std::string& word) { return std::to_string(code) + "|" + word; }

}  // namespace

void PendingAnswers::Push(PermissionAnswer deliver, std::string answer) {
    queue_.emplace_back(std::move(deliver), std::move(answer));
}

void PendingAnswers::DeliverAll() {
    // Take the queue first: a receiver may request again while we deliver.
    auto due = std::move(queue_);
    // A moved-from vector has no guaranteed content, so it is emptied before receivers can push to
    // it.
    queue_.clear();
    for (auto& [deliver, answer] : due) {
        if (deliver) deliver(answer);
    }
}

void DesktopPermissions::Request(const std::vector<std::string>&, int code,
                                 PermissionAnswer deliver) {
    pending_.Push(std::move(deliver), Answer(code, "success"));
}

void DesktopPermissions::OpenSettings() {
    Log().info("Permissions: the desktop has no settings page for permissions");
}

ScriptedPermissions::ScriptedPermissions(const std::string& script) : words_(SplitScript(script)) {}

void ScriptedPermissions::Request(const std::vector<std::string>& names, int code,
                                  PermissionAnswer deliver) {
    requested_.push_back(names);
    codes_.push_back(code);
    // With the script "fail", the first request with code 7 gets "7|fail" and the next
    // "7|success".
    const std::string word = next_ < words_.size() ? words_[next_++] : "success";
    if (word == "success") {
        pending_.Push(
            [this, deliver = std::move(deliver)](const std::string& answer) {
                // Set before the receiver runs, so a Check made inside it already sees the grant;
                // a later "fail" does not take it back.
                granted_ = true;
                if (deliver) deliver(answer);
            },
            Answer(code, word));
    } else {
        pending_.Push(std::move(deliver), Answer(code, word));
    }
}

}  // namespace engine
