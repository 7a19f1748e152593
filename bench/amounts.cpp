// Cost of the amount rules that run every lap, tap and HUD refresh.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "state/AES.h"
#include "state/Helper.h"
#include "state/Unit.h"

namespace {

const Unit& Units() {
    static const Unit units = Unit::LoadFile(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data/units.json");
    return units;
}

// A lap payout added to a balance, one or two units below it.
void BM_AddValue(benchmark::State& state) {
    double value = 123456.0;
    int unit = 3;
    double valueAdd = 987.6;
    int unitAdd = 2;
    for (auto _ : state) {
        Helper::AddValue(value, unit, valueAdd, unitAdd);
        if (unit > 30) unit = 3;  // keep the balance in a realistic range
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(unit);
    }
}
BENCHMARK(BM_AddValue);

// Two amounts read from memory on every call. The benchmarks above pass their inputs
// through DoNotOptimize, which chains each call to the last through a register round
// trip; these read fresh operands instead, as a caller reading a balance and a price does.
struct Operands {
    double value;
    int unit;
    double other;
    int otherUnit;
};

// Runs `operation` on the same operands every iteration, loaded anew each time.
template <typename Operation>
void RunOnOperands(benchmark::State& state, Operands operands, Operation operation) {
    benchmark::DoNotOptimize(&operands);  // escapes, so the loop reloads it after each clobber
    for (auto _ : state) {
        operation(operands);
        benchmark::ClobberMemory();
    }
}

// One add on a copy of the operands, its result kept. A lambda, so each benchmark's loop
// inlines it as it would a call written in place.
constexpr auto AddOnce = [](const Operands& o) {
    double value = o.value;
    int unit = o.unit;
    Helper::AddValue(value, unit, o.other, o.otherUnit);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(unit);
};

// A payout one unit below the balance.
void BM_AddValueOneUnitApart(benchmark::State& state) {
    RunOnOperands(state, {123456.0, 3, 987.6, 2}, AddOnce);
}
BENCHMARK(BM_AddValueOneUnitApart);

// A payout at the balance's own unit.
void BM_AddValueSameUnit(benchmark::State& state) {
    RunOnOperands(state, {123456.0, 3, 987.6, 3}, AddOnce);
}
BENCHMARK(BM_AddValueSameUnit);

// A small payout onto a balance 20 units larger: the sum is the balance.
void BM_AddValueFarApart(benchmark::State& state) {
    RunOnOperands(state, {123456.0, 25, 987.6, 5}, AddOnce);
}
BENCHMARK(BM_AddValueFarApart);

// A small balance with a payout 20 units larger: the sum is the payout.
void BM_AddValueFarApartLargerAddend(benchmark::State& state) {
    RunOnOperands(state, {123456.0, 5, 9876.5, 25}, AddOnce);
}
BENCHMARK(BM_AddValueFarApartLargerAddend);

// A price taken from a balance one unit larger, lowered afterwards.
void BM_MinusValueOneUnitApart(benchmark::State& state) {
    RunOnOperands(state, {1500.0, 4, 999.0, 3}, [](const Operands& o) {
        double value = 0;
        int unit = 0;
        Helper::MinusValue(o.value, o.unit, o.other, o.otherUnit, value, unit);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(unit);
    });
}
BENCHMARK(BM_MinusValueOneUnitApart);

// Can the balance pay the price: the same unit, so the values decide.
void BM_IsSmallerSameUnit(benchmark::State& state) {
    RunOnOperands(state, {1234.5, 5, 1234.6, 5}, [](const Operands& o) {
        bool cannotPay = Helper::IsSmaller(o.value, o.unit, o.other, o.otherUnit);
        benchmark::DoNotOptimize(cannotPay);
    });
}
BENCHMARK(BM_IsSmallerSameUnit);

// The product of two amounts (a price times an exchange rate), raised.
void BM_Multiply(benchmark::State& state) {
    RunOnOperands(state, {1234.5, 4, 987.6, 3}, [](const Operands& o) {
        double coins = 0;
        int unit = 0;
        Helper::GetRealExchangeCoins(coins, unit, o.value, o.unit, o.other, o.otherUnit);
        benchmark::DoNotOptimize(coins);
        benchmark::DoNotOptimize(unit);
    });
}
BENCHMARK(BM_Multiply);

// The batch rows: each operation over 1024 operand pairs, one result stored per pair,
// time per operation reported. A single-pair row is bounded by its harness (a reload and
// a clobber every iteration, about 1 ns); over a batch the operations overlap as they do
// in a loop over many amounts, and bench/break_infinity/compare.js times the same loop.
constexpr std::size_t kBatchSize = 1024;

struct Amount {
    double value;
    int unit;
};

// mulberry32. compare.js repeats it step for step (32-bit wrap-around arithmetic, the
// same double operations), so both sides draw the same operand pairs from the same seed.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : state_(seed) {}

    std::uint32_t Next() {
        state_ += 0x6D2B79F5u;
        std::uint32_t t = state_;
        t = (t ^ (t >> 15)) * (t | 1u);
        t = (t + (t ^ (t >> 7)) * (t | 61u)) ^ t;
        return t ^ (t >> 14);
    }
    // In [low, high).
    double Value(double low, double high) { return low + Next() / 4294967296.0 * (high - low); }
    // In [low, high).
    int Unit(int low, int high) { return low + static_cast<int>(Next() % static_cast<std::uint32_t>(high - low)); }

private:
    std::uint32_t state_;
};

// How a batch's pairs are drawn: the first amount's unit in [unitLow, unitHigh), the
// second's `apart` units above it, both values in [1000, 1000000) (normal amounts).
struct PairShape {
    std::uint32_t seed;
    int unitLow;
    int unitHigh;
    int apart;
};

struct Pairs {
    std::vector<Amount> first;
    std::vector<Amount> second;
    double checksum = 0;  // reported, so compare.js can tell it drew the same pairs
};

Pairs DrawPairs(const PairShape& shape) {
    Draw draw(shape.seed);
    Pairs pairs;
    for (std::size_t i = 0; i < kBatchSize; ++i) {
        const int unit = draw.Unit(shape.unitLow, shape.unitHigh);
        const double value = draw.Value(1000, 1000000);
        const double other = draw.Value(1000, 1000000);
        pairs.first.push_back({value, unit});
        pairs.second.push_back({other, unit + shape.apart});
        pairs.checksum += value + other + unit;
    }
    return pairs;
}

// Runs `operation` (first, second, result slot) over every pair each iteration.
template <typename Result, typename Operation>
void RunOnBatch(benchmark::State& state, const PairShape& shape, Operation operation) {
    const Pairs pairs = DrawPairs(shape);
    const auto results = std::make_unique<Result[]>(kBatchSize);  // not vector<bool>'s bits
    benchmark::DoNotOptimize(results.get());
    for (auto _ : state) {
        for (std::size_t i = 0; i < kBatchSize; ++i) operation(pairs.first[i], pairs.second[i], results[i]);
        benchmark::ClobberMemory();
    }
    state.counters["batch"] = static_cast<double>(kBatchSize);
    state.counters["checksum"] = pairs.checksum;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBatchSize));
}

