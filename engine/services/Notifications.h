#pragma once
// Local notifications: scheduled now, shown by the system after a delay even when the
// game is closed.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct LocalNotification {
    enum Flags : unsigned {
        kNone = 0,
        kSound = 1 << 0,
        kVibration = 1 << 1,
        kLights = 1 << 2,
    };

    std::string title;
    std::string description;
    double delaySeconds = 0;  // seconds from now
    std::string smallIcon;
    std::string largeIcon;
    std::string sound;
    std::string channel;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;  // accent colour
    unsigned flags = kNone;
};

class INotifications {
public:
    virtual ~INotifications() = default;
    virtual void Schedule(const LocalNotification& notification) = 0;
    // Cancels every pending notification of the game.
    virtual void CancelAll() = 0;
};

// Keeps the pending notifications in memory and appends each schedule and cancel as
// one JSON line to a journal file (notifications.jsonl in the data directory).
class DesktopNotifications final : public INotifications {
public:
    explicit DesktopNotifications(std::filesystem::path journal);

    void Schedule(const LocalNotification& notification) override;
    void CancelAll() override;

    const std::vector<LocalNotification>& Pending() const { return pending_; }
    const std::filesystem::path& Journal() const { return journal_; }

private:
    void Append(const std::string& line);

    std::filesystem::path journal_;
    std::vector<LocalNotification> pending_;
};

// Records calls, for tests.
class RecordingNotifications final : public INotifications {
public:
    void Schedule(const LocalNotification& notification) override {
        scheduled.push_back(notification);
    }
    void CancelAll() override { ++cancelAllCount; }

    std::vector<LocalNotification> scheduled;
    int cancelAllCount = 0;
};

}  // namespace engine
