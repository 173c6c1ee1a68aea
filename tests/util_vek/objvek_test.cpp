/*
 * Tests the value box: an optional payload that turns into JSON through the payload's own toJson,
 * picks a reader by the stored JSON's shape, and compares and hashes by content.
 */
#include "util_vek/objvek.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct ObjvekRec {
  int a = 0;
  Json toJson() const { return Json{{"a", a}}; }
  static ObjvekRec fromJson(const Json& j) { return {j.value("a", 0)}; }
  static ObjvekRec fromJsonStr(const QString& s) { return fromJson(jsonvek::parse(s)); }
};

struct ObjvekBadRec {
  // A toJson that throws; the box reports the failure under its own message naming the payload
  // type.
  Json toJson() const { throw std::runtime_error("cannot"); }
};

TEST(Objvek, ToJson) {
  EXPECT_TRUE(Objvek_c<ObjvekRec>().toJson().is_null());
  EXPECT_EQ(Objvek_c<ObjvekRec>(ObjvekRec{3}).toJson().dump(), R"({"a":3})");
  EXPECT_EQ(Objvek_c<bool>(true).toJson().dump(), "true");
  try {
    Objvek_c<ObjvekBadRec>(ObjvekBadRec{}).toJson();
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "(anonymous namespace)::ObjvekBadRec has not method [toJson]");
  }
}

// A string goes to the text reader and an object to the JSON reader; empty text, null, numbers and
// lists give none, and the call counts show neither reader is tried for them.
TEST(Objvek, AutoFromJsonPicksTheReaderByShape) {
  int byJson = 0, byStr = 0;
  auto fj = [&](const Json& j) { ++byJson; return ObjvekRec::fromJson(j); };
  auto fs = [&](const QString& s) { ++byStr; return ObjvekRec::fromJsonStr(s); };
  struct Case {
    const char* name;
    Json stored;
    std::optional<int> a;
  };
  const Case cases[] = {
      {"text", Json(R"({"a":7})"), 7}, {"object", Json{{"a", 8}}, 8},  {"empty text", Json(""), std::nullopt},
      {"none", Json(), std::nullopt},  {"number", Json(3), std::nullopt}, {"list", Json::array({1}), std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = Objvek_c<ObjvekRec>::autoFromJson(c.stored, fj, fs);
    EXPECT_EQ(r.has_value(), c.a.has_value()) << c.name;
    if (r && c.a) {
      EXPECT_EQ(r->a, *c.a) << c.name;
    }
  }
  EXPECT_EQ(byStr, 1);
  EXPECT_EQ(byJson, 1);
}

TEST(Objvek, EqualityAndHash) {
  Objvek_c<int> five(5);
  EXPECT_TRUE(five == 5);
  EXPECT_FALSE(five == 6);
  EXPECT_FALSE(five == std::nullopt);
  // An empty box equals no value, not even the type's default.
  EXPECT_FALSE(Objvek_c<int>() == 0);
  EXPECT_EQ(five.hashCode(), Objvek_c<int>(5).hashCode());
  EXPECT_EQ(Objvek_c<QString>().hashCode(), 0u);
  five.value = 6;  // a plain mutable box
  EXPECT_TRUE(five == 6);
}

}  // namespace
