#pragma once
// Big amounts, count-down texts and stored time stamps.
//
// An amount is a double value and an int unit standing for value x 1000^unit; owners
// keep the two side by side (Coins and CoinUnit). It is normal when value <= 1,000,000
// and, above unit 0, value >= 1000. Comparisons look at the unit first, so they are
// only right for normal amounts.
//
// A time stamp is text in the fixed form "MM/dd/yyyy HH:mm:ss", written from UTC
// whatever the device's culture; "01/01/2000" is the stamp for never, and a date
// alone reads as midnight. All "now" readings go through engine::Clock, so tests move
// time with a TestClock.
//
// Malformed stamps: a stamp that does not parse (empty, garbled, an impossible date
// such as 02/30/2024, or a moment the clock cannot represent) reads as never, midnight
// of 1 January 2000. That is what a stamp that was never written reads as, and it
// keeps every timer safe: the time elapsed since it is long, so cool-downs count as
// over instead of locking a feature for good, callers that cap the elapsed time still
// cap it, and the next write stores a good stamp again.
//
// Main thread only.
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/Clock.h"

class Unit;

class Helper {
public:
    using TimePoint = engine::IClock::TimePoint;

    Helper() = delete;

    // Raises to normal form: while value > 1,000,000, value / 1000 and unit + 1.
    // Returns the new unit. Stops on a value that is not finite, and at the largest int
    // unit (a damaged store's), which then keeps the rest of the value.
    static int FixUnit(double& value, int& unit);
    // Lowers to normal form: while value < 1000 and unit > 0, value x 1000 and unit - 1.
    // Returns the new value.
    static double FixNumber(double& value, int& unit);

    // Adds (valueAdd, unitAdd) in place, then raises.
    static void AddValue(double& value, int& unit, double valueAdd, int unitAdd) {
        // Far apart, the smaller operand cannot show in the sum: the larger one is the
        // result, bit for bit, and it needs no raising. Inline, as payouts onto a big
        // balance are the common case late in the game.
        if (unitAdd < unit) {
            if (FarApart(unit, unitAdd) && SmallerCannotShow(valueAdd, value)) return;
        } else if (FarApart(unitAdd, unit) && SmallerCannotShow(value, valueAdd)) {
            value = valueAdd;
            unit = unitAdd;
            return;
        }
        AddScaled(value, unit, valueAdd, unitAdd);
    }
    // Adds valueAdd x times at unitAdd in place, then raises.
    static void AddValue(double& value, int& unit, double valueAdd, int unitAdd, double times);
    // Grows the amount by the percentage (percents, percent_unit).
    static void AddPercents(double& value, int& unit, double percents, int percent_unit);
    // (value, unit) minus (valueMinus, unitMinus) into the outputs: (0, 0) when the result
    // would be negative or the subtrahend has the larger unit; a subtrahend more than five
    // units smaller is ignored. The result is lowered.
    static void MinusValue(double value, int unit, double valueMinus, int unitMinus,
                           double& valueOut, int& unitOut);

    // True when the first amount is strictly less than the second. Inline: the shop and
    // the HUD ask it for every price on every refresh.
    static bool IsSmaller(double valueBigger, int unitBigger, double valueSmaller, int unitSmaller) {
        if (unitBigger > unitSmaller) return false;
        if (unitBigger < unitSmaller) return true;
        return valueBigger < valueSmaller;
    }
    // True when the second amount is at most the first; the exact complement of IsSmaller.
    static bool IsEqualOrSmaller(double valueBigger, int unitBigger, double valueSmaller,
                                 int unitSmaller) {
        if (unitBigger > unitSmaller) return true;
        if (unitBigger < unitSmaller) return false;
        return !(valueBigger < valueSmaller);
    }

    // 0.001^units, the scale between amounts `units` apart: bit for bit what
    // std::pow(0.001, units) gives, from a table taken once.
    static double StepDownPower(long long units);

    // (coins, unit) divided by (valueIn, unitIn) into the outputs, then lowered.
    static void GetTimesValue(double coins, int unit, double valueIn, int unitIn, double& valueOut,
                              int& unitOut);
    // A rate (coins_earn, unit_earn) per second times `time` seconds, raised.
    static void GetCashWithTime(double& coins, int& unit, double coins_earn, int unit_earn,
                                double time);
    // (exchange, unitExchange) times (a, coinExchangeUnit), raised.
    static void GetRealExchangeCoins(double& coins, int& unit, double exchange, int unitExchange,
                                     double a, int coinExchangeUnit);

