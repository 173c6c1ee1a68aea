/*
 * Checks the static text helpers of StringUtilvek_c through table-driven cases: case-insensitive
 * matching, whitespace trimming, path normalising, file-name, extension and parent-folder
 * extraction, first-character pinyin keys, and the natural comparison and stable sort built on it.
 * Each table row pairs an input with its expected result, and the input is streamed into the
 * failure message so a failing row is named. The tests share no state, so their order does not
 * matter.
 */
#include "string_util_vek/string_utilvek.h"

#include <gtest/gtest.h>

namespace {

using SU = StringUtilvek_c;

// isIgnoreCaseContains only looks for the second text inside the first, so "b" does not contain
// "ABC". isIgnoreCaseContainsAny passes when either text contains the other, which is why both
// argument orders hold. isCode_AZaz rejects '[', the character right after 'Z'.
TEST(StringUtilvek, IgnoreCaseMatching) {
  EXPECT_TRUE(SU::isIgnoreCaseEqual("AbC", "aBc"));
  EXPECT_FALSE(SU::isIgnoreCaseEqual("abc", "abcd"));
  EXPECT_TRUE(SU::isIgnoreCaseContains("Hello World", "WORLD"));
  EXPECT_FALSE(SU::isIgnoreCaseContains("b", "ABC"));
  EXPECT_TRUE(SU::isIgnoreCaseContainsAny("ABC", "b"));
  EXPECT_TRUE(SU::isIgnoreCaseContainsAny("b", "ABC"));
  EXPECT_FALSE(SU::isIgnoreCaseContainsAny("xy", "ABC"));
  EXPECT_TRUE(SU::isCode_AZaz(u'Z'));
  EXPECT_FALSE(SU::isCode_AZaz(u'['));
}

TEST(StringUtilvek, Whitespace) {
  // removeAllSpace drops every whitespace character, including inner ones and the ideographic
  // space U+3000.
  EXPECT_EQ(SU::removeAllSpace(QString::fromUtf8(" a b\tc\n\u3000d ")), "abcd");
  // removeBetweenSpace only trims the ends and keeps the inner single space. Unlike
  // removeAllSpace, it leaves U+3000 at the ends, as the next case shows.
  EXPECT_EQ(SU::removeBetweenSpace(" \t\r\n a b \n"), "a b");
  EXPECT_EQ(SU::removeBetweenSpace(QString::fromUtf8("\u3000a\u3000")), QString::fromUtf8("\u3000a\u3000"));
  EXPECT_EQ(SU::removeBetweenSpace(" \t "), "");
  // The MayNull form gives nullopt both for a missing text and for one that trims to empty.
  EXPECT_FALSE(SU::removeBetweenSpaceMayNull(QString("   ")).has_value());
  EXPECT_FALSE(SU::removeBetweenSpaceMayNull(std::nullopt).has_value());
  EXPECT_EQ(SU::removeBetweenSpaceMayNull(QString(" x ")), "x");
}

TEST(StringUtilvek, PathCleanUp) {
  // toStandardPath collapses each run of separators into one, and the first separator of the run
  // decides which kind is kept: "\\//" becomes a backslash. Single separators of mixed kinds stay
  // as written.
  const std::pair<const char*, const char*> standard[] = {
      {R"(C:\\music\\\a.mp3)", R"(C:\music\a.mp3)"},
      {"a//b///c", "a/b/c"},
      {R"(a\\//b)", R"(a\b)"},
      {R"(a\/b)", R"(a\b)"},
      {R"(a\b/c)", R"(a\b/c)"},
  };
  for (auto [in, want] : standard) EXPECT_EQ(SU::toStandardPath(in), want) << in;
  // Runs are collapsed the same way, but the kept separators come out as forward slashes.
  EXPECT_EQ(SU::toUnixStandardPath(R"(C:\\music\/x//y\z)"), "C:/music/x/y/z");
}

TEST(StringUtilvek, FileNames) {
  struct Case {
    const char* path;
    bool removeExt;
    const char* want;
  };
  // getFileName takes the last non-empty segment after either separator, so a trailing separator
  // names the folder. With removeExt, the last extension is cut from a plain file name ("a.b.mp3"
  // becomes "a.b"). It is not cut from a folder named by a trailing separator, from a name ending
  // in a dot, or from a name starting with a dot. A path of separators only, or an empty path,
  // comes back unchanged.
  const Case cases[] = {
      {R"(C:\music\a.b.mp3)", false, "a.b.mp3"},
      {R"(C:\music\a.b.mp3)", true, "a.b"},
      {"music/folder/", false, "folder"},
      {"music/folder.v2/", true, "folder.v2"},
      {"track.", true, "track."},
      {".hidden", true, ".hidden"},
      {"d/.config.json", true, ".config.json"},
      {"/", false, "/"},
      {"//\\", true, "//\\"},
      {"", false, ""},
      {"plain", true, "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(SU::getFileName(c.path, c.removeExt), c.want) << c.path;
}

TEST(StringUtilvek, ExtensionsStopAtTheLastSeparator) {
  // getFileNameEXT returns the text after the last dot of the final segment, without the dot. It
  // gives nullopt when that segment has no dot, ends in one, starts with one, or is empty.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"a.mp3", QString("mp3")},
      {"x/y/a.b.flac", QString("flac")},
      {R"(C:\m.d\a.mp3)", QString("mp3")},
      {".mp3", std::nullopt},
      {"a.", std::nullopt},
      {"a/", std::nullopt},
      {"", std::nullopt},
      {"noext", std::nullopt},
      // A dot in a folder name is not the file's extension.
      {"a.b/c", std::nullopt},
      {R"(a.b\c)", std::nullopt},
      {"dir/.hidden", std::nullopt},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(SU::getFileNameEXT(path), want) << path;
}

TEST(StringUtilvek, ParentFolders) {
  // The parent keeps its trailing separator. A trailing separator on the input is ignored first,
  // so "a/b/" gives "a/", and a root written as repeated slashes gives a single "/". A bare name
  // or an empty text has no parent.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"C:/music/a.mp3", QString("C:/music/")},
      {R"(C:\music\a.mp3)", QString(R"(C:\music\)")},
      {"a/b/", QString("a/")},
      {"/a", QString("/")},
      {"///", QString("/")},
      {"a.mp3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(SU::getParentDirPath(path), want) << path;
}

TEST(StringUtilvek, FirstCharPinyin) {
  // Leading spaces are skipped, an ASCII letter is lowercased and a digit is kept. A Chinese
  // character, simplified or traditional, maps to the toneless pinyin of that one character. A
  // leading '-', a symbol or a blank text gives nullopt.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"abc", QString("a")},     {"Zoo", QString("z")},    {"  9x", QString("9")},
      {"周杰伦", QString("zhou")}, {"  北京", QString("bei")}, {"東", QString("dong")},  // traditional
      {"", std::nullopt},        {"   ", std::nullopt},     {"-x", std::nullopt},      {"★", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(SU::getFirstCharPinyin(QString::fromUtf8(text)), want) << text;
}

// Digit runs compare by numeric value even past 64 bits, so "a9b" against "a10a" compares 9 with
// 10 and stops before the later letters. Digits sort before letters, letters compare without case,
// and a Chinese character sorts by its pinyin key among the Latin letters: "bei" falls between "b"
// and "c". After "a", the digit in "a1" sorts before the space in "a 1".
TEST(StringUtilvek, CompareExtendOrders) {
  // Each pair: first comes before second.
  const std::pair<const char*, const char*> before[] = {
      {"track2", "track10"}, {"a2", "a10b"},    {"1a", "1b"},       {"9", "x"},      {"", "a"},
      {"abc", "abcd"},       {"b", "北京"},      {"北京", "c"},        {"北京", "被子"},  {"Alpha", "beta"},
      {"a1", "a 1"},         {"x-1", "xa"},     {"a9b", "a10a"},    {"track02", "track3"},
      {"a99999999999999999999", "a100000000000000000000"},  // longer than 64 bits: no overflow
      {"zhoux", "周杰伦"},  // "z" < "zhou": keys compare per character
  };
  for (auto [a, b] : before) {
    const QString qa = QString::fromUtf8(a), qb = QString::fromUtf8(b);
    EXPECT_LT(SU::compareExtend(qa, qb), 0) << a << " < " << b;
    EXPECT_GT(SU::compareExtend(qb, qa), 0) << b << " > " << a;
  }
  EXPECT_EQ(SU::compareExtend("", ""), 0);
  // Case alone does not separate texts: "ABC" and "abc" tie at 0. These direct checks pin the
  // results to exactly -1, 0 or 1.
  EXPECT_EQ(SU::compareExtend("ABC", "abc"), 0);
  EXPECT_EQ(SU::compareExtend("a007", "a7"), 1);  // equal numbers: the longer text last
  // Keys and texts give the same answer.
  EXPECT_EQ(SU::compareExtend(SU::CompareKey("track2"), SU::CompareKey("track10")), -1);
}

TEST(StringUtilvek, NaturalSortIsStable) {
  // The sort is stable. "track2" and "TRACK2" compare as 0 and keep their input order. With a key
  // function, the two "a" items keep ids 2 then 4, and "b", "B" keep ids 1 then 3.
  const QStringList in = {"Track10", "track2", "北京", "b", "c", "TRACK2", "被子", "", "1"};
  const QStringList want = {"", "1", "b", "北京", "被子", "c", "track2", "TRACK2", "Track10"};
  EXPECT_EQ(SU::sortByCompareExtend(in), want);

  struct Item {
    QString name;
    int id;
  };
  const QList<Item> items = {{"b", 1}, {"a", 2}, {"B", 3}, {"a", 4}};
  auto sorted = SU::sortByCompareExtend(items, [](const Item& i) { return i.name; });
  QList<int> ids;
  for (const auto& i : sorted) ids << i.id;
  EXPECT_EQ(ids, (QList<int>{2, 4, 1, 3}));
}

}  // namespace
