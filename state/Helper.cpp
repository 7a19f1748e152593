#include "state/Helper.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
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

// Below 2^53 every double is held exactly by the integer it rounds to.
constexpr double kExactIntegers = 9007199254740992.0;
// Digits to the right of the point that the short path writes; more go through fmt.
constexpr int kShortPathDecimals = 15;

// The value with `decimals` places, exact halves to the even neighbour, as fmt's
// "{:.Nf}" prints it. The usual amounts take a short path into a stack buffer: a whole
// number through the current rounding (to nearest, halves to even) and to_chars, or
// to_chars' own exact fixed form; the rest (huge, not finite) goes through fmt.
void AppendValueTo(std::string& text, double value, int decimals) {
    if (std::isfinite(value) && std::fabs(value) < kExactIntegers &&
        decimals <= kShortPathDecimals) {
        char digits[64];
        std::to_chars_result written{};
        if (decimals == 0) {
            const double rounded = std::nearbyint(value);
            char* first = digits;
            if (std::signbit(value)) *first++ = '-';  // fmt keeps the sign of -0 and -0.4
            written = std::to_chars(first, std::end(digits),
                                    static_cast<unsigned long long>(std::fabs(rounded)));
        } else {
            written = std::to_chars(digits, std::end(digits), value, std::chars_format::fixed,
                                    decimals);
        }
        if (written.ec == std::errc{}) {
            text.append(digits, written.ptr);
            return;
        }
    }
    fmt::format_to(std::back_inserter(text), "{:.{}f}", value, decimals);
}

void AppendAmountTo(std::string& text, const Unit& units, double value, int unit, int decimals) {
    AppendValueTo(text, value, std::max(decimals, 0));
    if (unit > 0) text += units.GetExtensionWithIndex(unit - 1);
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

std::string Helper::AppendAmount(const Unit& units, double value, int unit, int decimals) {
    std::string text;
    AppendAmountTo(text, units, value, unit, decimals);
    return text;
}

std::string Helper::AppendCashAmount(const Unit& units, double value, int unit, int decimals) {
    std::string text = "$";
    AppendAmountTo(text, units, value, unit, decimals);
    return text;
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
