#pragma once
// The wall clock every time stamp and elapsed-time rule reads. Game code asks the
// installed clock (Services::Clock()); tests install a TestClock and move it.
#include <chrono>

namespace engine {

class IClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~IClock() = default;
    // Current moment in UTC.
    virtual TimePoint UtcNow() const = 0;
    // Offset of local time from UTC at the current moment (seconds east of UTC).
    virtual std::chrono::seconds LocalOffset() const = 0;
    // Current local time (UTC now plus the local offset) as a time point.
    TimePoint LocalNow() const { return UtcNow() + LocalOffset(); }
    // The moment in the world outside, for peers that check time stamps against their own
    // clock (a signed request's window). The same as UtcNow unless the game's time is
    // simulated.
    virtual TimePoint RealUtcNow() const { return UtcNow(); }
};

// The system clock with the process time zone.
class SystemClock final : public IClock {
public:
    TimePoint UtcNow() const override;
    std::chrono::seconds LocalOffset() const override;
};

// A clock that stands still until the test moves it. Its real time is its own, unless a
// real clock is given: a simulated run moves the game's time far ahead of the world's.
class TestClock final : public IClock {
public:
    explicit TestClock(TimePoint start, std::chrono::seconds localOffset = std::chrono::seconds(0))
        : now_(start), offset_(localOffset) {}
    TimePoint UtcNow() const override { return now_; }
    TimePoint RealUtcNow() const override { return real_ ? real_->UtcNow() : now_; }
    // The clock RealUtcNow reads (it must outlive this one); null: this clock's own time.
    void SetRealClock(const IClock* real) { real_ = real; }
    std::chrono::seconds LocalOffset() const override { return offset_; }
    void Set(TimePoint t) { now_ = t; }
    void Advance(std::chrono::duration<double> d) {
        now_ += std::chrono::duration_cast<TimePoint::duration>(d);
    }
    void SetLocalOffset(std::chrono::seconds offset) { offset_ = offset; }

private:
    TimePoint now_;
    std::chrono::seconds offset_;
    const IClock* real_ = nullptr;
};

}  // namespace engine
