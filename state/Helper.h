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
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/Clock.h"
#include "state/Unit.h"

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
    // Inline (below): the HUD's coin counter shows one on every refresh.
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

    // The amount texts' short path, the coin counter's: no places, a value from +0 up to,
    // not including, the first that rounds to eight digits, and a unit with a packed
    // suffix. Positive doubles order as their bits, and a negative one, NaN or an
    // infinity has bits above these, so one unsigned compare sorts out every other value.
    static constexpr std::uint64_t kPackedWholeEndBits = std::bit_cast<std::uint64_t>(9999999.5);
    // std::string keeps up to this many characters without allocating.
    static constexpr std::size_t kInPlaceText = 15;
    // "000" to "999" as characters, the first in the lowest byte.
    static constexpr std::array<std::uint32_t, 1000> kDigitTriples = [] {
        std::array<std::uint32_t, 1000> triples{};
        for (std::uint32_t n = 0; n < 1000; ++n) {
            triples[n] = ('0' + n / 100) | ('0' + n / 10 % 10) << 8 | ('0' + n % 10) << 16;
        }
        return triples;
    }();
    // By the position of a number's highest set bit (0 for 0 and 1): how many digits the
    // smallest such number has, and from which number on they are one more.
    struct DigitsOfWidth {
        std::uint32_t digits;
        std::uint32_t moreFrom;
    };
    static constexpr std::array<DigitsOfWidth, 32> kDigitsOfWidth = [] {
        std::array<DigitsOfWidth, 32> widths{};
        for (int bit = 0; bit < 32; ++bit) {
            const std::uint64_t smallest = bit == 0 ? 0 : std::uint64_t{1} << bit;
            std::uint64_t power = 10;
            std::uint32_t digits = 1;
            while (power <= smallest) {
                power *= 10;
                ++digits;
            }
            const bool oneMore = power < (std::uint64_t{2} << bit);
            widths[bit] = {digits, oneMore ? static_cast<std::uint32_t>(power) : ~0u};
        }
        return widths;
    }();

    template <bool cash>
    static std::string AmountText(const Unit& units, double value, int unit, int decimals);
    template <bool cash>
    static std::string PackedWholeText(const PackedSuffix& suffix, double value);
    // Every other amount text, out of line, from the suffix's own text.
    static std::string GeneralAmountText(const Unit& units, double value, int unit, int decimals,
                                         bool cash);
};

inline std::string Helper::AppendAmount(const Unit& units, double value, int unit, int decimals) {
    return AmountText<false>(units, value, unit, decimals);
}

inline std::string Helper::AppendCashAmount(const Unit& units, double value, int unit, int decimals) {
    return AmountText<true>(units, value, unit, decimals);
}

template <bool cash>
[[gnu::always_inline]] inline std::string Helper::AmountText(const Unit& units, double value, int unit,
                                                             int decimals) {
    if (std::endian::native == std::endian::little && decimals <= 0 &&
        std::bit_cast<std::uint64_t>(value) < kPackedWholeEndBits && units.HasPackedSuffix(unit)) {
        return PackedWholeText<cash>(units.GetPackedSuffix(unit), value);
    }
    return GeneralAmountText(units, value, unit, decimals, cash);
}

// A whole number of up to seven digits and a packed suffix, set in two words and stored
// into the text's in-place buffer at once. One 16-byte store, so a copy of the text that
// reads it back in wider pieces is forwarded from the store rather than stalled waiting
// for it. The digits come from independent divisions and table reads, and their count
// beside them: a short chain from the value to the text.
template <bool cash>
[[gnu::always_inline]] inline std::string Helper::PackedWholeText(const PackedSuffix& suffix, double value) {
    // Above 2^52 doubles are whole numbers, so adding 2^52 rounds the value to one, in the
    // rounding mode in force: to nearest, halves to even, as the game never changes it.
    // The sum's low mantissa bits are then that whole number.
    const auto number = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(value + 0x1p52));
    const DigitsOfWidth& width = kDigitsOfWidth[std::bit_width(number | 1) - 1];
    const std::uint32_t count = width.digits + (number >= width.moreFrom ? 1 : 0);  // 1 to 7
    const std::uint32_t thousands = number / 1000;
    const std::uint32_t millions = number / 1000000;
    // A '0' and the seven digits with leading zeros, the last at byte 7.
    const std::uint64_t characters = '0' | std::uint64_t{'0' + millions} << 8 |
                                     std::uint64_t{kDigitTriples[thousands - millions * 1000]} << 16 |
                                     std::uint64_t{kDigitTriples[number - thousands * 1000]} << 40;
    // The suffix follows at byte 8; shifting both right drops the leading zeros, but one
    // for the '$' to replace.
    const unsigned dropBits = 8 * (7 - count) + (cash ? 0 : 8);  // 0 to 56
    __extension__ using Bytes16 = unsigned __int128;
    const Bytes16 shifted = (characters | Bytes16{suffix.text} << 64) >> (dropBits & 63);
    using Words = std::uint64_t __attribute__((vector_size(16)));
    const Words words = {static_cast<std::uint64_t>(shifted) ^ (cash ? '0' ^ '$' : 0),
                         static_cast<std::uint64_t>(shifted >> 64)};
    // The '$', seven digits, a suffix and the zero after them fill the in-place buffer at most.
    static_assert(1 + 7 + PackedSuffix::kMaxSize <= kInPlaceText);
    std::string text(kInPlaceText, '\0');
    std::memcpy(text.data(), &words, sizeof(words));
    const std::size_t size = (cash ? 1 : 0) + count + suffix.size;
    // Sets the length in place: erasing up to the end is a store, with no bounds check.
    text.erase(text.begin() + static_cast<std::ptrdiff_t>(size), text.end());
    return text;
}
