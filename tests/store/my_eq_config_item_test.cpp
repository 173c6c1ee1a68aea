/*
 * Tests the equaliser band and preset types: writing a band to JSON and reading it back with
 * defaults, the band validity range, lenient list parsing, and presets that store their band list
 * as a JSON string. The last test round-trips presets, bands and the chosen preset index through
 * the settings table of the StoreDbTest fixture.
 */
#include "store/my_eq_config_item.h"

#include "store/audio_store_keys.h"
#include "store_test_env.h"
#include "support/log_capture.h"

#include <cmath>
#include <limits>

namespace {

// One static logger named AudioStore, so log captures can count failures under that name.
const Loggervek& eqTestLog() {
  static const Loggervek log("AudioStore");
  return log;
}

TEST(MyEQConfigItemTest, JsonWritesRealsAndReadsMissingOrWrongKeysAsDefaults) {
  MyEQConfigItem_c b(31, -3.5);
  // Integral values are written as reals; unset width and type come out as 200.0 and "h".
  EXPECT_EQ(jsonvek::dump(b.toJson()), QString(R"({"centerFrequency":31.0,"gain":-3.5,"width":200.0,"width_type":"h"})"));
  EXPECT_EQ(MyEQConfigItem_c::fromJson(b.toJson()), b);

  struct Case {
    const char* json;
    MyEQConfigItem_c want;
  };
  // Missing keys and keys of the wrong JSON type read as that field's default; a non-object reads
  // as a default band.
  const Case cases[] = {
      {R"({})", MyEQConfigItem_c(0.0, 0.0, 200.0, "h")},
      {R"({"centerFrequency":62,"gain":2})", MyEQConfigItem_c(62, 2)},
      {R"({"centerFrequency":"62","gain":null,"width":"x","width_type":5})", MyEQConfigItem_c(0, 0)},
      {R"({"centerFrequency":1000.5,"gain":1,"width":50,"width_type":"q"})", MyEQConfigItem_c(1000.5, 1, 50, "q")},
      {R"(7)", MyEQConfigItem_c()},
  };
  for (const auto& c : cases) EXPECT_EQ(MyEQConfigItem_c::fromJson(Json::parse(c.json)), c.want) << c.json;
}

TEST(MyEQConfigItemTest, NonFiniteValuesAreWrittenAsDefaultsSoTheStoredListReadsBack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Non-finite fields are written as defaults (0 for frequency and gain, 200 for width), so the
  // list parses with no log and keeps all three bands.
  QList<MyEQConfigItem_c> bands{MyEQConfigItem_c(nan, 3), MyEQConfigItem_c(250, inf, nan), MyEQConfigItem_c(62, 1)};
  const QString text = MyEQConfigItem_c::listToJsonStr(bands);
  tnrtest::LogCapture logs;
  auto back = MyEQConfigItem_c::listFromJsonStr(text, eqTestLog());
  ASSERT_TRUE(back) << text.toStdString();
  EXPECT_EQ(logs.count(), 0);
  ASSERT_EQ(back->size(), 3);
  EXPECT_EQ((*back)[0], MyEQConfigItem_c(0, 3));
  EXPECT_EQ((*back)[1], MyEQConfigItem_c(250, 0, 200));
  EXPECT_EQ((*back)[2], MyEQConfigItem_c(62, 1));
}

TEST(MyEQConfigItemTest, ValidBandsHaveAFiniteFrequencyInsideTheAudibleRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double f, g;
    bool valid;
  };
  // Valid frequencies lie above 0, up to and including 20000; a NaN frequency or gain is invalid.
  const Case cases[] = {{31, 3, true},       {20000, 0, true}, {0, 3, false},   {-60, 3, false},
                        {20000.01, 3, false}, {nan, 3, false},  {1000, nan, false}};
  for (const auto& c : cases) EXPECT_EQ(MyEQConfigItem_c(c.f, c.g).isValidBand(), c.valid) << c.f << " " << c.g;
}

