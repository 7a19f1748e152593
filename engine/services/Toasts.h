#pragma once
// Short system messages over the game ("toasts"). A service takes them from any caller;
// an on-screen drawer (a scene object) takes them from the service one by one, so the
// player reads every alert the game raises.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace engine {

struct Toast {
    std::string text;
    int length = 0;  // 0 short, 1 long

    // How long a drawer keeps a toast of that length on screen (seconds).
    static constexpr double kShortSeconds = 2.0;
    static constexpr double kLongSeconds = 3.5;
    double Seconds() const { return length == 1 ? kLongSeconds : kShortSeconds; }
};

class IToasts {
public:
    virtual ~IToasts() = default;
    // Shows text for a short (0) or long (1) time.
    virtual void Show(const std::string& text, int length) = 0;
    // The drawer's side: moves the oldest toast not yet drawn into `toast`; false when
    // none waits.
    virtual bool TakeNext(Toast& toast) = 0;
};

// Logs "[Toast] <text>", queues the toast for the drawer and keeps the latest ones.
class DesktopToasts final : public IToasts {
public:
    static constexpr std::size_t kKept = 8;

    void Show(const std::string& text, int length) override;
    bool TakeNext(Toast& toast) override;
    // Oldest first, at most kKept.
    const std::deque<Toast>& Recent() const { return recent_; }
    // Not yet drawn, oldest first, at most kKept (a drawer that never runs loses the oldest).
    std::size_t PendingCount() const { return pending_.size(); }

private:
    std::deque<Toast> recent_;
    std::deque<Toast> pending_;
};

// Records every toast, for tests; a drawer takes them in order as well.
class RecordingToasts final : public IToasts {
public:
    void Show(const std::string& text, int length) override { shown.push_back({text, length}); }
    bool TakeNext(Toast& toast) override {
        if (taken >= shown.size()) return false;
        toast = shown[taken++];
        return true;
    }

    std::vector<Toast> shown;
    std::size_t taken = 0;  // how many of `shown` a drawer took
};

}  // namespace engine
