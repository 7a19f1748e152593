/*
 * Checks the Helper rules for amounts, their printed texts, countdowns and UTC stamps. An amount
 * is a value and a unit, standing for value * 1000^unit, and the rules move it between units to
 * keep the value in a readable range. Tables with worked results come first; after them the
 * namespace before holds plain versions of the same rules, and edge values and seeded random
 * amounts go through both, to be compared bit by bit or character by character. The stamp tests
 * run on a TestClock installed in the service registry, so elapsed times are exact.
 */
#include "state/Helper.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "state/Unit.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The quantity is value * 1000^unit, so {2000, 1} and {2, 2} stand for the same amount.
struct Amount {
    double value;
    int unit;
};

std::ostream& operator<<(std::ostream& out, const Amount& a) {
    return out << "(" << a.value << ", " << a.unit << ")";
}

// The unit must match exactly, while the value may differ by a few units in the last place, as the
// rules multiply and divide by inexact powers.
void ExpectAmount(const Amount& actual, const Amount& expected) {
    EXPECT_EQ(actual.unit, expected.unit) << "got " << actual << ", want " << expected;
    EXPECT_DOUBLE_EQ(actual.value, expected.value) << "got " << actual << ", want " << expected;
}

// FixUnit raises while the value is above 1000000, so 1000000 itself stays: 5e12 at unit 0 goes
// through 5e9 and 5e6 to 5000 at unit 3. FixNumber lowers while the value is below 1000 and the
// unit above 0, so 2.5 at unit 3 becomes 2500 at unit 2, and zero goes down to unit 0.
TEST(HelperTest, NormalisesAtTheUnitBoundaries) {
    const struct {
        Amount in;
        Amount raised;   // after FixUnit
        Amount lowered;  // after FixNumber
    } cases[] = {
        {{1000000, 0}, {1000000, 0}, {1000000, 0}},
        {{1000000.5, 0}, {1000.0005, 1}, {1000000.5, 0}},
        {{1000, 1}, {1000, 1}, {1000, 1}},
        {{999, 1}, {999, 1}, {999000, 0}},
        {{5e12, 0}, {5000, 3}, {5e12, 0}},
        {{2.5, 3}, {2.5, 3}, {2500, 2}},
        {{0, 3}, {0, 3}, {0, 0}},
        {{0.5, 0}, {0.5, 0}, {0.5, 0}},
        // a damaged store's unit: raising stops at the largest int instead of wrapping
        {{5e12, std::numeric_limits<int>::max() - 1}, {5e9, std::numeric_limits<int>::max()},
         {5e12, std::numeric_limits<int>::max() - 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.in);
        Amount raised = c.in;
        // The functions change both arguments in place and also return one of them, the unit here
        // and the value in FixNumber, so the return and the arguments are checked separately.
        EXPECT_EQ(Helper::FixUnit(raised.value, raised.unit), c.raised.unit);
        ExpectAmount(raised, c.raised);

        Amount lowered = c.in;
        EXPECT_DOUBLE_EQ(Helper::FixNumber(lowered.value, lowered.unit), c.lowered.value);
        ExpectAmount(lowered, c.lowered);
    }
}

// Infinity divided by 1000 is still infinity, so raising on size alone would not end.
TEST(HelperTest, RaisingStopsOnAnInfiniteValue) {
    double value = std::numeric_limits<double>::infinity();
    int unit = 2;
    EXPECT_EQ(Helper::FixUnit(value, unit), 2);
}

// The sum takes the larger of the two units and is raised afterwards: 999999 + 2 = 1000001 passes
// the limit and becomes 1000.001 at unit 1. Units may come in either order, as the two 2000.5 rows
// show, and an amount fifty units below leaves no trace in a double.
TEST(HelperTest, AddsAcrossUnits) {
    const struct {
        Amount start;
        Amount add;
        Amount sum;
    } cases[] = {
        {{999999, 0}, {2, 0}, {1000.001, 1}},
        {{2000, 1}, {500, 0}, {2000.5, 1}},
        {{500, 0}, {2000, 1}, {2000.5, 1}},
        {{999999, 2}, {999999, 2}, {1999.998, 3}},
        {{1000, 50}, {1000000, 0}, {1000, 50}},
        {{0, 0}, {1234, 4}, {1234, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.add);
        Amount sum = c.start;
        Helper::AddValue(sum.value, sum.unit, c.add.value, c.add.unit);
        ExpectAmount(sum, c.sum);
    }
}

TEST(HelperTest, AddsAMultipleOfAnAmount) {
    Amount sum{999000, 1};
    // 800 * 2.5 = 2000 is added to 999000, and the 1001000 that results is raised to 1001 at unit
    // 2.
    Helper::AddValue(sum.value, sum.unit, 800, 1, 2.5);
    ExpectAmount(sum, {1001, 2});
}

// The percentage is taken of the amount itself, so 50 percent of 2000 adds 1000 even though the
// amount stands at unit 3. In the second case 800000 * 2.5 = 2000000 passes the limit and is
// raised.
TEST(HelperTest, AddsPercentsWhateverTheUnit) {
    Amount amount{2000, 3};
    Helper::AddPercents(amount.value, amount.unit, 50, 0);
    ExpectAmount(amount, {3000, 3});

    Amount raised{800000, 2};
    Helper::AddPercents(raised.value, raised.unit, 150, 0);
    ExpectAmount(raised, {2000, 3});
}

// The result is clamped to zero at unit 0 when the subtrahend has the larger unit, without
// comparing quantities: {1000000, 1} and {1000, 2} are equal, and {1000000, 1} minus anything at
// unit 2 would end the same way. Otherwise the difference is lowered, as 2000 - 1500 = 500 at unit
// 1 becomes 500000 at unit 0.
TEST(HelperTest, SubtractsClampsAndLowers) {
    const struct {
        Amount from;
        Amount minus;
        Amount result;
    } cases[] = {
        {{1000000, 1}, {1000, 2}, {0, 0}},             // subtrahend has the larger unit
        {{4, 1}, {5, 1}, {0, 0}},                      // would go negative
        {{2000, 1}, {1500, 1}, {500000, 0}},           // lowered after subtracting
        {{2000, 3}, {2000, 3}, {0, 0}},                // exactly zero lowers to unit 0
        {{5000, 2}, {2000000, 1}, {3000, 2}},
        {{1000, 5}, {1000000, 0}, {999999.999999, 4}}, // five units apart still counts
        {{1000, 6}, {1000000, 0}, {1000, 6}},          // six units apart is ignored
        {{1000, 7}, {1000, 0}, {1000, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " - " << c.minus);
        // A result that was never written would show as -1 at unit -1.
        Amount result{-1, -1};
        Helper::MinusValue(c.from.value, c.from.unit, c.minus.value, c.minus.unit, result.value,
                           result.unit);
        ExpectAmount(result, c.result);
    }
}

// The balance comes first: IsSmaller means "cannot pay", IsEqualOrSmaller "can pay".
TEST(HelperTest, ComparesByUnitFirstAndTheTwoTestsAreComplements) {
    const struct {
        Amount balance;
        Amount price;
        bool smaller;
    } cases[] = {
        {{999, 2}, {1000000, 1}, false},  // units decide, even for the same quantity
        {{1000000, 1}, {1000, 2}, true},
        {{1000, 1}, {1000, 1}, false},
        {{999.5, 0}, {1000, 0}, true},
        {{1001, 0}, {1000, 0}, false},
        {{0, 0}, {0, 0}, false},
        {{std::nan(""), 0}, {1, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " vs " << c.price);
        const bool smaller = Helper::IsSmaller(c.balance.value, c.balance.unit, c.price.value, c.price.unit);
        const bool equalOrSmaller =
            Helper::IsEqualOrSmaller(c.balance.value, c.balance.unit, c.price.value, c.price.unit);
        EXPECT_EQ(smaller, c.smaller);
        // The two tests must disagree even for NaN, where a plain comparison is false: the balance
        // then counts as not smaller, so the second test is true.
        EXPECT_NE(smaller, equalOrSmaller);
    }
}

// These helpers also bring their results to a fitting unit. For the first quotient, 5000 / 10000 =
// 0.5 at unit 2 is lowered twice to 500000 at unit 0; for the second, 0.5 is already at unit 0 and
// stays.
TEST(HelperTest, DividesMultipliesAndScalesByTime) {
    Amount quotient;
    Helper::GetTimesValue(5000, 2, 10000, 0, quotient.value, quotient.unit);
    ExpectAmount(quotient, {500000, 0});
    Helper::GetTimesValue(5000, 0, 10000, 0, quotient.value, quotient.unit);
    ExpectAmount(quotient, {0.5, 0});

    Amount cash;
    // 1500 * 86400 = 129600000 at unit 1, raised once to 129600 at unit 2.
    Helper::GetCashWithTime(cash.value, cash.unit, 1500, 1, 86400);
    ExpectAmount(cash, {129600, 2});

    Amount product;
    // 2000 * 10000 = 20000000 at unit 1 becomes 20000 at unit 2. The same variables are used for
    // the next call, so the outputs must be overwritten and not added to.
    Helper::GetRealExchangeCoins(product.value, product.unit, 2000, 1, 10000, 0);
    ExpectAmount(product, {20000, 2});
    Helper::GetRealExchangeCoins(product.value, product.unit, 5, 0, 10000, 0);
    ExpectAmount(product, {50000, 0});
}

// The amount rules as they were written before the power table, the far-apart short
// cuts and the short text path: every result must stay bit for bit the same.
namespace before {

// The factor that carries a value up by that many units: 500 at unit 0 is 500 * 0.001^1 = 0.5 at
// unit 1.
double Power(double exponent) { return std::pow(0.001, exponent); }

void FixUnit(double& value, int& unit) {
    // The limit is exclusive, and the finite test ends the loop for infinity, which division does
    // not make smaller. NaN fails the first comparison and is left alone.
    while (value > 1000000.0 && std::isfinite(value)) {
        value /= 1000.0;
        ++unit;
    }
}

void FixNumber(double& value, int& unit) {
    // Zero stays below 1000 however often it is multiplied, so the unit is what ends the loop for
    // it.
    while (value < 1000.0 && unit > 0) {
        value *= 1000.0;
        --unit;
    }
}

// The amount with the smaller unit is scaled to the larger one before adding. The order of the
// operations matters, since the comparison is by bits: a sum that is equal on paper could round
// differently.
void AddValue(double& value, int& unit, double valueAdd, int unitAdd) {
    if (unitAdd < unit) {
        value += valueAdd * Power(static_cast<double>(unit) - unitAdd);
    } else {
        // Equal units come here too, with a factor of 0.001^0 = 1. The difference is taken in
        // double, so units far apart cannot overflow an int.
        value = value * Power(static_cast<double>(unitAdd) - unit) + valueAdd;
        unit = unitAdd;
    }
    FixUnit(value, unit);
}

// The outputs are written on each of the three ways out, and the inputs are copies, so lowering
// the value here does not touch the caller's amounts.
void MinusValue(double value, int unit, double valueMinus, int unitMinus, double& valueOut,
                int& unitOut) {
    if (unit < unitMinus) {
        valueOut = 0;
        unitOut = 0;
        return;
    }
    const int difference = unit - unitMinus;
    // At six units or more the subtrahend is left out altogether: 1000000 at unit 0 taken from
    // 1000 at unit 6 would be 1e-12.
    if (difference <= 5) value -= valueMinus * Power(difference);
    // This must come before the lowering, because a negative value is below 1000 and would be
    // multiplied down to unit 0.
    if (value < 0) {
        valueOut = 0;
        unitOut = 0;
        return;
    }
    FixNumber(value, unit);
    valueOut = value;
    unitOut = unit;
}

// Despite the parameter names, the first amount is the one tested for being smaller. Different
// units settle it, and the values count when the units are equal.
bool IsSmaller(double valueBigger, int unitBigger, double valueSmaller, int unitSmaller) {
    if (unitBigger > unitSmaller) return false;
    if (unitBigger < unitSmaller) return true;
    return valueBigger < valueSmaller;
}

// The suffix of unit 1 is row 0 of the table, hence unit - 1; unit 0 and negative units get none.
// Negative decimals are treated as 0.
std::string AppendAmount(const Unit& units, double value, int unit, int decimals) {
    std::string text;
    fmt::format_to(std::back_inserter(text), "{:.{}f}", value, std::max(decimals, 0));
    if (unit > 0) text += units.GetExtensionWithIndex(unit - 1);
    return text;
}

}  // namespace before

// Unlike ==, this tells 0.0 from -0.0 and accepts a NaN as equal to itself when the bits agree.
bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Values around every threshold the rules test, and the ones no amount should be.
std::vector<double> EdgeValues() {
    // The neighbours of 1000 and 1000000 sit one step on each side of the limits for lowering and
    // raising. 4503599627370495.5 is 2^52 - 0.5, the largest double with a fraction of one half,
    // and 9007199254740992 is 2^53, from where not each whole number can be held.
    const double inf = std::numeric_limits<double>::infinity();
    return {0.0, -0.0, 0.4, 0.5, 1.5, 2.5, -0.4, -2.5, 999.5, 1000.0, std::nextafter(1000.0, 0.0),
            std::nextafter(1000.0, inf), 512.0, 123456.5, 999999.5, 1000000.0,
            std::nextafter(1000000.0, 0.0), std::nextafter(1000000.0, inf), 1000000.5, 2e6, -1000.0,
            -1000000.0, 5e-324, 1e-300, 1e15, 4503599627370495.5, 9007199254740991.0,
            9007199254740992.0, 1e17, 1e300, std::numeric_limits<double>::max(), inf, -inf,
            std::numeric_limits<double>::quiet_NaN()};
}

// Unit gaps at the short cuts' edges and past the power table's end.
constexpr int kEdgeGaps[] = {0, 1, 4, 5, 6, 7, 8, 20, 106, 107, 108, 127, 128, 129, 1000};

// Draws amounts of every kind: normal ones, any magnitude, any bit pattern.
class AmountSource {
public:
    // Five kinds with equal chances: amounts in the normal range, amounts from zero up, the edge
    // values, magnitudes spread evenly over the powers of ten, and raw bits.
    double Value() {
        switch (Pick(5)) {
            case 0: return std::uniform_real_distribution<double>(1000.0, 1000000.0)(random_);
            case 1: return std::uniform_real_distribution<double>(0.0, 1000000.0)(random_);
            case 2: return edges_[Pick(static_cast<int>(edges_.size()))];
            case 3: {
                // Drawing the exponent evenly makes tiny and huge values as frequent as those in
                // between; about one in ten is negative.
                const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-20, 25)(random_));
                return Pick(10) == 0 ? -magnitude : magnitude;
            }
            // Raw bits also give infinities, NaNs with different payloads and subnormal values.
            default: return std::bit_cast<double>(random_());
        }
    }
    int Unit() {
        switch (Pick(3)) {
            case 0: return Pick(40);
            // Gives -3 to 296, so that negative units, as a damaged store might hold, are tried
            // too.
            case 1: return Pick(300) - 3;
            default: return kEdgeGaps[Pick(static_cast<int>(std::size(kEdgeGaps)))];
        }
    }
    // A second unit: mostly near the first, often at an edge gap from it.
    int UnitNear(int unit) {
        // The small gaps of 0 to 14 cover both sides of the limit of five units used by
        // subtraction.
        const int gap = Pick(2) == 0 ? Pick(15) : kEdgeGaps[Pick(static_cast<int>(std::size(kEdgeGaps)))];
        return Pick(2) == 0 ? unit + gap : unit - gap;
    }
    int Decimals() {
        // Repeated entries weight the draw towards 0 and 2 places; -1 and the large counts are the
        // unusual ones.
        constexpr int kDecimals[] = {0, 0, 0, 1, 2, 2, 3, -1, 6, 15, 16, 20};
        return kDecimals[Pick(static_cast<int>(std::size(kDecimals)))];
    }

private:
    // The distribution includes both ends, hence count - 1; count must be at least 1.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    // A fixed seed, so that a mismatch found once comes up again on the next run.
    std::mt19937_64 random_{20240131};
    std::vector<double> edges_ = EdgeValues();
};

// Runs one case of every rule against the old formulas; stops reporting after a few.
class SameAsBefore {
public:
    // Both versions start from equal copies, since adding changes its first amount in place.
    void Check(double a, int unitA, double b, int unitB) {
        Amount now{a, unitA}, old{a, unitA};
        Helper::AddValue(now.value, now.unit, b, unitB);
        before::AddValue(old.value, old.unit, b, unitB);
        Expect(now, old, "add", a, unitA, b, unitB);

        // Starting from -1 makes an output that one version leaves unwritten show up as a
        // difference.
        Amount nowMinus{-1, -1}, oldMinus{-1, -1};
        Helper::MinusValue(a, unitA, b, unitB, nowMinus.value, nowMinus.unit);
        before::MinusValue(a, unitA, b, unitB, oldMinus.value, oldMinus.unit);
        Expect(nowMinus, oldMinus, "minus", a, unitA, b, unitB);

        const bool smaller = before::IsSmaller(a, unitA, b, unitB);
        // IsEqualOrSmaller is held to the opposite of the old IsSmaller, so both functions are
        // checked against a single old result.
        if (Helper::IsSmaller(a, unitA, b, unitB) != smaller ||
            Helper::IsEqualOrSmaller(a, unitA, b, unitB) == smaller) {
            Report("compare", a, unitA, b, unitB);
        }
        ++cases;
    }

    int cases = 0;
    int mismatches = 0;

private:
    void Expect(const Amount& now, const Amount& old, const char* rule, double a, int unitA, double b,
                int unitB) {
        if (now.unit != old.unit || !SameBits(now.value, old.value)) {
            Report(rule, a, unitA, b, unitB, testing::Message() << ": got " << now << ", before " << old);
        }
    }
    void Report(const char* rule, double a, int unitA, double b, int unitB,
                const testing::Message& detail = testing::Message()) {
        // Each mismatch is counted but ten at most are printed; the caller checks the total at the
        // end.
        if (++mismatches <= 10) {
            // The hexadecimal form gives the exact bits of the values, which the decimal one may
            // round away.
            ADD_FAILURE() << rule << " of " << Amount{a, unitA} << " and " << Amount{b, unitB}
                          << " (as " << std::hexfloat << a << ", " << b << std::defaultfloat << ")"
                          << detail;
        }
    }
};

// The powers must equal std::pow to the last bit, as the sums and differences built on them are
// compared by bits. From exponent 108 on the true power, 1e-324, is too small for a double and
// becomes zero.
TEST(HelperTest, PowersOfAThousandthAreThoseOfStdPow) {
    std::vector<long long> exponents;
    for (long long n = -5; n <= 400; ++n) exponents.push_back(n);
    // The last exponent, 4294967295, is the distance between the largest and the smallest int, the
    // widest gap two units can have.
    for (long long n : {1000LL, 65536LL, 2147483647LL, 4294967295LL}) exponents.push_back(n);
    for (long long n : exponents) {
        EXPECT_TRUE(SameBits(Helper::StepDownPower(n), std::pow(0.001, static_cast<double>(n))))
            << "0.001^" << n << ": " << Helper::StepDownPower(n) << " vs "
            << std::pow(0.001, static_cast<double>(n));
    }
}

TEST(HelperTest, ArithmeticAndComparisonsGiveTheSameBitsAsBefore) {
    SameAsBefore check;
    // Every pair of edge values at every edge gap, in both orders of the units.
    const std::vector<double> edges = EdgeValues();
    for (double a : edges) {
        for (double b : edges) {
            for (int gap : kEdgeGaps) {
                // The lower unit is 3 and not 0, so that a difference still has units to be
                // lowered through.
                check.Check(a, 3 + gap, b, 3);
                check.Check(a, 3, b, 3 + gap);
            }
        }
    }
    // And a large random table.
    AmountSource source;
    for (int i = 0; i < 300000; ++i) {
        // Drawn beforehand because UnitNear needs it, and C++ does not fix the order in which the
        // arguments of a call are evaluated.
        const int unitA = source.Unit();
        check.Check(source.Value(), unitA, source.Value(), source.UnitNear(unitA));
    }
    EXPECT_EQ(check.mismatches, 0) << "of " << check.cases << " cases";
}

// The text is compared with plain fmt formatting, and the cash text must be the same with a dollar
// sign in front.
TEST(HelperTest, AmountTextsAreTheSameAsBefore) {
    Unit units;
    units._UnitProperties = {{0, "K"}, {1, "M"}, {2, "B"}, {3, "T"}, {4, "aa"}};
    int mismatches = 0;
    auto check = [&](double value, int unit, int decimals) {
        const std::string old = before::AppendAmount(units, value, unit, decimals);
        const std::string now = Helper::AppendAmount(units, value, unit, decimals);
        // The counter goes up only for a difference, because && stops at the first false part; the
        // failure is printed for the first ten.
        if (now != old && ++mismatches <= 10) {
            ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << " at unit " << unit
                          << ", " << decimals << " decimals: got '" << now << "', before '" << old << "'";
        }
        if (Helper::AppendCashAmount(units, value, unit, decimals) != "$" + now && ++mismatches <= 10) {
            ADD_FAILURE() << "the cash text of " << value << " is not '$" << now << "'";
        }
    };
    for (double value : EdgeValues()) {
        for (int decimals : {0, 1, 2, 3, -1, 15, 16}) check(value, 2, decimals);
    }
    // Exact halves at every scale the short path rounds.
    for (double half = 0.5; half < 1e16; half = half * 2 + 0.5) {
        // The halves run 0.5, 1.5, 3.5, 7.5 and so on, each half below a power of two. At 0 places
        // they test rounding to the even neighbour, at 1 and 2 places that the 5 is kept.
        for (int decimals : {0, 1, 2}) check(half, 1, decimals);
    }
    // Random ones; the huge values print hundreds of digits through fmt on both sides,
    // and the edge values above already cover them.
    AmountSource source;
    for (int i = 0; i < 100000; ++i) {
        const double value = source.Value();
        // A NaN compares false here and is therefore still checked.
        if (std::fabs(value) > 1e30) continue;
        // The remainder keeps the sign, so the units run from -3 to 7: none, negative, within the
        // table of five suffixes and beyond it.
        check(value, source.Unit() % 8, source.Decimals());
    }
    EXPECT_EQ(mismatches, 0);
}

// Where a faster text goes wrong: halves and near-halves at each number of places,
// carries into a new digit, values whose digits just fit or just miss 64 bits, tiny
// values at many places, and suffixes of every length and unit.
TEST(HelperTest, AmountTextsAreTheSameAsBeforeAtRoundingEdges) {
    Unit units;
    // The suffix of 100 characters would overrun a short fixed buffer, and the row behind it shows
    // that the rows after it are still found.
    units._UnitProperties = {{0, "K"}, {1, "M"}, {2, std::string(100, 'x')}, {3, "aa"}};
    int mismatches = 0;
    int cases = 0;
    auto check = [&](double value, int unit, int decimals) {
        ++cases;
        const std::string old = before::AppendAmount(units, value, unit, decimals);
        const std::string now = Helper::AppendAmount(units, value, unit, decimals);
        const std::string cash = Helper::AppendCashAmount(units, value, unit, decimals);
        // Both texts are held to the old one in a single condition, so a case counts as one
        // mismatch even if both differ.
        if ((now != old || cash != "$" + old) && ++mismatches <= 10) {
            ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << " (" << value << ") at unit "
                          << unit << ", " << decimals << " decimals: got '" << now << "' and '" << cash
                          << "', before '" << old << "'";
        }
    };
    // The value, its neighbours and their negatives.
    auto checkAround = [&](double value, int unit, int decimals) {
        // For a positive value, 2 * value + 1 lies above it, so the third entry is the next double
        // up, and the second the next one down.
        for (double v : {value, std::nextafter(value, 0.0), std::nextafter(value, 2 * value + 1)}) {
            check(v, unit, decimals);
            check(-v, unit, decimals);
        }
    };
    std::mt19937_64 random(777);
    auto below = [&](std::uint64_t limit) {
        // Gives 0 to limit - 1, so the limit must be above 0.
        return std::uniform_int_distribution<std::uint64_t>(0, limit - 1)(random);
    };
    // Units of 0 and below print no suffix, 5 and above lie past the table of four rows, and the
    // two ends of int would expose an overflow in an index calculation.
    const int unitChoices[] = {-5, 0, 1, 2, 3, 4, 5, 1000, std::numeric_limits<int>::max(),
                          std::numeric_limits<int>::min()};
    auto anyUnit = [&] { return unitChoices[below(std::size(unitChoices))]; };

    for (int decimals = 0; decimals <= 20; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        // Odd multiples of 2^-(decimals + 1) are exact halves at `decimals` places.
        const double tieStep = std::ldexp(1.0, -(decimals + 1));
        for (int i = 0; i < 400; ++i) {
            // The odd number stays below 2^46 and so fits the 53 bits of a double, which keeps the
            // product an exact half. At 2 places the step is 0.125, and 3 * 0.125 = 0.375 lies
            // midway between 0.37 and 0.38.
            const std::uint64_t odd = 2 * below(std::uint64_t{1} << (i % 2 ? 20 : 45)) + 1;
            checkAround(static_cast<double>(odd) * tieStep, anyUnit(), decimals);
            // x.xx5 written in decimal: a near-half, just above or below in binary.
            const std::uint64_t whole = below(i % 2 ? 1000000 : 1000);
            // With 123 at 2 places this gives 1.235, and the next line gives 123.005. Neither can
            // be held exactly, so the true binary value decides the direction, and rounding by a
            // plain multiplication could get it wrong.
            checkAround((static_cast<double>(whole) + 0.5) / scale, anyUnit(), decimals);
            checkAround(static_cast<double>(whole) + 0.5 / scale, anyUnit(), decimals);
        }
        // Carries: 9.995, 999.995, 999999.5 and the like.
        for (int digits = 0; digits <= 19; ++digits) {
            // With 3 digits at 2 places, 1000 - 0.01 = 999.99, and the half place added below
            // makes 999.995, whose rounding can carry into a fourth digit before the point.
            const double nines = std::pow(10.0, digits) - std::pow(10.0, -decimals);
            checkAround(nines + 0.5 * std::pow(10.0, -decimals), 1, decimals);
            checkAround(std::pow(10.0, digits), 2, decimals);
        }
        // Around 2^64 / 10^places, where the rounded digits stop fitting in 64 bits, and
        // tiny values that round to zero or to the last place.
        checkAround(18446744073709551616.0 / scale, 3, decimals);
        // The same for 2^63, where the digits stop fitting in a signed 64-bit number.
        checkAround(9223372036854775808.0 / scale, 3, decimals);
        // Half of the last place is the border between a text of zeros and one ending in 1; the
        // neighbours fall on either side of it.
        checkAround(0.5 / scale, 0, decimals);
        checkAround(1.5 / scale, 0, decimals);
        for (double tiny : {5e-324, 2.2250738585072014e-308, 1e-300, 1e-30}) checkAround(tiny, 0, decimals);
        // And any bit pattern, at every unit.
        for (int i = 0; i < 2000; ++i) {
            const double value = std::bit_cast<double>(random());
            // NaN and infinity fail this test and are left out here; the special values below
            // bring them in.
            if (std::fabs(value) <= 1e30) check(value, anyUnit(), decimals);
        }
    }
    // Counts of places outside the 0 to 20 of the main loop, where negative ones must print like
    // 0.
    for (int decimals : {-1, -100, 21, 30}) checkAround(1234.5675, 1, decimals);
    for (double special : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::max(), 1e300, 1e22, 1e21}) {
        for (int decimals : {0, 2, 19}) checkAround(special, 1, decimals);
    }
    EXPECT_EQ(mismatches, 0) << "of " << cases << " cases";
}

// The short path takes suffixes of up to seven characters from a packed copy, after up
// to seven digits: every suffix length around that limit after every number of digits,
// and the units after a suffix too long to pack, which read their own rows.
TEST(HelperTest, AmountTextsAreTheSameAsBeforeForEverySuffixLength) {
    Unit units;
    for (int length = 0; length <= 9; ++length) {
        // Unit length + 1 gets a suffix of that length, each made of its own letter, such as "ddd"
        // for three, so text taken from a wrong row is noticed even if its length fits.
        units._UnitProperties.push_back({length, std::string(length, static_cast<char>('a' + length))});
    }
    // This short suffix follows two that are longer than seven characters, at unit 11; unit 12 is
    // past the table and takes the last row.
    units._UnitProperties.push_back({10, "K"});
    int mismatches = 0;
    for (int unit = 0; unit <= 12; ++unit) {
        // The values have one to eight digits before the point. 9999999.4 rounds to seven digits
        // at 0 places, while 9999999.5 carries to 10000000 and needs eight.
        for (double value : {0.0, 0.5, 1.5, 7.0, 42.4, 999.5, 1234.0, 99999.5, 123456.7, 999999.5,
                             1000000.0, 9999999.4, 9999999.5, 12345678.0}) {
            for (int decimals : {0, 1}) {
                const std::string old = before::AppendAmount(units, value, unit, decimals);
                const std::string now = Helper::AppendAmount(units, value, unit, decimals);
                const std::string cash = Helper::AppendCashAmount(units, value, unit, decimals);
                if ((now != old || cash != "$" + old) && ++mismatches <= 10) {
                    ADD_FAILURE() << value << " at unit " << unit << ", " << decimals << " decimals: got '"
                                  << now << "' and '" << cash << "', before '" << old << "'";
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The expected texts are written out here, so a mistake shared by the old and the new formatting
// would still be caught. 1500.25 and 0.125 are exact halves at their places and go to the even
// digit, 1500.2 and 0.12.
TEST(HelperTest, PrintsAmountsWithSuffixes) {
    Unit units;
    units._UnitProperties = {{0, "K"}, {1, "M"}, {2, "B"}};
    const struct {
        Amount amount;
        int decimals;
        const char* text;
    } cases[] = {
        {{0, 0}, 0, "0"},
        {{999999, 0}, 0, "999999"},
        {{1234, 1}, 0, "1234K"},  // four digits, not 1.234M
        {{1234.4, 2}, 0, "1234M"},
        {{2.5, 0}, 0, "2"},        // halves go to the even neighbour
        {{3.5, 0}, 0, "4"},
        {{999999.5, 0}, 0, "1000000"},
        {{1500.25, 2}, 1, "1500.2M"},
        {{0.125, 0}, 2, "0.12"},
        {{1500.256, 1}, 2, "1500.26K"},
        {{1000, 3}, 0, "1000B"},
        {{1000, 40}, 0, "1000B"},  // past the table: the last suffix
        {{12.7, 0}, -1, "13"},     // negative decimals print a whole number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " decimals " << c.decimals);
        EXPECT_EQ(Helper::AppendAmount(units, c.amount.value, c.amount.unit, c.decimals), c.text);
        EXPECT_EQ(Helper::AppendCashAmount(units, c.amount.value, c.amount.unit, c.decimals),
                  std::string("$") + c.text);
    }
}

// The argument type picks the format: a double gives hours, minutes and seconds, an int minutes
// and seconds. So 3661.0 prints as 01:01:01, but the int 3600 as 60:00. Fractions are cut off,
// negative times print as zero, and the leading field grows past two digits instead of wrapping.
TEST(HelperTest, CountDownTexts) {
    const struct {
        double seconds;
        const char* text;
    } hours[] = {
        {59.0, "00:00:59"},   {3661.0, "01:01:01"},   {0.0, "00:00:00"},
        {9.5, "00:00:09"},    {59.9, "00:00:59"},     {86399.0, "23:59:59"},
        {360000.0, "100:00:00"}, {-5.0, "00:00:00"},
    };
    for (const auto& c : hours) EXPECT_EQ(Helper::ConvertToTime(c.seconds), c.text) << c.seconds;

    const struct {
        int seconds;
        const char* text;
    } minutes[] = {
        {75, "01:15"}, {3600, "60:00"}, {9, "00:09"}, {0, "00:00"}, {6000, "100:00"}, {-3, "00:00"},
    };
    for (const auto& c : minutes) EXPECT_EQ(Helper::ConvertToTime(c.seconds), c.text) << c.seconds;
}

// A clock at 31 January 2024, 13:05:09.750 UTC, eight hours ahead locally.
class HelperTimeTest : public testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        // The pointer is kept so that tests can move the clock after the registry has taken
        // ownership. The 750 ms make it visible where a fraction of a second is dropped and where
        // it is kept.
        clock_ = engine::Services::Install(
            std::make_unique<engine::TestClock>(At(2024y / January / 31, 13h + 5min + 9s) + 750ms, 8h));
    }
    void TearDown() override { ResetProcessState(); }

    static Helper::TimePoint At(year_month_day date, seconds timeOfDay) {
        return sys_days{date} + timeOfDay;
    }

    engine::TestClock* clock_ = nullptr;  // owned by the registry
};

// Stamps are in month, day, year order with leading zeros, and the 750 ms are cut, not rounded up
// to 13:05:10.
TEST_F(HelperTimeTest, WritesStampsFromUtc) {
    EXPECT_EQ(Helper::GetUtcTime(), clock_->UtcNow());
    EXPECT_EQ(Helper::GetUtcTimeString(), "01/31/2024 13:05:09");
    EXPECT_EQ(Helper::GetUtcTimeStringNonHours(), "01/31/2024");
    EXPECT_EQ(Helper::GetDefaultUTCTimeString(), "01/01/2000");

    clock_->Set(At(2024y / March / 5, 0s));
    EXPECT_EQ(Helper::GetUtcTimeString(), "03/05/2024 00:00:00");
    clock_->Set(At(1999y / December / 31, 23h + 59min + 59s));
    EXPECT_EQ(Helper::GetUtcTimeString(), "12/31/1999 23:59:59");
}

// Reading is more lenient than writing: single digits and surrounding white space are accepted,
// and the date may stand alone.
TEST_F(HelperTimeTest, ReadsStampsBack) {
    const struct {
        const char* stamp;
        Helper::TimePoint moment;
    } cases[] = {
        {"01/31/2024 13:05:09", At(2024y / January / 31, 13h + 5min + 9s)},
        {"01/31/2024", At(2024y / January / 31, 0s)},  // a date alone is midnight
        {"01/01/2000", At(2000y / January / 1, 0s)},
        {"02/29/2024 23:59:59", At(2024y / February / 29, 23h + 59min + 59s)},
        {"1/2/2024 3:04:05", At(2024y / January / 2, 3h + 4min + 5s)},
        {" 01/31/2024 13:05:09\n", At(2024y / January / 31, 13h + 5min + 9s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        // Asserted first, because the next line dereferences the optional.
        ASSERT_TRUE(Helper::TryParseTimeString(c.stamp).has_value());
        EXPECT_EQ(*Helper::TryParseTimeString(c.stamp), c.moment);
        EXPECT_EQ(Helper::ParseTimeString(c.stamp), c.moment);
    }
    // A stamp has no fraction, so the round trip gives the clock's time rounded down to the
    // second.
    EXPECT_EQ(Helper::ParseTimeString(Helper::GetUtcTimeString()), floor<seconds>(clock_->UtcNow()));
    EXPECT_EQ(Helper::ParseTimeString(Helper::GetDefaultUTCTimeString()), Helper::GetDefaultUTCTime());
}

TEST_F(HelperTimeTest, MalformedStampsReadAsNever) {
    // The dates include days missing from the calendar, as 2023 had no 29 February, years of two
    // and five digits, and hour 24. A time must have its seconds and be parted from the date by
    // white space, with nothing but white space after it.
    const char* stamps[] = {
        "", "garbage", "13/01/2024", "00/10/2024", "02/30/2024", "02/29/2023", "01/31/24",
        "01/31/20245", "01/31/2024 24:00:00", "01/31/2024 12:60:00", "01/31/2024 12:00",
        "01/31/2024T12:00:00", "01/31/2024 12:00:00 PM", "2024-01-31 12:00:00",
        "01/31/9999 00:00:00",  // beyond what the clock's time points can hold
    };
    // The clock stands still during the test, so this can be compared with the later results.
    const double neverElapsed = Helper::GetElapsedSeconds(Helper::GetDefaultUTCTimeString());
    for (const char* stamp : stamps) {
        SCOPED_TRACE(stamp);
        EXPECT_FALSE(Helper::TryParseTimeString(stamp).has_value());
        EXPECT_EQ(Helper::ParseTimeString(stamp), Helper::GetDefaultUTCTime());
        EXPECT_DOUBLE_EQ(Helper::GetElapsedSeconds(stamp), neverElapsed);
    }
}

TEST_F(HelperTimeTest, MeasuresElapsedTimeSinceAStamp) {
    const std::string stamp = Helper::GetUtcTimeString();  // written at 13:05:09, the .750 dropped
    clock_->Advance(90s);
    // The clock now reads 13:06:39.75 and the stamp 13:05:09, so the fraction dropped from the
    // stamp comes back as part of the elapsed time.
    EXPECT_DOUBLE_EQ(Helper::GetElapsedSeconds(stamp), 90.75);
    EXPECT_DOUBLE_EQ(Helper::GetElapsedDays(stamp), 90.75 / 86400);

    clock_->Set(At(2024y / January / 31, 13h));  // clock set back before the stamp
    // A stamp in the future gives a negative time, not zero: 13:00:00 is 309 seconds before
    // 13:05:09. Callers have to expect this when the clock is set back.
    EXPECT_DOUBLE_EQ(Helper::GetElapsedSeconds(stamp), -309);
}

TEST_F(HelperTimeTest, NeverIsLongPast) {
    // 24 years with 6 leap days make 8766 days, and 30 more lead to 31 January. The calendar count
    // below leaves out the part of the day.
    const double days = 8796 + (13 * 3600 + 5 * 60 + 9.75) / 86400;  // 2000-01-01 to 2024-01-31 13:05:09.75
    EXPECT_DOUBLE_EQ(Helper::GetElapsedDays("01/01/2000"), days);
    EXPECT_EQ(Helper::GetElapsedCalendarDays("01/01/2000"), 8796);
}

TEST_F(HelperTimeTest, MeasuresStampsCenturiesApart) {
    // Far more than the clock's nanosecond ticks can span in one subtraction.
    struct Case {
        const char* stamp;
        double days;
    };
    // The part of the current day that has passed; both stamps are at midnight, so it is added to
    // whole days. From 1700 it is 324 years of 365 days plus 78 leap days, 118338 in all, while 64
    // bits of nanoseconds span about 292 years.
    const double today = (13 * 3600 + 5 * 60 + 9.75) / 86400;  // the clock: 2024-01-31 13:05:09.75
    for (const Case& c : std::vector<Case>{{"01/31/1700", 118338 + today}, {"01/01/1678", 126403 + today}}) {
        SCOPED_TRACE(c.stamp);
        EXPECT_DOUBLE_EQ(Helper::GetElapsedDays(c.stamp), c.days);
        EXPECT_DOUBLE_EQ(Helper::GetElapsedSeconds(c.stamp), c.days * 86400);
    }
}

// The count is the difference between the two dates, whatever the times of day, and it is negative
// for a date still to come.
TEST_F(HelperTimeTest, CountsCalendarDays) {
    EXPECT_EQ(Helper::GetElapsedCalendarDays("01/31/2024"), 0);
    EXPECT_EQ(Helper::GetElapsedCalendarDays("01/31/2024 00:00:00"), 0);
    EXPECT_EQ(Helper::GetElapsedCalendarDays("01/30/2024 23:59:59"), 1);  // one second, but a new day
    EXPECT_EQ(Helper::GetElapsedCalendarDays("12/31/2023"), 31);
    EXPECT_EQ(Helper::GetElapsedCalendarDays("02/01/2024"), -1);
}

}  // namespace
