/*
 * Checks how ScriptEntity_c reads and writes its rule list: a byte-exact round trip of the script
 * fixture, the difference between an empty list and an absent one, defaults for unknown type
 * codes, and how far a read gets when one entry has the wrong kind. It also checks that copyWith
 * builds new rule records while the copies still point at the same work data maps. The display
 * names and descriptions that the condition and work type helpers build from an item's data are
 * checked against a table. LogCapture counts the log lines that each failing read produces.
 */
#include "entity/script_entity.h"

#include "entity_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <list>

namespace {

// Reading the fixture logs nothing, and dumping it back must reproduce the text exactly, so the
// writer's key order and number formatting must match the fixture.
TEST(ScriptEntity, FixtureRoundTripsByteExactly) {
  const QString text = tnrtest::entityFixture("script.json");
  tnrtest::LogCapture log;
  auto s = ScriptEntity_c::fromJsonStr(text);
  ASSERT_TRUE(s->list.has_value());
  ASSERT_EQ(s->list->size(), 2);
  EXPECT_EQ((*s->list)[0].type, ScriptType_e::Song);
  EXPECT_EQ((*s->list)[0].conditionlist[0].type, ScriptConditionType_e::Seek);
  EXPECT_EQ((*s->list)[1].conditionlist[0].type, ScriptConditionType_e::Dispose);
  EXPECT_EQ((*s->list)[1].worklist[0].type, ScriptWorkType_e::PlayLoopModel);
  EXPECT_EQ(jsonvek::dump(s->toJson()), text);
  EXPECT_EQ(log.count(), 0);
}

TEST(ScriptEntity, EmptyAndAbsentLists) {
  // An empty list stays a present empty list and is written as {"list":[]}, while a missing or
  // null list stays unset and toJsonOrNull gives JSON null; emptyScript also has no list.
  auto empty = ScriptEntity_c::fromJsonStr(R"({"list":[]})");
  ASSERT_TRUE(empty->list.has_value());
  EXPECT_EQ(empty->toJsonOrNull().dump(), R"({"list":[]})");
  for (const char* t : {"{}", R"({"list":null})"}) {
    auto s = ScriptEntity_c::fromJsonStr(t);
    EXPECT_FALSE(s->list.has_value()) << t;
    EXPECT_TRUE(s->toJsonOrNull().is_null()) << t;
  }
  EXPECT_FALSE(ScriptEntity_c::emptyScript()->list.has_value());
}

TEST(ScriptEntity, RuleDefaultsAndUnknownCodes) {
  // Rule type 1 and a rule with no type both read as Undefined with empty lists. Condition 104 is
  // unknown and becomes Undefined with data "{}", 103 reads as Seek, also with data "{}", and work
  // 999 becomes Undefined, so unknown codes keep the entry instead of dropping it.
  auto s = ScriptEntity_c::fromJsonStr(
      R"({"list":[{"type":1},{},{"type":30,"conditionlist":[{"type":104},{"type":103}],"worklist":[{"type":999,"data":{"a":1}}]}]})");
  ASSERT_EQ(s->list->size(), 3);
  for (int i : {0, 1}) {
    EXPECT_EQ((*s->list)[i].type, ScriptType_e::Undefined);
    EXPECT_TRUE((*s->list)[i].conditionlist.isEmpty());
    EXPECT_TRUE((*s->list)[i].worklist.isEmpty());
  }
  const auto& r = (*s->list)[2];
  EXPECT_EQ(r.conditionlist[0].type, ScriptConditionType_e::Undefined);
  EXPECT_EQ(r.conditionlist[0].data->dump(), "{}");
  EXPECT_EQ(r.conditionlist[1].type, ScriptConditionType_e::Seek);
  EXPECT_EQ(r.conditionlist[1].data->dump(), "{}");
  EXPECT_EQ(r.worklist[0].type, ScriptWorkType_e::Undefined);
  // toString prefixes the member name with the enum's type name, and Dispose's numeric code is
  // 110.
  EXPECT_EQ(ScriptType_c::toString(ScriptType_e::Song), "ScriptType_e.Song");
  EXPECT_EQ(ScriptConditionType_c::toCode(ScriptConditionType_e::Dispose), 110);
}

TEST(ScriptEntity, PartialRecoveryKeepsWhatWasReadAndLogs) {
  tnrtest::LogCapture log;
  // Second condition's type is text: conditions stop there, works are still read.
  auto s = ScriptEntity_c::fromJsonStr(
      R"({"list":[{"type":30,"conditionlist":[{"type":100},{"type":"100"},{"type":102}],"worklist":[{"type":100}]}]})");
  // Only the first condition survives, one error is logged under the conditionlist prefix, and the
  // worklist is still read.
  ASSERT_EQ(s->list->size(), 1);
  EXPECT_EQ((*s->list)[0].conditionlist.size(), 1);
  EXPECT_EQ((*s->list)[0].worklist.size(), 1);
  EXPECT_EQ(log.countPrefix("json['conditionlist'] 解析错误", "ScriptStore"), 1);

  log.clear();
  // A rule whose type is text ends the list: only the rules before it stay.
  auto t = ScriptEntity_c::fromJsonStr(R"({"list":[{"type":30},{"type":"x"},{"type":20}]})");
  // The list stays present with just the first rule, and one error is logged under the list
  // prefix.
  ASSERT_TRUE(t->list.has_value());
  EXPECT_EQ(t->list->size(), 1);
  EXPECT_EQ(log.countPrefix("json['list'] 解析错误", "ScriptStore"), 1);

  log.clear();
  // An array at the top level and broken text both return the very emptyScript object (pointer
  // equality), logging once each.
  for (const char* bad : {"[1]", "{broken"}) {
    auto e = ScriptEntity_c::fromJsonStr(bad);
    EXPECT_EQ(e, ScriptEntity_c::emptyScript()) << bad;
  }
  EXPECT_EQ(log.countPrefix("json 解析错误", "ScriptStore"), 2);
}

TEST(ScriptEntity, CopyMakesNewRecordsButSharesDataMaps) {
  auto s = ScriptEntity_c::fromJsonStr(tnrtest::entityFixture("script.json"));
  // Appending a condition to the copy leaves the original at 2 conditions and the copy at 3, yet
  // the first work's data pointer is the same in both. A default record's copy has no list, and
  // copyWith(given) replaces the list with the given one.
  auto c = s->copyWith();
  ASSERT_NE(c, s);
  (*c->list)[0].conditionlist.append(ScriptCondition_c{});
  EXPECT_EQ((*s->list)[0].conditionlist.size(), 2);
  EXPECT_EQ((*c->list)[0].conditionlist.size(), 3);
  EXPECT_EQ((*c->list)[0].worklist[0].data.get(), (*s->list)[0].worklist[0].data.get());
  EXPECT_FALSE(ScriptEntity_c().copyWith()->list.has_value());
  QList<ScriptItem_c> given{ScriptItem_c{}};
  EXPECT_EQ(s->copyWith(given)->list->size(), 1);
}

TEST(ScriptEntity, NamesAndDescriptions) {
  using C = ScriptConditionType_e;
  using W = ScriptWorkType_e;
  std::list<Json> keep;
  // d stores each Json in a std::list, whose elements never move, so every pointer it returns
  // stays valid for the whole table.
  auto d = [&keep](Json j) { return &keep.emplace_back(std::move(j)); };
  // 90000 formats as 01:30 and 3723000 as 1:02:03 (3723 s is 1 h 2 min 3 s), so seeks are in
  // milliseconds and the hour appears only when it is non-zero; 90000.0 as a real number is not
  // used and gives the "播放到..." placeholder.
  const Json seek = {{"seek", 90000}}, seekReal = {{"seek", 90000.0}}, longSeek = {{"seek", 3723000}};
  struct Row {
    QString got, want;
  } rows[] = {
      {ScriptConditionType_c::toName(C::Seek, ScriptType_e::Song, &seek), "播放到01:30"},
      {ScriptConditionType_c::toName(C::Seek, ScriptType_e::Song, &seekReal), "播放到..."},
      {ScriptConditionType_c::toName(C::Seek, ScriptType_e::Song), "播放到..."},
      {ScriptConditionType_c::toName(C::Seek, ScriptType_e::Song, &longSeek), "播放到1:02:03"},
      {ScriptConditionType_c::toDepict(C::Seek, ScriptType_e::Song, &seek), "播放到01:30时触发"},
      {ScriptConditionType_c::toDepict(C::Seek, ScriptType_e::Song), "播放到指定时间时触发"},
      {ScriptConditionType_c::toName(C::Init, ScriptType_e::Playlist), "播放歌单内的歌曲"},
      {ScriptConditionType_c::toName(C::Dispose, ScriptType_e::App), "切换自动任务"},
      {ScriptConditionType_c::toDepict(C::StartPlay, ScriptType_e::Undefined), "当开始播放歌曲时触发，播放期间暂停后又播放不触发"},
      {ScriptConditionType_c::toDepict(C::StartPlay, ScriptType_e::Playlist), "每次切换歌曲后第一次播放触发，同一歌曲播放期间暂停后又播放不触发"},
      {ScriptWorkType_c::toName(W::SetSpeed, d(Json({{"setSpeed", 2}}))), "调整播放速度 "},
      {ScriptWorkType_c::toName(W::SetSpeed, d(Json({{"setSpeed", 1.25}}))), "调整播放速度 1.25"},
      {ScriptWorkType_c::toName(W::SetSpeed, d(Json({{"setSpeed", 1.0}}))), "调整播放速度 1.0"},
      {ScriptWorkType_c::toName(W::SetVolume, d(Json({{"setVolume", 50}}))), "调整音量 50%"},
      {ScriptWorkType_c::toName(W::SetVolume, d(Json({{"setVolume", "50"}}))), "调整音量 "},
      {ScriptWorkType_c::toName(W::PlayLoopModel, d(Json({{"playLoopModel", 3}}))), "切换 单曲循环"},
      {ScriptWorkType_c::toName(W::PlayLoopModel, d(Json({{"playLoopModel", 9}}))), "切换 播放模式"},
      {ScriptWorkType_c::toDepict(W::SendAppNotify, d(Json({{"sendAppNotify", "hi"}}))), "发送通知 hi"},
      {ScriptWorkType_c::toName(W::SendAppNotify, d(Json({{"sendAppNotify", 3}}))), "发送通知 "},
      {ScriptWorkType_c::toDepict(W::Seek, nullptr), "跳转到指定时间位置播放"},
      {ScriptWorkType_c::toName(W::ExitApp), "退出『Velodia』"},
  };
  // Going by the table, speed 2 prints nothing while 1.25 and 1.0 print, volume needs an integer
  // and gets a "%", loop model 3 has its own name while 9 falls back to the generic mode text, and
  // notify text must be a string.
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want);

  ScriptItem_c rule;
  rule.type = ScriptType_e::Song;
  rule.worklist = {ScriptWork_c{W::Play, std::make_shared<Json>(Json::object())},
                   ScriptWork_c{W::Seek, std::make_shared<Json>(Json{{"seek", 5000}})}};
  // Work names are joined with ", ", and the seek of 5000 ms shows as 00:05; a rule with no
  // conditions gives an empty condition name.
  EXPECT_EQ(rule.getWorkListName(), "播放, 跳转到00:05播放");
  EXPECT_EQ(rule.getConditionListName(), "");
  // App rules allow no condition types and Song rules allow six; Playlist rules allow 15 work
  // types, from Play first to HideApp last.
  EXPECT_EQ(ScriptConditionType_c::getEnableTypeList(ScriptType_e::App).size(), 0);
  EXPECT_EQ(ScriptConditionType_c::getEnableTypeList(ScriptType_e::Song).size(), 6);
  auto works = ScriptWorkType_c::getEnableTypeList(ScriptType_e::Playlist);
  ASSERT_EQ(works.size(), 15);
  EXPECT_EQ(works.first(), W::Play);
  EXPECT_EQ(works.last(), W::HideApp);
}

}  // namespace
