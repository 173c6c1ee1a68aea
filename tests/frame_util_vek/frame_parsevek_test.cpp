#include "frame_util_vek/frame_parsevek.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameParsevek, ColourTexts) {
  EXPECT_EQ(FrameParsevek_c::parseColor2String(0xff1e90ffu), "#ff1e90ff");
  EXPECT_EQ(FrameParsevek_c::parseColor2String(0x00000001u), "#00000001");

  const std::pair<const char*, std::optional<quint32>> cases[] = {
      {"#FFFFFF", 0xffffffffu},   {"#1e90ff", 0xff1e90ffu},   {"1e90ff", 0xff1e90ffu},
      {"#fff", 0xff000fffu},      {"00FFFFFF", 0x00ffffffu},  {"#80112233", 0x80112233u},
      {"#1ff1e90ff", 0xff1e90ffu},  // low 32 bits
      {"zz", std::nullopt},       {"#", std::nullopt},        {"", std::nullopt},
      {"##fff", std::nullopt},    {"0x12", std::nullopt},     {"-12", std::nullopt},
      {"+12", std::nullopt},      {"12 ", std::nullopt},      {"11223344556677889", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(FrameParsevek_c::parseString2Color(QString(text)), want) << text;
  EXPECT_FALSE(FrameParsevek_c::parseString2Color(std::nullopt).has_value());
}

TEST(FrameParsevek, MinutesOfTheDay) {
  EXPECT_EQ(FrameParsevek_c::parseMinute2TimeOfDay(0), QTime(0, 0));
  EXPECT_EQ(FrameParsevek_c::parseMinute2TimeOfDay(61), QTime(1, 1));
  EXPECT_EQ(FrameParsevek_c::parseMinute2TimeOfDay(1439), QTime(23, 59));
  // A stored value beyond one day (or below zero) is rejected; the caller keeps its default.
  for (qint64 bad : {1440LL, 1500LL, 100000LL, -1LL})
    EXPECT_FALSE(FrameParsevek_c::parseMinute2TimeOfDay(bad).has_value()) << bad;
}

}  // namespace
