/*
 * Checks how CustomShortcutKey_c turns a CustomShortKeyMap into stored text and back. The text is
 * an outer JSON object keyed by each shortcut's number, and each value is a JSON-encoded string
 * holding one hotkey record. The reading tests fix which bad inputs give no map, each with exactly
 * one severe record from the SettingStore logger, and which inputs are skipped silently. The last
 * test installs a registrar coroutine and checks that registerKeys runs it and swallows its
 * exception.
 */
#include "store/custom_shortcut_key.h"

#include "util_vek/loggervek.h"

#include <gtest/gtest.h>

namespace {

// Counts severe records from the SettingStore logger while it lives; the destructor unsubscribes,
// so a counter made per loop iteration sees only that iteration's read.
struct SevereCounter {
  int count = 0;
  QString last;
  int id;
  SevereCounter() {
    id = LogvekRoot::subscribe([this](const LogvekRawRecord& r) {
      if (r.level == LogvekLevel::Severe && r.loggerName == "SettingStore") {
        ++count;
        last = r.message;
      }
    });
  }
  ~SevereCounter() { LogvekRoot::unsubscribe(id); }
};

TEST(CustomShortcutKey, StoredFormIsJsonInsideJson) {
  CustomShortKeyMap map;
  map.set(CustomShortcutKey_e::Play, MyHotKey_c::make("F5", {"control", "shift"}, "id-1"));
  const QString text = CustomShortcutKey_c::toJson(map);
  const Json outer = jsonvek::parse(text);
  ASSERT_TRUE(outer.is_object());
  ASSERT_EQ(outer.size(), 1u);
  ASSERT_TRUE(outer["1"].is_string());
  // The value under "1" is itself JSON text, so it is parsed a second time; the dump pins the
  // inner key order and the "system" scope written for a hotkey made without one.
  const Json inner = Json::parse(outer["1"].get<std::string>());
  EXPECT_EQ(inner.dump(), R"({"keyCode":"F5","modifiers":["control","shift"],"identifier":"id-1","scope":"system"})");

  auto back = CustomShortcutKey_c::fromJson(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, map);
}

TEST(CustomShortcutKey, OrderAndReplaceKeepInsertionPosition) {
  CustomShortKeyMap map;
  map.set(CustomShortcutKey_e::SwitchFGBG, MyHotKey_c::make("S", {"alt"}, "a", MyHotKeyScope_e::Inapp));
  map.set(CustomShortcutKey_e::Play, MyHotKey_c::make("P", {}, "b"));
  // Replacing SwitchFGBG keeps its first slot, so the keys come out "5" then "1" and the value is
  // the newer one ("T").
  map.set(CustomShortcutKey_e::SwitchFGBG, MyHotKey_c::make("T", {"alt"}, "c"));
  const Json outer = jsonvek::parse(CustomShortcutKey_c::toJson(map));
  std::vector<std::string> keys;
  for (auto it = outer.begin(); it != outer.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"5", "1"}));
  auto back = CustomShortcutKey_c::fromJson(CustomShortcutKey_c::toJson(map));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get(CustomShortcutKey_e::SwitchFGBG)->keyCode, "T");
  EXPECT_TRUE(map.remove(CustomShortcutKey_e::Play));
  EXPECT_FALSE(map.remove(CustomShortcutKey_e::Play));
  EXPECT_EQ(map.size(), 1);
}

TEST(CustomShortcutKey, ReadingRules) {
  // Json built from a string is a JSON string value, so dump gives quoted, escaped text that drops
  // straight in as an outer value.
  const QString rec = QString::fromStdString(
      Json(R"({"keyCode":"A","modifiers":[],"identifier":"x","scope":"elsewhere"})").dump());
  struct Case {
    const char* name;
    QString text;
    bool isNone;
    int size;
  };
  const Case cases[] = {
      {"only key 7 is skipped", QString(R"({"7":%1})").arg(rec), false, 0},
      {"not an object", "[1,2]", false, 0},
      {"letter key", QString(R"({"x":%1})").arg(rec), true, 0},
      {"not json", "{broken", true, 0},
      {"value not a text", R"({"1":{"keyCode":"A"}})", true, 0},
      {"inner not json", R"({"1":"{nope"})", true, 0},
      {"unknown key name", R"({"1":"{\"keyCode\":\"NoSuchKey\"}"})", true, 0},
      {"unknown modifier", R"({"1":"{\"keyCode\":\"A\",\"modifiers\":[\"hyper\"]}"})", true, 0},
      {"valid", QString(R"({"2":%1,"3":%1})").arg(rec), false, 2},
  };
  for (const auto& c : cases) {
    SevereCounter logs;
    auto m = CustomShortcutKey_c::fromJson(c.text);
    // A key of 7 or a non-object top level gives an empty map with no log; a non-numeric key, bad
    // JSON at either level, or an unknown key or modifier name rejects the whole text.
    EXPECT_EQ(!m.has_value(), c.isNone) << c.name;
    EXPECT_EQ(logs.count, c.isNone ? 1 : 0) << c.name;
    if (c.isNone) {
      EXPECT_TRUE(logs.last.contains("CustomShortcutKey.fromJson 失败")) << c.name;
    }
    if (m) {
      EXPECT_EQ(m->size(), c.size) << c.name;
    }
  }
  // An unknown scope reads as "system"; a missing identifier gets a fresh one.
  auto m = CustomShortcutKey_c::fromJson(QString(R"({"1":%1,"2":"{\"keyCode\":\"B\"}"})").arg(rec));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->get(CustomShortcutKey_e::Play)->scope, MyHotKeyScope_e::System);
  // The second record has no identifier, so one is generated; only its length is checked.
  EXPECT_EQ(m->get(CustomShortcutKey_e::Puase)->identifier.size(), 36);
}

TEST(CustomShortcutKey, RegisterKeysRunsTheInstalledRegistrarAndSurvivesItsFailure) {
  int calls = 0;
  CustomShortcutKey_c::setRegistrar([&]() -> QCoro::Task<void> {
    ++calls;
    throw std::runtime_error("no display");
    co_return;
  });
  // The registrar has already run when registerKeys returns, and its exception does not escape;
  // once cleared, nothing is called.
  auto t = CustomShortcutKey_c::registerKeys();
  EXPECT_EQ(calls, 1);
  CustomShortcutKey_c::setRegistrar(nullptr);
  auto t2 = CustomShortcutKey_c::registerKeys();
  EXPECT_EQ(calls, 1);
}

}  // namespace
