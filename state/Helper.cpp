#include "state/Helper.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "engine/services/Services.h"
#include "state/Unit.h"

namespace {

constexpr double kUnitStep = 1000.0;
constexpr double kUnitStepDown = 0.001;
// Past this many units the subtrahend is below 1e-15 of the minuend: it cannot show.
constexpr int kMinusUnitLimit = 5;

// 0.001^n from std::pow, taken once. Past the table the power underflows to +0
// (0.001^108 is already below the smallest double), as std::pow gives.
constexpr int kTabledPowers = 128;
const std::array<double, kTabledPowers>& StepDownPowers() {
    static const std::array<double, kTabledPowers> powers = [] {
        std::array<double, kTabledPowers> table{};
        for (int n = 0; n < kTabledPowers; ++n) table[n] = std::pow(kUnitStepDown, n);
        return table;
    }();
    return powers;
}

constexpr int kSecondsPerMinute = 60;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kSecondsPerDay = 86400.0;

// Reads the digits and separators of a stamp from left to right.
class StampReader {
public:
    explicit StampReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return position_ == text_.size(); }

    bool Expect(char c) {
        if (AtEnd() || text_[position_] != c) return false;
        ++position_;
        return true;
    }

    // A decimal number of minDigits to maxDigits digits.
    bool Number(std::size_t minDigits, std::size_t maxDigits, int& out) {
        std::size_t digits = 0;
        int number = 0;
        while (!AtEnd() && digits < maxDigits && text_[position_] >= '0' && text_[position_] <= '9') {
            number = number * 10 + (text_[position_] - '0');
            ++position_;
            ++digits;
        }
        out = number;
        return digits >= minDigits;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// std::string keeps up to this many characters without allocating.
constexpr std::size_t kInPlaceText = 15;
// The most places the short path rounds to (10^19 is the largest power of ten in 64 bits).
constexpr int kShortPathDecimals = 19;

constexpr std::array<std::uint64_t, kShortPathDecimals + 1> kPowersOfTen = [] {
    std::array<std::uint64_t, kShortPathDecimals + 1> powers{};
    std::uint64_t power = 1;
    for (auto& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

[[gnu::always_inline]] inline int DigitCount(std::uint64_t n) {
    // bit_width x log10(2), then one correction.
    const int guess = (std::bit_width(n | 1) * 1233) >> 12;
    return guess + 1 - (n < kPowersOfTen[guess] ? 1 : 0);
}

// The digits of n, written backwards so they end at `end`; two at a time, in 32 bits
// once they fit (a 32-bit division by 100 is a short multiply).
[[gnu::always_inline]] inline void WriteDigitsBefore(char* end, std::uint64_t n) {
    while (n > std::numeric_limits<std::uint32_t>::max()) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    auto small = static_cast<std::uint32_t>(n);
    while (small >= 100) {
        const std::uint32_t rest = small / 100;
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (small - rest * 100), 2);
        small = rest;
    }
    if (small >= 10) {
        std::memcpy(end - 2, kDigitPairs + 2 * small, 2);
    } else {
        end[-1] = static_cast<char>('0' + small);
    }
}

// Copies a few characters with fixed-size moves, the unit suffixes' one to three first;
// a call to memcpy costs more than the whole amount text.
[[gnu::always_inline]] inline void CopyShort(char* to, const char* from, std::size_t count) {
    if (count - 1 < 3) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    } else if (count - 4 < 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count - 8 < 9) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count > 16) {
        std::memcpy(to, from, count);
    }
}

// value x 10^decimals rounded to an integer, exact halves to the even neighbour; false
// when the value is not finite or the result does not fit in 64 bits. A double is
// m x 2^e exactly, so this is m x 10^decimals x 2^e rounded, worked out in integers:
// the same digits as fmt's exact "{:.Nf}", with no floating-point rounding on the way.
bool ScaledDigits(double value, int decimals, std::uint64_t& digits) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7ff);
    if (biasedExponent == 0x7ff || decimals > kShortPathDecimals) return false;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa =
        biasedExponent == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int exponent = (biasedExponent == 0 ? 1 : biasedExponent) - 1075;

    // At most 2^53 x 10^19 < 2^117.
    __extension__ using Wide = unsigned __int128;
    const Wide scaled = static_cast<Wide>(mantissa) * kPowersOfTen[decimals];
    if (exponent >= 0) {
        if (exponent > 11 || (scaled >> (64 - exponent)) != 0) return false;
        digits = static_cast<std::uint64_t>(scaled) << exponent;
        return true;
    }
    const int shift = -exponent;
    if ((scaled >> 64) == 0 && shift < 64) {
        // The usual amount: the product and the rounding fit in 64 bits.
        const auto narrow = static_cast<std::uint64_t>(scaled);
        const std::uint64_t whole = narrow >> shift;
        const std::uint64_t rest = narrow & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        digits = whole + ((rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0);
        return true;
    }
    if (shift >= 118) {
        digits = 0;  // below half of the last place: rounds to zero
        return true;
    }
    const Wide whole = scaled >> shift;
    const Wide rest = scaled - (whole << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    const Wide rounded = whole + ((rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0);
    if ((rounded >> 64) != 0) return false;
    digits = static_cast<std::uint64_t>(rounded);
    return true;
}

// Huge or not finite values, or many places: fmt prints them exactly.
std::string FormattedText(bool cash, const std::string* suffix, double value, int decimals) {
    std::string text = cash ? "$" : "";
    fmt::format_to(std::back_inserter(text), "{:.{}f}", value, decimals);
    if (suffix) text += *suffix;
    return text;
}

// The usual amounts, written in place into the text they return. One text, so it is
// returned without a copy; and nothing reads back what was just written byte by byte
// with wider loads (a copy out of a stack buffer did, and stalled on every call).
template <bool cash>
std::string ShortText(const std::string* suffix, bool negative, std::uint64_t digits, int decimals) {
    const int count = DigitCount(digits);
    const int wholeDigits = count > decimals ? count - decimals : 1;
    const std::size_t numberSize = (cash ? 1 : 0) + (negative ? 1 : 0) +
                                   static_cast<std::size_t>(wholeDigits) +
                                   (decimals > 0 ? static_cast<std::size_t>(decimals) + 1 : 0);
    const std::size_t suffixSize = suffix ? suffix->size() : 0;
    const std::size_t size = numberSize + suffixSize;

    std::string text(kInPlaceText, '\0');  // a fixed size: set with a few stores, no call
    if (size > kInPlaceText) text.resize(size);
    char* const first = text.data();
    char* out = first;
    if (cash) *out++ = '$';
    if (negative) *out++ = '-';
    char* place = first + numberSize;
    for (int i = 0; i < decimals; ++i) {
        *--place = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    if (decimals > 0) *--place = '.';
    WriteDigitsBefore(place, digits);
    if (suffixSize > 0) CopyShort(first + numberSize, suffix->data(), suffixSize);
    text.erase(size);  // sets the length in place; resize() is a library call
    return text;
}

// Any other value. Out of line, so the coin counter's path keeps few registers.
template <bool cash>
[[gnu::noinline]] std::string PlacesText(const std::string* suffix, double value, int decimals) {
    std::uint64_t digits = 0;
    if (!ScaledDigits(value, decimals, digits)) return FormattedText(cash, suffix, value, decimals);
    // fmt keeps the sign of -0 and of what rounds to 0.
    return ShortText<cash>(suffix, std::signbit(value), digits, decimals);
}

// Eight decimal digits of n < 10^8 as characters, the first in the lowest byte: the two
// halves, their pairs and their digits split in parallel lanes of one register.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint32_t n) {
    std::uint64_t lanes = (n / 10000) | (static_cast<std::uint64_t>(n % 10000) << 32);
    const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007F;  // / 100 below 10^4
    lanes = hundreds | ((lanes - hundreds * 100) << 16);
    const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000F;  // / 10 below 100
    lanes = tens | ((lanes - tens * 10) << 8);
    return lanes | 0x3030303030303030;
}

// The coin counter's case, a whole number below 10^8: a shorter way to the same text as
// ShortText.
template <bool cash>
std::string WholeText(const std::string* suffix, std::uint32_t number) {
    const int count = DigitCount(number);
    const std::size_t numberSize = (cash ? 1 : 0) + static_cast<std::size_t>(count);
    const std::size_t suffixSize = suffix ? suffix->size() : 0;
    const std::size_t size = numberSize + suffixSize;
    std::string text(kInPlaceText, '\0');
    if (size > kInPlaceText) text.resize(size);
    char* const first = text.data();
    if (cash) first[0] = '$';
    if constexpr (std::endian::native == std::endian::little) {
        // All eight digits in one store, the leading zeros shifted out; what lands past
        // the number (within the text's 16 bytes) is overwritten or cut below.
        const std::uint64_t digits = EightDigits(number) >> (8 * (8 - count));
        std::memcpy(first + (cash ? 1 : 0), &digits, 8);
    } else {
        WriteDigitsBefore(first + numberSize, number);
    }
    if (suffixSize > 0) CopyShort(first + numberSize, suffix->data(), suffixSize);
    text.erase(size);  // sets the length in place; resize() is a library call
    return text;
}

// The cash sign, the value with `decimals` places (exact halves to the even neighbour,
// as fmt's "{:.Nf}" prints it) and the unit's suffix, read from the suffix text.
template <bool cash>
std::string GeneralText(const Unit& units, double value, int unit, int decimals) {
    const std::string* suffix = unit > 0 ? &units.GetExtensionWithIndex(unit - 1) : nullptr;
    // From 1 up to 2^32 (not negative, not NaN) with no places: the whole part and the
    // fraction are exact (the subtraction loses nothing), so halves are seen exactly and
    // go to the even neighbour whatever the rounding mode.
    if (decimals <= 0 && value >= 1.0 && value < 4294967296.0) {
        const auto whole = static_cast<std::uint32_t>(value);
        const double fraction = value - static_cast<double>(whole);
        const std::uint64_t rounded = std::uint64_t{whole} +
                                      ((fraction > 0.5 || (fraction == 0.5 && (whole & 1) != 0)) ? 1 : 0);
        if (rounded < 100000000) {
            return WholeText<cash>(suffix, static_cast<std::uint32_t>(rounded));
        }
    }
    return PlacesText<cash>(suffix, value, std::max(decimals, 0));
}

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

}  // namespace

int Helper::FixUnit(double& value, int& unit) {
    while (value > kNormalMax && std::isfinite(value) && unit < std::numeric_limits<int>::max()) {
        value /= kUnitStep;
        ++unit;
    }
    return unit;
}

double Helper::FixNumber(double& value, int& unit) {
    while (value < kNormalMin && unit > 0) {
        value *= kUnitStep;
        --unit;
    }
    return value;
}

double Helper::StepDownPower(long long units) {
    if (units >= 0 && units < kTabledPowers) return StepDownPowers()[units];
    return units < 0 ? std::pow(kUnitStepDown, static_cast<double>(units)) : 0.0;
}

void Helper::AddScaled(double& value, int& unit, double valueAdd, int unitAdd) {
    // Units are subtracted in 64 bits so far-apart units cannot overflow an int.
    if (unitAdd < unit) {
        value += valueAdd * StepDownPower(static_cast<long long>(unit) - unitAdd);
    } else {
        value = value * StepDownPower(static_cast<long long>(unitAdd) - unit) + valueAdd;
        unit = unitAdd;
    }
    FixUnit(value, unit);
}

void Helper::AddValue(double& value, int& unit, double valueAdd, int unitAdd, double times) {
    AddValue(value, unit, valueAdd * times, unitAdd);
}

void Helper::AddPercents(double& value, int& unit, double percents, int percent_unit) {
    const double increment = value * percents / 100.0;
    AddValue(value, unit, increment, unit + percent_unit);
}

void Helper::MinusValue(double value, int unit, double valueMinus, int unitMinus, double& valueOut,
                        int& unitOut) {
    if (unit < unitMinus) {
        valueOut = 0;
        unitOut = 0;
        return;
    }
    const long long difference = static_cast<long long>(unit) - unitMinus;
    if (difference <= kMinusUnitLimit) value -= valueMinus * StepDownPowers()[difference];
    if (value < 0) {
        valueOut = 0;
        unitOut = 0;
        return;
    }
    FixNumber(value, unit);
    valueOut = value;
    unitOut = unit;
}

void Helper::GetTimesValue(double coins, int unit, double valueIn, int unitIn, double& valueOut,
                           int& unitOut) {
    valueOut = coins / valueIn;
    unitOut = unit - unitIn;
    FixNumber(valueOut, unitOut);
}

void Helper::GetCashWithTime(double& coins, int& unit, double coins_earn, int unit_earn,
                             double time) {
    coins = coins_earn * time;
    unit = unit_earn;
    FixUnit(coins, unit);
}

void Helper::GetRealExchangeCoins(double& coins, int& unit, double exchange, int unitExchange,
                                  double a, int coinExchangeUnit) {
    coins = exchange * a;
    unit = unitExchange + coinExchangeUnit;
    FixUnit(coins, unit);
}

std::string Helper::GeneralAmountText(const Unit& units, double value, int unit, int decimals, bool cash) {
    if (cash) return GeneralText<true>(units, value, unit, decimals);
    return GeneralText<false>(units, value, unit, decimals);
}

std::string Helper::ConvertToTime(double time) {
    if (!std::isfinite(time) || time < 0) time = 0;
    const double s = std::fmod(time, kSecondsPerMinute);
    const double m = std::fmod((time - s) / kSecondsPerMinute, kSecondsPerMinute);
    const double h = (time - s - kSecondsPerMinute * m) / kSecondsPerHour;
    return fmt::format("{:02.0f}:{:02.0f}:{:02.0f}", std::trunc(h), std::trunc(m), std::trunc(s));
}

std::string Helper::ConvertToTime(int time) {
    time = std::max(time, 0);
    return fmt::format("{:02}:{:02}", time / kSecondsPerMinute, time % kSecondsPerMinute);
}

Helper::TimePoint Helper::GetUtcTime() { return engine::Services::Clock().UtcNow(); }

std::string Helper::GetUtcTimeString() { return ToTimeString(GetUtcTime()); }

std::string Helper::GetUtcTimeStringNonHours() { return ToDayString(GetUtcTime()); }

std::string Helper::GetDefaultUTCTimeString() { return "01/01/2000"; }

Helper::TimePoint Helper::GetDefaultUTCTime() {
    using namespace std::chrono;
    return sys_days{year{2000} / January / 1};
}

std::string Helper::ToTimeString(TimePoint moment) {
    using namespace std::chrono;
    const sys_seconds wholeSeconds = floor<seconds>(moment);
    const sys_days day = floor<days>(wholeSeconds);
    const hh_mm_ss clock{wholeSeconds - day};
    return ToDayString(moment) + fmt::format(" {:02}:{:02}:{:02}", clock.hours().count(),
                                             clock.minutes().count(), clock.seconds().count());
}

std::string Helper::ToDayString(TimePoint moment) {
    using namespace std::chrono;
    const year_month_day date{floor<days>(moment)};
    return fmt::format("{:02}/{:02}/{:04}", static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
}

std::optional<Helper::TimePoint> Helper::TryParseTimeString(std::string_view stamp) {
    using namespace std::chrono;
    StampReader reader(Trim(stamp));
    int monthNumber = 0, dayNumber = 0, yearNumber = 0;
    if (!reader.Number(1, 2, monthNumber) || !reader.Expect('/') || !reader.Number(1, 2, dayNumber) ||
        !reader.Expect('/') || !reader.Number(4, 4, yearNumber)) {
        return std::nullopt;
    }
    int hourNumber = 0, minuteNumber = 0, secondNumber = 0;
    if (!reader.AtEnd()) {
        if (!reader.Expect(' ') || !reader.Number(1, 2, hourNumber) || !reader.Expect(':') ||
            !reader.Number(1, 2, minuteNumber) || !reader.Expect(':') ||
            !reader.Number(1, 2, secondNumber) || !reader.AtEnd()) {
            return std::nullopt;
        }
    }
    const year_month_day date{year{yearNumber}, month{static_cast<unsigned>(monthNumber)},
                              day{static_cast<unsigned>(dayNumber)}};
    if (!date.ok() || hourNumber > 23 || minuteNumber > 59 || secondNumber > 59) return std::nullopt;

    const sys_seconds moment =
        sys_days{date} + hours{hourNumber} + minutes{minuteNumber} + seconds{secondNumber};
    // The clock's time points cover about 1678 to 2262; outside that they would overflow.
    if (moment < ceil<seconds>(TimePoint::min()) || moment > floor<seconds>(TimePoint::max())) {
        return std::nullopt;
    }
    return time_point_cast<TimePoint::duration>(moment);
}

Helper::TimePoint Helper::ParseTimeString(std::string_view stamp) {
    return TryParseTimeString(stamp).value_or(GetDefaultUTCTime());
}

double Helper::GetElapsedSeconds(std::string_view stamp) {
    using namespace std::chrono;
    // The clock counts nanoseconds in 64 bits, so two moments more than 292 years apart
    // (a stamp of 1700) overflow when subtracted; whole seconds cannot, the rest is small.
    const TimePoint now = GetUtcTime();
    const TimePoint then = ParseTimeString(stamp);
    const sys_seconds nowSeconds = floor<seconds>(now);
    const sys_seconds thenSeconds = floor<seconds>(then);
    const duration<double> rest = (now - nowSeconds) - (then - thenSeconds);
    return static_cast<double>((nowSeconds - thenSeconds).count()) + rest.count();
}

double Helper::GetElapsedDays(std::string_view stamp) {
    return GetElapsedSeconds(stamp) / kSecondsPerDay;
}

int Helper::GetElapsedCalendarDays(std::string_view stamp) {
    using namespace std::chrono;
    const sys_days today = floor<days>(GetUtcTime());
    const sys_days then = floor<days>(ParseTimeString(stamp));
    return static_cast<int>((today - then).count());
}
