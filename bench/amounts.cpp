// Cost of the amount rules that run every lap, tap and HUD refresh.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
