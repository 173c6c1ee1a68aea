/*
 * These tests check how several settings enums map to the integer codes they are stored as, and
 * back, and their display names. Out-of-range codes map to no value. They also check the video
 * config's JSON form: an unset fit is left out, and unreadable input reads back as unset.
 */
#include "store/audio_store_codes.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// A single function-local logger named after the store, so the parse-failure count can be filtered
// to it.
const Loggervek& codesTestLog() {
  static const Loggervek log("AudioStore");
  return log;
}

TEST(AudioStoreCodesTest, StoredCodesRoundTripAndUnknownCodesGiveNothing) {
  for (auto v : {MyAutoFullScreen_e::Never, MyAutoFullScreen_e::Awaly, MyAutoFullScreen_e::WhenFullScreen})
    EXPECT_EQ(MyAutoFullScreen_c::toEnum(MyAutoFullScreen_c::toCode(v)), v);
  EXPECT_EQ(MyAutoFullScreen_c::toCode(MyAutoFullScreen_e::Never), 1);
  EXPECT_EQ(MyAutoFullScreen_c::toCode(MyAutoFullScreen_e::WhenFullScreen), 3);
  EXPECT_EQ(MyAutoFullScreen_c::toName(MyAutoFullScreen_e::Awaly), QString("总是"));
  // Codes start at 1 here, so 0 is out of range, as are 4 and −1.
  for (qint64 bad : {0, 4, -1}) EXPECT_FALSE(MyAutoFullScreen_c::toEnum(bad)) << bad;

  EXPECT_EQ(MyAudioGainSendType_c::toCode(MyAudioGainSendType_e::Music), 1);
  EXPECT_EQ(MyAudioGainSendType_c::toEnum(4), MyAudioGainSendType_e::Tip);
  for (qint64 bad : {0, 5}) EXPECT_FALSE(MyAudioGainSendType_c::toEnum(bad)) << bad;

  EXPECT_EQ(MyBoxFit_c::toEnum(0), MyBoxFit_e::contain);
  EXPECT_EQ(MyBoxFit_c::toEnum(6), MyBoxFit_e::none);
  EXPECT_EQ(MyBoxFit_c::toName(MyBoxFit_e::cover), QString("充满"));
  for (qint64 bad : {-1, 7, 9}) EXPECT_FALSE(MyBoxFit_c::toEnum(bad)) << bad;
}

// A fit that is out of range, of the wrong type, missing, or under a non-object top level reads as
// unset without logging. Only text that fails to parse as JSON logs exactly one entry.
TEST(AudioStoreCodesTest, VideoConfigJsonLeavesUnsetFitOutAndReadsBadInputAsUnset) {
  TnrVideoConfig_c c;
  EXPECT_EQ(c.toJsonStr(), QString("{}"));
  c.fit = MyBoxFit_e::cover;
  EXPECT_EQ(c.toJsonStr(), QString(R"({"fit":1})"));

  struct Case {
    const char* text;
    std::optional<MyBoxFit_e> fit;
    bool logged;
  };
  const Case cases[] = {
      {R"({"fit":1})", MyBoxFit_e::cover, false}, {R"({"fit":9})", std::nullopt, false},
      {R"({"fit":"1"})", std::nullopt, false},    {R"({})", std::nullopt, false},
      {R"([1])", std::nullopt, false},            {R"({"fit":)", std::nullopt, true},
      {"", std::nullopt, true},
  };
  for (const auto& k : cases) {
    tnrtest::LogCapture logs;
    EXPECT_EQ(TnrVideoConfig_c::fromJsonStr(k.text, codesTestLog()).fit, k.fit) << k.text;
    EXPECT_EQ(logs.countPrefix("Json 解析失败", "AudioStore"), k.logged ? 1 : 0) << k.text;
  }
}

}  // namespace