constexpr auto AddPair = [](const Amount& a, const Amount& b, Amount& sum) {
    sum = a;
    Helper::AddValue(sum.value, sum.unit, b.value, b.unit);
};

// The shapes; compare.js lists the same seeds and ranges.
constexpr PairShape kOneUnitApart{1, 3, 30, -1};
constexpr PairShape kSameUnit{2, 3, 30, 0};
constexpr PairShape kFarApart{3, 25, 60, -20};
constexpr PairShape kFarApartLargerAddend{4, 5, 40, 20};
constexpr PairShape kMinus{5, 4, 30, -1};
constexpr PairShape kCompare{6, 3, 30, 0};
constexpr PairShape kMultiply{7, 0, 30, 0};
constexpr PairShape kFormat{8, 1, 30, 0};

void BM_BatchAddValueOneUnitApart(benchmark::State& state) {
    RunOnBatch<Amount>(state, kOneUnitApart, AddPair);
}
BENCHMARK(BM_BatchAddValueOneUnitApart);

void BM_BatchAddValueSameUnit(benchmark::State& state) { RunOnBatch<Amount>(state, kSameUnit, AddPair); }
BENCHMARK(BM_BatchAddValueSameUnit);

void BM_BatchAddValueFarApart(benchmark::State& state) { RunOnBatch<Amount>(state, kFarApart, AddPair); }
BENCHMARK(BM_BatchAddValueFarApart);

