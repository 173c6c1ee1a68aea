/*
 * Tests the text formatters and parsers: durations, file sizes and large counts as display text,
 * integer lists read from JSON with failures logged, enums through code tables, a stable merge
 * sort, and full-URI parsing.
 */
#include "util_vek/parsevek.h"
#include "util_vek/loggervek.h"
#include "util_vek/utilvek.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

TEST(Parsevek, FormatDurationLayouts) {
  using T = FormatvekDurationType_e;
  using S = SeparatorvekType_e;
  struct Case {
    std::chrono::microseconds d;
    T type;
    S sep;
    const char* want;
  };
  // hhMMSS shows hours only when nonzero, MMSS lets minutes run past 59, AutoHM drops seconds and
  // gives empty text below one minute, and Char swaps colons for unit words.
  const Case cases[] = {
      {59s, T::hhMMSS, S::Symbol, "00:59"},
      {1h + 1min + 5s, T::hhMMSS, S::Symbol, "1:01:05"},
      {0s, T::hhMMSS, S::Symbol, "00:00"},
      {0s, T::MMSS, S::Symbol, "00:00"},
      {0s, T::AutoHM, S::Symbol, ""},
      {61min + 5s, T::MMSS, S::Symbol, "61:05"},
      {90min, T::AutoHM, S::Char, "1小时30分钟"},
      {90min, T::AutoHM, S::Symbol, "1:30"},
      {30s, T::AutoHM, S::Char, ""},
      {2h, T::AutoHM, S::Char, "2小时"},
      {1h + 1min + 5s, T::hhMMSS, S::Char, "1小时01分钟05秒"},
      {std::chrono::microseconds(59999999), T::hhMMSS, S::Symbol, "00:59"},  // cut, not rounded
  };
  for (const auto& c : cases)
    EXPECT_EQ(Parsevek_c::formatDurationToStr(c.d, c.type, c.sep), QString::fromUtf8(c.want)) << c.want;
  EXPECT_FALSE(Parsevek_c::tryFormatDurationToStr(std::nullopt).has_value());
  EXPECT_EQ(Parsevek_c::tryFormatDurationToStr(std::chrono::microseconds(3s)), "00:03");
}

TEST(Parsevek, FileSizeTextsUseExactPowersAndStopAtPB) {
  constexpr qint64 K = 1024;
  // 1500 / 1024 = 1.4648 is shown to two places as 1.46.
  const std::pair<qint64, const char*> cases[] = {
      {-5, "0 B"},
      {0, "0 B"},
      {500, "500 B"},
      {1023, "1023 B"},
      {1024, "1 KB"},
      {1025, "1 KB"},
      {1536, "1.5 KB"},
      {1500, "1.46 KB"},
      {1048576, "1 MB"},
      // Exact powers: a log ratio lands these one unit low ("1024 GB" and the like).
      {K * K * K, "1 GB"},
      {K * K * K * K, "1 TB"},
      {K * K * K * K * K, "1 PB"},
      {K * K * K * K * K - 1, "1024.00 TB"},
      // Beyond the table the value grows in PB instead of running off its end.
      {K * K * K * K * K * K, "1024 PB"},
      {std::numeric_limits<qint64>::max(), "8192 PB"},
  };
  // The qint64 maximum, 2^63 - 1 bytes, is just under 2^63 / 2^50 = 8192 PB.
  for (auto [bytes, want] : cases) EXPECT_EQ(Parsevek_c::formatFileSizeToStr(bytes), want) << bytes;
  EXPECT_FALSE(Parsevek_c::tryFormatFileSizeToStr(std::nullopt).has_value());
}

TEST(Parsevek, NumberTexts) {
  const std::pair<qint64, const char*> cases[] = {
      {0, "0"},           {9999, "9999"},          {10000, "1.0万"},      {123456, "12.3万"},
      {99999999, "10000.0万"}, {100000000, "1.0亿"}, {1234567890, "12.3亿"}, {-20000, "-20000"},
  };
  // Counts from 10000 are scaled to one decimal; 99999999 stays in the lower unit as 10000.0
  // because the next unit starts at 100000000, and negatives are not scaled.
  for (auto [n, want] : cases) EXPECT_EQ(Parsevek_c::formatNumStr(n), QString::fromUtf8(want)) << n;
}

