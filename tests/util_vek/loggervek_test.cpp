/*
 * Tests the logger's JSON forms and dispatch: an item (prefix plus message list) becomes text, a
 * record wraps that text with level, logger name, time and sequence number, stored text is split
 * back into records, and the root hands records at or above its threshold to subscribers.
 */
#include "util_vek/loggervek.h"

#include <gtest/gtest.h>

namespace {

TEST(LogvekItem, JsonHasPrefixThenMsgAndDefaults) {
  EXPECT_EQ(LogvekItem().toJsonStr(), R"({"prefix":"","msg":[]})");
  EXPECT_EQ(LogvekItem("where", {"a", "b"}).toJsonStr(), R"({"prefix":"where","msg":["a","b"]})");
}

TEST(LogvekItem, FromJsonStrTurnsElementsIntoTextAndNeverFails) {
  auto it = LogvekItem::fromJsonStr(R"({"prefix":"p","msg":["x",1,true,{"k":2}]})");
  ASSERT_TRUE(it.msg.has_value());
  EXPECT_EQ(*it.prefix, "p");
  EXPECT_EQ(*it.msg, (QStringList{"x", "1", "true", R"({"k":2})"}));

  // Any input that is not an object with a string prefix and a list msg falls back to one msg
  // entry holding the whole raw text, with no prefix.
  for (const QString& bad : {QString("not json"), QString(R"({"msg":"notalist"})"), QString(R"({"prefix":3})")}) {
    auto b = LogvekItem::fromJsonStr(bad);
    EXPECT_FALSE(b.prefix.has_value()) << bad.toStdString();
    EXPECT_EQ(b.msg.value_or(QStringList()), QStringList{bad});
  }
}

TEST(LogvekRecord, StoredFormKeepsKeyOrderAndContentEqualsMessage) {
  const QString msg = LogvekItem("p", {"m"}).toJsonStr();
  // Warning is stored as 900, and the item text appears twice, as message and as content, so
  // either key yields the same item.
  const QString s = LogvekRecord::getJsonStr(LogvekLevel::Warning, "UserStore", msg, 7, 1700000000123);
  EXPECT_EQ(s.toStdString(),
            R"({"levelValue":900,"levelName":"WARNING","message":"{\"prefix\":\"p\",\"msg\":[\"m\"]}",)"
            R"("loggerName":"UserStore","time":1700000000123,"sequenceNumber":7,)"
            R"("content":"{\"prefix\":\"p\",\"msg\":[\"m\"]}"})");
  auto r = LogvekRecord::fromJsonStr(s);
  EXPECT_EQ(r.levelValue, 900);
  EXPECT_EQ(r.message, msg);
  EXPECT_EQ(r.content.toJsonStr(), msg);
  EXPECT_EQ(r.toJson().dump(), jsonvek::parse(s).dump());
}

TEST(LogvekRecord, MissingAndDamagedFields) {
  auto missing = LogvekRecord::fromJsonStr(R"({"levelName":"INFO","levelValue":800,"message":"x"})");
  EXPECT_EQ(missing.sequenceNumber, -1);
  EXPECT_EQ(missing.timeMs, 0);
  EXPECT_EQ(missing.loggerName, "");

  // Unparsable text, a wrong-typed level and a non-object all give level -777, an empty name and
  // the raw text as message; missing fields alone just take their defaults.
  for (const QString& bad : {QString("{broken"), QString(R"({"levelValue":"high"})"), QString("[1,2]")}) {
    auto r = LogvekRecord::fromJsonStr(bad);
    EXPECT_EQ(r.levelValue, -777) << bad.toStdString();
    EXPECT_EQ(r.levelName, "");
    EXPECT_EQ(r.message, bad);
    EXPECT_EQ(r.sequenceNumber, -1);
    EXPECT_EQ(r.timeMs, 0);
  }
}

TEST(LogvekRecord, ReadBackSplitsAtSeparatorNewestFirstAndKeepsDamagedPieces) {
  const QString sep = kLogvekSeparator;
  const QString a = LogvekRecord::getJsonStr(LogvekLevel::Info, "A", LogvekItem("one", {}).toJsonStr(), 0, 1);
  const QString b = LogvekRecord::getJsonStr(LogvekLevel::Info, "B", LogvekItem("two", {}).toJsonStr(), 1, 2);
  // Splitting at the separator gives a, \ngarbage{, a newline plus b, a blank piece and a lone
  // newline; blank pieces are dropped, the damaged one keeps its leading newline, and the three
  // are returned newest first.
  const QString text = a + sep + "\n" + "garbage{" + sep + "\n" + b + sep + "\n" + "   \n" + sep + "\n";
  auto recs = logvekReadRecords(text);
  ASSERT_EQ(recs.size(), 3);
  EXPECT_EQ(recs[0].loggerName, "B");
  EXPECT_EQ(recs[1].levelValue, -777);
  EXPECT_EQ(recs[1].message, "\ngarbage{");
  EXPECT_EQ(recs[2].loggerName, "A");
}

TEST(LogvekRoot, ThresholdAndSequence) {
  QList<LogvekRawRecord> seen;
  int id = LogvekRoot::subscribe([&](const LogvekRawRecord& r) { seen << r; });
  Loggervek log("T");
  // Fine lies below the root threshold and is dropped while Config passes, and each delivered
  // record takes the next sequence number.
  log.log(LogvekLevel::Fine, LogvekItem("dropped", {}));
  log.config("c");
  log.severe("s");
  LogvekRoot::unsubscribe(id);
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0].level, LogvekLevel::Config);
  EXPECT_EQ(seen[1].sequenceNumber, seen[0].sequenceNumber + 1);
  EXPECT_EQ(seen[1].loggerName, "T");
}

}  // namespace