void BM_BatchAddValueFarApartLargerAddend(benchmark::State& state) {
    RunOnBatch<Amount>(state, kFarApartLargerAddend, AddPair);
}
BENCHMARK(BM_BatchAddValueFarApartLargerAddend);

void BM_BatchMinusValue(benchmark::State& state) {
    RunOnBatch<Amount>(state, kMinus, [](const Amount& a, const Amount& b, Amount& difference) {
        Helper::MinusValue(a.value, a.unit, b.value, b.unit, difference.value, difference.unit);
    });
}
BENCHMARK(BM_BatchMinusValue);

void BM_BatchIsSmaller(benchmark::State& state) {
    RunOnBatch<bool>(state, kCompare, [](const Amount& a, const Amount& b, bool& smaller) {
        smaller = Helper::IsSmaller(a.value, a.unit, b.value, b.unit);
    });
}
BENCHMARK(BM_BatchIsSmaller);

void BM_BatchMultiply(benchmark::State& state) {
    RunOnBatch<Amount>(state, kMultiply, [](const Amount& a, const Amount& b, Amount& product) {
        Helper::GetRealExchangeCoins(product.value, product.unit, a.value, a.unit, b.value, b.unit);
    });
}
BENCHMARK(BM_BatchMultiply);

// The coin counter text of each first amount.
void BM_BatchAppendCashAmount(benchmark::State& state) {
    const Unit& units = Units();
    RunOnBatch<std::string>(state, kFormat, [&units](const Amount& a, const Amount&, std::string& text) {
        text = Helper::AppendCashAmount(units, a.value, a.unit);
    });
}
BENCHMARK(BM_BatchAppendCashAmount);

// A price taken from a balance a few units larger, lowered afterwards.
void BM_MinusValue(benchmark::State& state) {
    double value = 1500.0;
    int unit = 4;
    double valueMinus = 999.0;
    int unitMinus = 3;
    double valueOut = 0;
    int unitOut = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        Helper::MinusValue(value, unit, valueMinus, unitMinus, valueOut, unitOut);
        benchmark::DoNotOptimize(valueOut);
        benchmark::DoNotOptimize(unitOut);
    }
}
BENCHMARK(BM_MinusValue);

void BM_IsSmaller(benchmark::State& state) {
    double balance = 1234.5;
    int balanceUnit = 5;
    double price = 1234.6;
    int priceUnit = 5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(balance);
        benchmark::DoNotOptimize(price);
        bool cannotPay = Helper::IsSmaller(balance, balanceUnit, price, priceUnit);
        benchmark::DoNotOptimize(cannotPay);
    }
}
BENCHMARK(BM_IsSmaller);

// The HUD's coin counter text.
void BM_AppendCashAmount(benchmark::State& state) {
    const Unit& units = Units();
    double value = 123456.7;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        std::string text = Helper::AppendCashAmount(units, value, 7);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_AppendCashAmount);

void BM_AppendAmountDecimals(benchmark::State& state) {
    const Unit& units = Units();
    double value = 1500.256;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        std::string text = Helper::AppendAmount(units, value, 2, 2);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_AppendAmountDecimals);

// The once-per-second count-down texts.
void BM_ConvertToTime(benchmark::State& state) {
    double seconds = 3661.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(seconds);
        std::string text = Helper::ConvertToTime(seconds);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ConvertToTime);

void BM_ParseTimeString(benchmark::State& state) {
    std::string stamp = "01/31/2024 13:05:09";
    for (auto _ : state) {
        benchmark::DoNotOptimize(stamp);
        auto moment = Helper::ParseTimeString(stamp);
        benchmark::DoNotOptimize(moment);
    }
}
BENCHMARK(BM_ParseTimeString);

// The cipher text of a saved document (about 6 KB of JSON), made on every typed set.
void BM_CipherTextOfADocument(benchmark::State& state) {
    const std::string document(6 * 1024, 'x');
    const std::string key = AES::KeyBytes("0123456789abcdef");
    const std::string iv = AES::IVBytes("fedcba9876543210");
    std::string cipher;
    std::string text;
    for (auto _ : state) {
        AES::EncryptByAES(document, key, iv, cipher, text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_CipherTextOfADocument);

}  // namespace

BENCHMARK_MAIN();
