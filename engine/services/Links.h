#pragma once
// Opening an external link (the store page, a web page) in the system's handler.
// Game code asks the installed service (Services::Links()); tests install a recording one.
#include <string>
#include <vector>

namespace engine {

class ILinks {
public:
    virtual ~ILinks() = default;
    // Hands url to the system; false (and logged) when it could not be handed over. The
    // caller tells the player, in the player's language.
    virtual bool Open(const std::string& url) = 0;
};

// Runs an opener program (xdg-open by default) with the link as its only argument,
// through posix_spawn with an argument vector: no shell ever reads the link. Links
// that are empty, start with '-' (an opener option) or hold a control character are
// refused. The child is reaped in the background.
class DesktopLinks final : public ILinks {
public:
    explicit DesktopLinks(std::string opener = "xdg-open");

    // Whether url may be handed to the opener (see above).
    static bool IsSafeLink(const std::string& url);

    bool Open(const std::string& url) override;

private:
    std::string opener_;
};

// Records the links asked for, for tests.
class RecordingLinks final : public ILinks {
public:
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return answer;
    }

    std::vector<std::string> opened;
    bool answer = true;
};

}  // namespace engine
