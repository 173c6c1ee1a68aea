/*
 * Checks the stored-setting readers. Each one parses optional text as an int, a double, a bool, or
 * an int code turned into an enum. It calls the setter only when parsing succeeds and returns
 * whether it applied a value. The same readers take a row pointer or an optional row and read that
 * row's data text. The JSON helpers must write offsets and sizes as real numbers, and they read
 * them back only when both fields are present as real numbers.
 */
#include "util/my_json_obj.h"
#include "util/tnr_parse.h"

#include <gtest/gtest.h>

namespace {

// Minimal row type whose data member the row overloads of the readers read.
struct TestSettingRow {
  std::optional<QString> data;
};

TEST(TnrParse, TypedReadersApplyOnlyWhatParses) {
  std::optional<qint64> gotInt;
  auto setInt = [&](qint64 v) { gotInt = v; };
  EXPECT_TRUE(TnrParse_c::parseSingletionEntityDB_int(std::optional<QString>("42"), setInt));
  EXPECT_EQ(gotInt, 42);
  gotInt.reset();
  // Absent text, a decimal, a word and empty text all fail, and the check after the loop shows
  // that none of them reached the setter.
  for (auto bad : {std::optional<QString>(), std::optional<QString>("4.2"), std::optional<QString>("x"), std::optional<QString>("")})
    EXPECT_FALSE(TnrParse_c::parseSingletionEntityDB_int(bad, setInt));
  EXPECT_FALSE(gotInt.has_value());

  std::optional<double> gotD;
  EXPECT_TRUE(TnrParse_c::parseSingletionEntityDB_double(std::optional<QString>("0.25"), [&](double v) { gotD = v; }));
  EXPECT_EQ(gotD, 0.25);
  EXPECT_FALSE(TnrParse_c::parseSingletionEntityDB_double(std::optional<QString>("quarter"), [&](double v) { gotD = v; }));

  enum class Mode { A, B };
  auto toEnum = [](qint64 c) -> std::optional<Mode> {
    if (c == 1) return Mode::A;
    if (c == 2) return Mode::B;
    return std::nullopt;
  };
  std::optional<Mode> gotMode;
  EXPECT_TRUE(TnrParse_c::parseSingletionEntityDB_fromInt(std::optional<QString>("2"), toEnum, [&](Mode m) { gotMode = m; }));
  EXPECT_EQ(gotMode, Mode::B);
  gotMode.reset();
  // 3 parses as an integer, but toEnum has no value for it, so the reader fails and the setter is
  // never called.
  EXPECT_FALSE(TnrParse_c::parseSingletionEntityDB_fromInt(std::optional<QString>("3"), toEnum, [&](Mode m) { gotMode = m; }));
  EXPECT_FALSE(gotMode.has_value());

  // Rows: missing row and row without text apply nothing.
  TestSettingRow row{QString("7")};
  EXPECT_TRUE(TnrParse_c::parseSingletionEntityDB_int(&row, setInt));
  EXPECT_EQ(gotInt, 7);
  // A null row pointer fails without calling the setter.
  EXPECT_FALSE(TnrParse_c::parseSingletionEntityDB_int(static_cast<const TestSettingRow*>(nullptr), setInt));
  // A present row whose data is empty also fails.
  EXPECT_FALSE(TnrParse_c::parseSingletionEntityDB_int(std::optional<TestSettingRow>(TestSettingRow{}), setInt));
}

TEST(TnrParse, BoolReaderHonoursOnlyAvail) {
  struct Case {
    const char* stored;
    std::optional<bool> onlyAvail;
    std::optional<bool> applied;
  };
  // Only the exact lower-case words parse, so "TRUE" and "1" apply nothing. With onlyAvail set, a
  // value is applied only when it equals onlyAvail: stored "false" with onlyAvail true applies
  // nothing.
  const Case cases[] = {
      {"true", std::nullopt, true}, {"false", std::nullopt, false}, {"TRUE", std::nullopt, std::nullopt},
      {"1", std::nullopt, std::nullopt}, {"true", true, true},    {"false", true, std::nullopt},
      {"false", false, false},        {"true", false, std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<bool> got;
    TnrParse_c::parseSingletionEntityDB_bool(std::optional<QString>(c.stored), [&](bool v) { got = v; }, c.onlyAvail);
    EXPECT_EQ(got, c.applied) << c.stored << " onlyAvail=" << (c.onlyAvail ? int(*c.onlyAvail) : -1);
  }
}

TEST(MyJsonObj, OffsetAndSizeNeedRealNumbers) {
  // dump writes whole doubles with a decimal point, so 10 appears as 10.0.
  EXPECT_EQ(MyJsonObj_c::toJson_Offset(QPointF(10, 20.5)).dump(), R"({"dx":10.0,"dy":20.5})");
  EXPECT_EQ(MyJsonObj_c::toJson_Size(QSizeF(800, 600)).dump(), R"({"width":800.0,"height":600.0})");
  EXPECT_EQ(MyJsonObj_c::fromJson_Size(Json::parse(R"({"width":800.0,"height":600.0})")), QSizeF(800, 600));
  EXPECT_EQ(MyJsonObj_c::fromJson_Offset(Json::parse(R"({"dx":-1.5,"dy":2.0})")), QPointF(-1.5, 2));
  // Integers are rejected even under the right names. A missing field, a string value, an array
  // and null are rejected too.
  for (const char* bad : {R"({"width":800,"height":600})", R"({"width":800.0})", R"({"width":"800.0","height":1.0})", "[]", "null"})
    EXPECT_FALSE(MyJsonObj_c::fromJson_Size(Json::parse(bad)).has_value()) << bad;
  EXPECT_FALSE(MyJsonObj_c::fromJson_Offset(Json::parse(R"({"dx":1.0,"dy":null})")).has_value());
}

}  // namespace