TEST(MyEQConfigItemTest, ListTextThatIsEmptyBrokenOrNotAListGivesNothingAndOnlyBrokenIsLogged) {
  struct Case {
    const char* text;
    bool logged;
  };
  // Empty text, an object and a JSON string give nothing silently; only text that fails to parse
  // is logged.
  const Case cases[] = {{"", false}, {"[{\"centerFrequency\":", true}, {"{\"a\":1}", false}, {"\"[]\"", false}};
  for (const auto& c : cases) {
    tnrtest::LogCapture logs;
    EXPECT_FALSE(MyEQConfigItem_c::listFromJsonStr(c.text, eqTestLog())) << c.text;
    EXPECT_EQ(logs.countPrefix("Json 解析失败", "AudioStore"), c.logged ? 1 : 0) << c.text;
  }
  // Elements that are not objects are dropped, the others kept in order.
  auto l = MyEQConfigItem_c::listFromJsonStr(R"([{"centerFrequency":60,"gain":3},1,"x",{"gain":2}])", eqTestLog());
  ASSERT_TRUE(l);
  EXPECT_EQ(*l, (QList<MyEQConfigItem_c>{MyEQConfigItem_c(60, 3), MyEQConfigItem_c(0, 2)}));
}

TEST(MyEQConfigPageTest, PresetJsonHoldsTheBandListAsTextAndReadsDefaults) {
  const auto def = MyEQConfigPage_c::defaultPage();
  EXPECT_EQ(def.name, QString("自定义预设"));
  ASSERT_EQ(def.list.size(), 7);
  EXPECT_EQ(def.list.first().centerFrequency, 31.0);
  EXPECT_EQ(def.list.last().centerFrequency, 8000.0);
  const Json j = def.toJson();
  ASSERT_TRUE(j["list"].is_string());
  EXPECT_EQ(MyEQConfigPage_c::fromJson(j), def);

  auto missing = MyEQConfigPage_c::fromJson(Json::object());
  EXPECT_EQ(missing.name, QString("[未知]"));
  EXPECT_TRUE(missing.depict.isEmpty());
  EXPECT_TRUE(missing.list.isEmpty());
  // A nested array instead of a string, or a string that is not an array: no bands.
  EXPECT_TRUE(MyEQConfigPage_c::fromJson(Json::parse(R"({"name":"a","list":[{"gain":1}]})")).list.isEmpty());
  EXPECT_TRUE(MyEQConfigPage_c::fromJson(Json::parse(R"({"name":"a","list":"{}"})")).list.isEmpty());
}

class MyEQConfigPageStoreTest : public tnrstoretest::StoreDbTest {};

TEST_F(MyEQConfigPageStoreTest, PresetsBandsAndIndexRoundTripThroughTheSettingsTable) {
  EXPECT_FALSE(tnrtest::runTask(MyEQConfigPage_c::loadPagelist()));
  // The argument is the preset count. A stored index must be below it, or 0 comes back, and
  // nothing stored also gives 0.
  EXPECT_EQ(tnrtest::runTask(MyEQConfigPage_c::loadEQPageIndex(1)), 0);

  auto a = MyEQConfigPage_c::defaultPage();
  MyEQConfigPage_c b{"Bass", "", {MyEQConfigItem_c(60, 6)}};
  tnrtest::runTask(MyEQConfigPage_c::savePagelist({a, b}));
  tnrtest::runTask(MyEQConfigPage_c::saveEQlist(b.list));
  tnrtest::runTask(MyEQConfigPage_c::saveEQPageIndex(1));
  EXPECT_EQ(tnrtest::runTask(MyEQConfigPage_c::loadPagelist()), (QList<MyEQConfigPage_c>{a, b}));
  EXPECT_EQ(tnrtest::runTask(MyEQConfigPage_c::loadEQPageIndex(2)), 1);
  EXPECT_EQ(tnrtest::runTask(MyEQConfigPage_c::loadEQPageIndex(1)), 0);  // out of range
  EXPECT_EQ(stored(AudioStoreKey::eqList), QString(R"([{"centerFrequency":60.0,"gain":6.0,"width":200.0,"width_type":"h"}])"));

  tnrtest::runTask(MyEQConfigPage_c::saveEQPageIndex(0));
  // Saving index 0 removes the row instead of writing it.
  EXPECT_FALSE(row(AudioStoreKey::eqPageIndex));

  put(AudioStoreKey::eqPageList, "[{\"name\":");
  tnrtest::LogCapture logs;
  EXPECT_FALSE(tnrtest::runTask(MyEQConfigPage_c::loadPagelist()));
  EXPECT_EQ(logs.countPrefix("Json 解析失败", "AudioStore"), 1);
  EXPECT_TRUE(stored(AudioStoreKey::eqPageList));  // nothing stored is dropped
  put(AudioStoreKey::eqPageIndex, "x");
  // A non-numeric stored index reads as 0.
  EXPECT_EQ(tnrtest::runTask(MyEQConfigPage_c::loadEQPageIndex(3)), 0);
}

}  // namespace
