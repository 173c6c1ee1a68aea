#include "lyric_vek/lyric_src_entity.h"

#include <gtest/gtest.h>

namespace {

TEST(LyricSrcEntity, JsonKeepsInfoOrderThenLinesWithRealTimes) {
  LyricSrcEntity_c l;
  l.info->set("ti", "x");
  l.info->set("ar", "y");
  l.info->set("TI", "z");  // same key, first spelling kept
  l.lrc = {{12, "a"}, {-1, "b"}};
  EXPECT_EQ(l.toJsonStr(), R"({"ti":"z","ar":"y","lrc":[{"time":12.0,"content":"a"},{"time":-1.0,"content":"b"}]})");
}

TEST(LyricSrcEntity, ReadsListsTextsAndLooseTimes) {
  auto l = LyricSrcEntity_c::fromJson(Json::parse(R"({"lrc":"[{\"time\":1,\"content\":\"a\"},{\"content\":null}]","ti":"x","TI":"y"})"));
  ASSERT_EQ(l.lrc.size(), 2);
  EXPECT_EQ(l.lrc[0], LyricSrcItemEntity_c(1.0, "a"));
  EXPECT_EQ(l.lrc[1], LyricSrcItemEntity_c(0.0, ""));
  ASSERT_EQ(l.info->size(), 1);
  EXPECT_EQ(l.info->entries()[0].first, "ti");
  EXPECT_EQ(l.info->get("Ti")->get<std::string>(), "y");

  EXPECT_FALSE(LyricSrcEntity_c::fromJson(Json::object()).isNotEmpty());
  EXPECT_TRUE(LyricSrcEntity_c::fromJson(Json::parse(R"({"lrc":""})")).lrc.isEmpty());
  EXPECT_TRUE(LyricSrcEntity_c::fromJson(Json::parse(R"({"lrc":5})")).lrc.isEmpty());
  for (const char* bad : {R"({"lrc":[1]})", R"({"lrc":[{"content":3}]})", R"({"lrc":"{}"})", R"({"lrc":"nope"})"})
    EXPECT_ANY_THROW(LyricSrcEntity_c::fromJson(Json::parse(bad))) << bad;
}

TEST(LyricSrcEntity, CopySharesInfoButNotLinesAndTranslationPairs) {
  LyricSrcEntity_c l;
  l.lrc = {{1, "a"}, {1, "a-tr"}, {2, "b"}, {-1, "b-tr"}, {3, "c"}};
  auto c = l.copyWith();
  c.lrc[0].content = "changed";
  EXPECT_EQ(l.lrc[0].content, "a");
  EXPECT_EQ(c.info.get(), l.info.get());
  EXPECT_TRUE(l.isTranslate_original(0));
  EXPECT_TRUE(l.isTranslate(1, l.isTranslate_original(1)));
  EXPECT_TRUE(l.isTranslate_original(2));
  EXPECT_TRUE(l.isTranslate(3, false));
  EXPECT_FALSE(l.isTranslate_original(4));
  EXPECT_FALSE(l.isTranslate(0, false));
  EXPECT_FALSE(l.getLrcItemByIndex(5).has_value());
  EXPECT_FALSE(l.getLrcItemByIndex(-1).has_value());
}

}  // namespace