TEST(Parsevek, IntListsFromJson) {
  // Integers and strings holding integers, even with a leading space, are kept in order; other
  // text, the float 3.0, null and booleans are skipped.
  EXPECT_EQ(Parsevek_c::parseListDynamicToInt(Json::parse(R"([1,"2","x",3.0,null,true," 4","-5"])")),
            (QList<qint64>{1, 2, 4, -5}));

  int severe = 0;
  const int id = LogvekRoot::subscribe([&](const LogvekRawRecord& r) {
    if (r.level == LogvekLevel::Severe && r.message.contains("json 解析错误")) ++severe;
  });
  EXPECT_EQ(Parsevek_c::tryParseStringToListInt("[10, \"11\"]"), (QList<qint64>{10, 11}));
  EXPECT_EQ(severe, 0);
  // Empty text, an object, a cut-off list and a JSON string holding a list each fail and each log
  // one Severe parse error, making four.
  for (const char* bad : {"", "{}", "[1,", "\"[1]\""}) EXPECT_FALSE(Parsevek_c::tryParseStringToListInt(bad).has_value()) << bad;
  EXPECT_EQ(severe, 4);
  LogvekRoot::unsubscribe(id);
}

TEST(Parsevek, EnumCodeTables) {
  const auto& table = WeathervekType_c::codes();
  using W = WeathervekType_e;
  // Code 99 has no entry and is skipped; the rest keep their input order.
  EXPECT_EQ(Parsevek_c::parseListIntToEnum<W>({25, 99, 10, 32}, table), (QList<W>{W::ClearNight, W::HeavySnow, W::Dust}));
  EXPECT_EQ(Parsevek_c::parseListItemToInt<W>({W::Sunny, W::Fog}, table), (QList<qint64>{15, 31}));

  enum class Kind { Mine, Starred, Local };
  const CodeTablevek<Kind> kinds = {{Kind::Mine, 1}, {Kind::Starred, 2}, {Kind::Local, 3}};
  // Text goes to an integer, then to a table entry, so missing, unknown, non-numeric or empty text
  // gives none.
  EXPECT_EQ(Parsevek_c::parseIntStr2Enum<Kind>(QString("2"), kinds), Kind::Starred);
  for (auto bad : {std::optional<QString>(), std::optional<QString>("4"), std::optional<QString>("x"), std::optional<QString>("")})
    EXPECT_FALSE(Parsevek_c::parseIntStr2Enum<Kind>(bad, kinds).has_value());
}

TEST(Utilvek, MergeSortIsStableAndFollowsTheSplitOrder) {
  // Equal keys keep their input order.
  std::vector<std::pair<int, char>> v = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}, {2, 'f'}, {1, 'g'}};
  // The comparator returns negative, zero or positive like a difference; keys 0, 1, 2 collect e,
  // then b d g, then a c f, each group in input order.
  auto sorted = Utilvek_c::mergeSort(v, [](const auto& x, const auto& y) { return x.first - y.first; });
  std::string order;
  for (auto& p : sorted) order += p.second;
  EXPECT_EQ(order, "ebdgacf");
  EXPECT_EQ(v.front().second, 'a');  // input untouched

  // A comparator that is not transitive (rock-paper-scissors): the result is
  // fixed by the split-at-half merge order, which a different algorithm would not give.
  auto rps = [](char x, char y) {
    if (x == y) return 0;
    if ((x == 'r' && y == 's') || (x == 's' && y == 'p') || (x == 'p' && y == 'r')) return -1;
    return 1;
  };
  EXPECT_EQ(Utilvek_c::mergeSort(std::string("sprsp"), rps), "rsspp");
  // For prs the left half is p and the right rs, merged to rs since r beats s; then p beats r and
  // goes first, giving prs, while splitting pr | s would give spr.
  EXPECT_EQ(Utilvek_c::mergeSort(std::string("prs"), rps), "prs");
  EXPECT_EQ(Utilvek_c::mergeSort(QList<int>{}, [](int a, int b) { return a - b; }), QList<int>{});
  EXPECT_EQ(Utilvek_c::mergeSort(QList<int>{2, 1}, [](int a, int b) { return a - b; }), (QList<int>{1, 2}));
}

TEST(Utilvek, FullUrisOnly) {
  for (const char* ok : {"http://a.b/c?d=1", "https://x", "file:///tmp/a.mp3", "mailto:a@b.c"})
    EXPECT_TRUE(Utilvek_c::tryParseFullUri(ok).has_value()) << ok;
  // Text with no scheme, empty text and a host containing a space are refused.
  for (const char* bad : {"word", "a/b/c", "/abs/path", "", "http://a b/"})
    EXPECT_FALSE(Utilvek_c::tryParseFullUri(bad).has_value()) << bad;
  // One generator for the process.
  EXPECT_EQ(&Utilvek_c::random(), &Utilvek_c::random());
}

}  // namespace
