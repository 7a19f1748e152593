#pragma once
// Offering a text to the player's share targets (Services::Share()). A phone hands it
// to the system's share sheet; the desktop has none, so the text goes on the clipboard
// and a toast tells the player it was copied. The caller writes that toast's text, in
// the player's language: the engine knows no languages of the game.
// Main thread only.
#include <string>
#include <vector>

namespace engine {

class IShare {
public:
    virtual ~IShare() = default;
    // Shares text, with subject as its title where the target has one (may be empty).
    // copiedNotice is shown when the text was copied instead of shared (empty: nothing
    // is shown). False (and logged) when the text could not be handed on.
    virtual bool ShareText(const std::string& text, const std::string& subject,
                           const std::string& copiedNotice) = 0;
};

// The installed clipboard (Services::Clipboard()) and a short toast
// (Services::Toasts()), both looked up at each call, so the window's clipboard is used
// once the backend installs it.
class DesktopShare final : public IShare {
public:
    bool ShareText(const std::string& text, const std::string& subject, const std::string& copiedNotice) override;
};

// Records what was shared, for tests.
class RecordingShare final : public IShare {
public:
    struct Shared {
        std::string text, subject, copiedNotice;
    };
    bool ShareText(const std::string& text, const std::string& subject, const std::string& copiedNotice) override {
        shared.push_back({text, subject, copiedNotice});
        return answer;
    }

    std::vector<Shared> shared;
    bool answer = true;
};

}  // namespace engine
