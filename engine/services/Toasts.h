#pragma once
// Short system messages over the game ("toasts").
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace engine {

struct Toast {
    std::string text;
    int length = 0;  // 0 short, 1 long
};

class IToasts {
public:
    virtual ~IToasts() = default;
    // Shows text for a short (0) or long (1) time.
    virtual void Show(const std::string& text, int length) = 0;
};

// Logs "[Toast] <text>" and keeps the latest toasts for an on-screen drawer.
class DesktopToasts final : public IToasts {
public:
    static constexpr std::size_t kKept = 8;

    void Show(const std::string& text, int length) override;
    // Oldest first, at most kKept.
    const std::deque<Toast>& Recent() const { return recent_; }

private:
    std::deque<Toast> recent_;
};

// Records every toast, for tests.
class RecordingToasts final : public IToasts {
public:
    void Show(const std::string& text, int length) override { shown.push_back({text, length}); }

    std::vector<Toast> shown;
};

}  // namespace engine