    // Amount text: the value rounded to `decimals` places (0: a whole number, halves to
    // the even neighbour) followed, above unit 0, by the suffix of unit - 1, e.g. "1234K".
    static std::string AppendAmount(const Unit& units, double value, int unit, int decimals = 0);
    // The same with a leading "$", for coins.
    static std::string AppendCashAmount(const Unit& units, double value, int unit,
                                        int decimals = 0);

    // "hh:mm:ss" for a count-down of `time` seconds; hours are not limited (100:00:00),
    // a fraction of a second is dropped, and a negative time shows as 00:00:00.
    static std::string ConvertToTime(double time);
    // "mm:ss" for a count-down of `time` seconds; minutes are not limited (60:00), and
    // a negative time shows as 00:00.
    static std::string ConvertToTime(int time);

    // The current moment in UTC.
    static TimePoint GetUtcTime();
    // The current moment as a stored time stamp, "MM/dd/yyyy HH:mm:ss".
    static std::string GetUtcTimeString();
    // The current UTC date as a day stamp, "MM/dd/yyyy".
    static std::string GetUtcTimeStringNonHours();
    // The stamp for never, "01/01/2000".
    static std::string GetDefaultUTCTimeString();
    // The moment the never stamp stands for: midnight, 1 January 2000 UTC.
    static TimePoint GetDefaultUTCTime();

    // A moment as a time stamp and as a day stamp (whole seconds, UTC).
    static std::string ToTimeString(TimePoint moment);
    static std::string ToDayString(TimePoint moment);
    // Reads a time stamp or a day stamp; nothing when it is malformed.
    static std::optional<TimePoint> TryParseTimeString(std::string_view stamp);
    // Reads a time stamp or a day stamp; a malformed one reads as never (see above).
    static TimePoint ParseTimeString(std::string_view stamp);

    // Now minus the stamp, in seconds (negative when the stamp lies ahead of the clock).
    static double GetElapsedSeconds(std::string_view stamp);
    // Now minus the stamp, in days (fractional).
    static double GetElapsedDays(std::string_view stamp);
    // Whole calendar days from the stamp's UTC date to today's UTC date (0 on the same day).
    static int GetElapsedCalendarDays(std::string_view stamp);

private:
    static constexpr double kNormalMax = 1000000.0;
    static constexpr double kNormalMin = 1000.0;
    // From this many units apart, an operand of at most kNormalMax scaled down (at most
    // 1e6 x 0.001^7, about 1e-15) is below half the spacing of doubles at kNormalMin
    // (about 5.7e-14), so adding it to an operand of at least kNormalMin gives that
    // operand exactly.
    static constexpr long long kFarApartUnits = 7;

    static constexpr std::uint64_t kNormalMaxBits = std::bit_cast<std::uint64_t>(kNormalMax);
    static constexpr std::uint64_t kNormalMinBits = std::bit_cast<std::uint64_t>(kNormalMin);

    // True when `larger` is at least kFarApartUnits above `smaller`, for larger >= smaller.
    // The difference of two ints fits an unsigned int exactly, so it cannot overflow.
    static bool FarApart(int larger, int smaller) {
        return static_cast<unsigned>(larger) - static_cast<unsigned>(smaller) >=
               static_cast<unsigned>(kFarApartUnits);
    }
    // True when `smaller`, far enough below `larger`, leaves larger unchanged in the sum
    // and larger needs no raising: |smaller| <= kNormalMax and kNormalMin <= larger <=
    // kNormalMax. Compared as bits (positive doubles order as their bits; NaN lies above
    // infinity, a negative larger wraps past the range), with no floating-point compares.
    // A negative larger is left to AddScaled, which gives it the same result.
    static bool SmallerCannotShow(double smaller, double larger) {
        const auto smallerBits = std::bit_cast<std::uint64_t>(smaller);
        const auto largerBits = std::bit_cast<std::uint64_t>(larger);
        return (smallerBits << 1) <= (kNormalMaxBits << 1) &&
               largerBits - kNormalMinBits <= kNormalMaxBits - kNormalMinBits;
    }
    // The sum through the power of 0.001, then raised.
    static void AddScaled(double& value, int& unit, double valueAdd, int unitAdd);
};
