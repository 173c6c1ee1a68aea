// Sorting 20,000 mixed Chinese/Latin names with the natural, pinyin-aware compare.
#include "string_util_vek/string_utilvek.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

QStringList benchNames(int n) {
  QRandomGenerator rng(20240601);
  static const char* const latin[] = {"Track", "love", "Song", "night", "Blue", "remix", "Live", "a", "The", "zero"};
  QStringList out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    QString s;
    switch (rng.bounded(3)) {
      case 0:  // Chinese name
        for (int k = 0, len = 2 + rng.bounded(5); k < len; ++k) s += QChar(char16_t(0x4E00 + rng.bounded(0x51A5)));
        break;
      case 1:  // Latin name with a track number
        s = QString("%1 %2 - %3").arg(latin[rng.bounded(10)]).arg(rng.bounded(200)).arg(latin[rng.bounded(10)]);
        break;
      default:  // mixed
        s = QString("%1%2").arg(rng.bounded(100)).arg(latin[rng.bounded(10)]);
        for (int k = 0, len = 1 + rng.bounded(4); k < len; ++k) s += QChar(char16_t(0x4E00 + rng.bounded(0x51A5)));
        break;
    }
    out << s;
  }
  return out;
}

// First sort in a fresh process: converter creation and an empty pinyin cache.
void BM_SortNames20kColdCache(benchmark::State& state) {
  const QStringList names = benchNames(20000);
  for (auto _ : state) benchmark::DoNotOptimize(StringUtilvek_c::sortByCompareExtend(names));
}
BENCHMARK(BM_SortNames20kColdCache)->Unit(benchmark::kMillisecond)->Iterations(1);

// Keys built once per item, then the merge sort.
void BM_SortNames20k(benchmark::State& state) {
  const QStringList names = benchNames(20000);
  StringUtilvek_c::sortByCompareExtend(names);  // warm the per-character pinyin cache
  for (auto _ : state) benchmark::DoNotOptimize(StringUtilvek_c::sortByCompareExtend(names));
}
BENCHMARK(BM_SortNames20k)->Unit(benchmark::kMillisecond);

// The sort alone over prepared keys.
void BM_SortNames20kPreparedKeys(benchmark::State& state) {
  const QStringList names = benchNames(20000);
  std::vector<StringUtilvek_c::CompareKey> keys;
  for (const auto& n : names) keys.emplace_back(n);
  std::vector<int> order(keys.size());
  for (int i = 0; i < int(order.size()); ++i) order[i] = i;
  for (auto _ : state) {
    auto sorted = Utilvek_c::mergeSort(order, [&](int a, int b) { return StringUtilvek_c::compareExtend(keys[a], keys[b]); });
    benchmark::DoNotOptimize(sorted);
  }
}
BENCHMARK(BM_SortNames20kPreparedKeys)->Unit(benchmark::kMillisecond);

}  // namespace
