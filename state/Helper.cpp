#include "state/Helper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "engine/services/Services.h"
#include "state/Unit.h"

namespace {

constexpr double kUnitStep = 1000.0;
constexpr double kUnitStepDown = 0.001;
constexpr double kNormalMax = 1000000.0;
constexpr double kNormalMin = 1000.0;
// Past this many units the subtrahend is below 1e-15 of the minuend: it cannot show.
constexpr int kMinusUnitLimit = 5;

constexpr int kSecondsPerMinute = 60;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kSecondsPerDay = 86400.0;

// 0.001^exponent, with the exponent in double so far-apart units cannot overflow an int.
double PowerOfStepDown(double exponent) { return std::pow(kUnitStepDown, exponent); }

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

// fmt rounds exact halves to the even neighbour, as the amount texts require.
void AppendAmountTo(std::string& text, const Unit& units, double value, int unit, int decimals) {
    fmt::format_to(std::back_inserter(text), "{:.{}f}", value, std::max(decimals, 0));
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
    while (value > kNormalMax && std::isfinite(value)) {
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

void Helper::AddValue(double& value, int& unit, double valueAdd, int unitAdd) {
    if (unitAdd < unit) {
        value += valueAdd * PowerOfStepDown(static_cast<double>(unit) - unitAdd);
    } else {
        value = value * PowerOfStepDown(static_cast<double>(unitAdd) - unit) + valueAdd;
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
    const int difference = unit - unitMinus;
    if (difference <= kMinusUnitLimit) value -= valueMinus * PowerOfStepDown(difference);
    if (value < 0) {
        valueOut = 0;
        unitOut = 0;
        return;
    }
    FixNumber(value, unit);
    valueOut = value;
    unitOut = unit;
}

bool Helper::IsSmaller(double valueBigger, int unitBigger, double valueSmaller, int unitSmaller) {
    if (unitBigger > unitSmaller) return false;
    if (unitBigger < unitSmaller) return true;
    return valueBigger < valueSmaller;
}

bool Helper::IsEqualOrSmaller(double valueBigger, int unitBigger, double valueSmaller,
                              int unitSmaller) {
    if (unitBigger > unitSmaller) return true;
    if (unitBigger < unitSmaller) return false;
    return !(valueBigger < valueSmaller);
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
    const std::chrono::duration<double> elapsed = GetUtcTime() - ParseTimeString(stamp);
    return elapsed.count();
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
