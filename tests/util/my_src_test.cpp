/*
 * Tests MySrc_c, a source text that may start with a JSON info object naming its kind and typed
 * fields. TestSizedInfo_c adds two optional fields through its toJson, oFromJson, addHashFields
 * and sameFields overrides, so typed infos are exercised. SevereCounter collects Severe log
 * messages to check what parsing reports. The cases cover kind codes, byte-exact round trips,
 * broken or rejected headers, equality and hashing, the copy and sharing rules of MySrcImage_c,
 * and the image builders.
 */
#include "util/my_src.h"

#include "util_vek/loggervek.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// A typed info shaped like the record infos: kind plus a few optional fields.
class TestSizedInfo_c : public MySrcInfoCopy_t<TestSizedInfo_c> {
public:
  std::optional<qint64> size;
  std::optional<QString> fileName;

  using MySrcInfoCopy_t::MySrcInfoCopy_t;
  // An Undefined kind writes only what the base writes. Otherwise size is always written, as null
  // when absent, and fileName only when set, which gives the key order the round-trip test
  // expects.
  Json toJson() const override {
    Json j = MySrcInfo_c::toJson();
    if (type == MySrcType_e::Undefined) return j;
    j["size"] = size ? Json(*size) : Json();
    if (fileName) j["fileName"] = fileName->toStdString();
    return j;
  }
  // Both fields are reset before reading, so a reused info keeps nothing from an earlier parse. A
  // value of the wrong JSON type makes get throw, which the "size":"big" case relies on.
  bool oFromJson(const Json& map) override {
    if (!MySrcInfo_c::oFromJson(map)) return false;
    size.reset();
    fileName.reset();
    if (auto it = map.find("size"); it != map.end() && !it->is_null()) size = it->get<qint64>();
    if (auto it = map.find("fileName"); it != map.end() && !it->is_null()) fileName = it->get<QString>();
    return true;
  }
  // The typed fields follow the base fields in the hash, so infos that differ only in size or
  // fileName hash differently, as the equality test checks.
  void addHashFields(MySrcHasher_c& h) const override {
    MySrcInfo_c::addHashFields(h);
    h.addInt(size);
    h.addText(fileName);
  }
  // Compares the base fields and then both typed fields, with o cast to this class.
  bool sameFields(const MySrcInfo_c& o) const override {
    const auto& t = static_cast<const TestSizedInfo_c&>(o);
    return MySrcInfo_c::sameFields(o) && size == t.size && fileName == t.fileName;
  }
};

// Another class with the same fields: must never equal TestSizedInfo_c.
class TestOtherInfo_c : public MySrcInfoCopy_t<TestOtherInfo_c> {
public:
  using MySrcInfoCopy_t::MySrcInfoCopy_t;
};

// Subscribes for its lifetime and keeps only Severe messages, as the raw JSON text that tests
// decode with LogvekItem::fromJsonStr.
class SevereCounter {
public:
  SevereCounter() {
    id_ = LogvekRoot::subscribe([this](const LogvekRawRecord& r) {
      if (r.level == LogvekLevel::Severe) messages << r.message;
    });
  }
  ~SevereCounter() { LogvekRoot::unsubscribe(id_); }
  QStringList messages;

private:
  int id_;
};

// Codes are matched exactly and case-sensitively. Near misses such as "Local", "asset" or a
// leading space give nullopt, and the empty code maps to Undefined in both directions.
TEST(MySrcType, CodesRoundTripAndUnknownCodesGiveNone) {
  const std::pair<MySrcType_e, const char*> table[] = {
      {MySrcType_e::Bili, "bili"},         {MySrcType_e::UrlLink, "link"},      {MySrcType_e::AliDrive, "aliDrive"},
      {MySrcType_e::BaiduPan, "baiduPan"}, {MySrcType_e::Webdav, "webdav"},     {MySrcType_e::MyLink, "mylink"},
      {MySrcType_e::MyId, "myid"},         {MySrcType_e::Orvane, "orvane"},     {MySrcType_e::Local, "local"},
      {MySrcType_e::LocalCache, "localCache"}, {MySrcType_e::LocalCacheId, "LocalCacheId"},
      {MySrcType_e::Asset, "assest"},      {MySrcType_e::Disable, "disable"},   {MySrcType_e::Undefined, ""},
  };
  for (auto [v, code] : table) {
    EXPECT_EQ(MySrcType_c::toCode(v), QString(code));
    EXPECT_EQ(MySrcTypeStr_e::toType(QString(code)), v) << code;
  }
  for (const char* bad : {"Local", "localcacheid", "asset", "BILI", " local"})
    EXPECT_FALSE(MySrcTypeStr_e::toType(QString(bad)).has_value()) << bad;
  EXPECT_FALSE(MySrcTypeStr_e::toType(std::nullopt).has_value());
}

TEST(MySrc, ParsesAndWritesBackByteExact) {
  struct Case {
    const char* text;
    MySrcType_e type;
    const char* src;
    const char* written;
  };
  // Text that does not start with an info object naming a known kind stays whole in src as
  // Undefined and is written back unchanged. An empty "type" consumes its header but leaves the
  // kind Undefined. A known kind is written back compact, with the spaces inside the header
  // dropped. None of these cases may log.
  const Case cases[] = {
      {"", MySrcType_e::Undefined, "", ""},
      {"{", MySrcType_e::Undefined, "{", "{"},
      {"{abc", MySrcType_e::Undefined, "{abc", "{abc"},
      {"{}abc", MySrcType_e::Undefined, "{}abc", "{}abc"},
      {R"({"type":""}abc)", MySrcType_e::Undefined, "abc", "abc"},
      {R"({"type":"local"})", MySrcType_e::Local, "", R"({"type":"local"})"},
      {R"({"type":"local"}D:\m\a.mp3)", MySrcType_e::Local, R"(D:\m\a.mp3)", R"({"type":"local"}D:\m\a.mp3)"},
      {R"({ "type" : "bili" }BV1xx)", MySrcType_e::Bili, "BV1xx", R"({"type":"bili"}BV1xx)"},
      {R"({"type":"nope"}x)", MySrcType_e::Undefined, R"({"type":"nope"}x)", R"({"type":"nope"}x)"},
      {R"({"other":1}x)", MySrcType_e::Undefined, R"({"other":1}x)", R"({"other":1}x)"},
      {"http://a/b?c={x}", MySrcType_e::Undefined, "http://a/b?c={x}", "http://a/b?c={x}"},
      {"{\"type\":\"LocalCacheId\"}\xe6\xad\x8c", MySrcType_e::LocalCacheId, "\xe6\xad\x8c",
       "{\"type\":\"LocalCacheId\"}\xe6\xad\x8c"},
  };
  SevereCounter logs;
  for (const auto& c : cases) {
    auto s = MySrc_c<>::fromString(QString::fromUtf8(c.text));
    EXPECT_EQ(s.info().type, c.type) << c.text;
    EXPECT_EQ(s.src, QString::fromUtf8(c.src)) << c.text;
    EXPECT_EQ(s.toString(), QString::fromUtf8(c.written)) << c.text;
  }
  EXPECT_TRUE(logs.messages.isEmpty()) << logs.messages.join("\n").toStdString();
}

TEST(MySrc, BrokenInfoLogsOnceAndKeepsEverythingAsText) {
  // A header that is not valid JSON, or whose type is not a string, logs exactly one Severe
  // message and keeps the whole text in src.
  for (const char* text : {"{type:local}x", R"({"type":3}x)", R"({"type":"local",}x)"}) {
    SevereCounter logs;
    auto s = MySrc_c<>::fromString(text);
    EXPECT_EQ(s.src, QString(text));
    EXPECT_EQ(s.info().type, MySrcType_e::Undefined);
    ASSERT_EQ(logs.messages.size(), 1) << text;
    const auto item = LogvekItem::fromJsonStr(logs.messages[0]);
    EXPECT_EQ(item.prefix.value_or(""), "Json解析错误");
    ASSERT_EQ(item.msg.value_or(QStringList()).size(), 2);
    // The second message item is the header through its first closing brace, e.g. "{type:local}"
    // from "{type:local}x".
    EXPECT_EQ(item.msg->at(1), QString(text).left(QString(text).indexOf('}') + 1));
  }
}

TEST(MySrc, RejectedInfoLeavesCallersInfoUntouched) {
  // The base accepts "local", then the typed info throws on "size": the caller's
  // info must come back exactly as it went in.
  auto info = std::make_shared<TestSizedInfo_c>(MySrcType_e::Bili);
  info->size = 7;
  SevereCounter logs;
  // The read fails on "size" after the kind was read, yet the passed info keeps kind Bili and size
  // 7, and src keeps the whole text. A failed parse leaves no partial change on the caller's
  // object.
  auto s = MySrc_c<TestSizedInfo_c>::fromString(R"({"type":"local","size":"big"}x)", info);
  EXPECT_EQ(logs.messages.size(), 1);
  EXPECT_EQ(s.infoPtr(), info);
  EXPECT_EQ(info->type, MySrcType_e::Bili);
  EXPECT_EQ(info->size, 7);
  EXPECT_EQ(s.src, R"({"type":"local","size":"big"}x)");
}

TEST(MySrc, TypedInfoKeepsKeyOrderAndNestedSourceStrings) {
  // The typed header ends at its own closing brace, so the second header belongs to src and is
  // parsed separately below.
  auto s = MySrc_c<TestSizedInfo_c>::fromString(R"({"type":"webdav","size":null,"fileName":"a b.mp3"}{"type":"myid"}12)");
  EXPECT_EQ(s.info().type, MySrcType_e::Webdav);
  EXPECT_FALSE(s.info().size.has_value());
  EXPECT_EQ(s.info().fileName, "a b.mp3");
  EXPECT_EQ(s.src, R"({"type":"myid"}12)");
  EXPECT_EQ(s.toString(), R"({"type":"webdav","size":null,"fileName":"a b.mp3"}{"type":"myid"}12)");

  auto inner = MySrc_c<>::fromString(s.src);
  EXPECT_EQ(inner.info().type, MySrcType_e::MyId);
  EXPECT_EQ(inner.src, "12");

  // Escapes are standard JSON; other characters are written as they are.
  s.info().fileName = QString::fromUtf8("q\"\\/\n\t\x01歌");
  s.src = "x";
  EXPECT_EQ(s.toString().toStdString(),
            "{\"type\":\"webdav\",\"size\":null,\"fileName\":\"q\\\"\\\\/\\n\\t\\u0001\xe6\xad\x8c\"}x");
}

// toString is rebuilt from the current info and src on every call, so edits to either show up. An
// Undefined kind drops the header, and oFromString("") clears src but keeps the info.
TEST(MySrc, TextFormFollowsChangesNotTheCache) {
  auto s = MySrc_c<TestSizedInfo_c>::fromString(R"({"type":"local","size":5}a.mp3)");
  EXPECT_EQ(s.toString(), R"({"type":"local","size":5}a.mp3)");
  s.src = "b.mp3";
  EXPECT_EQ(s.toString(), R"({"type":"local","size":5}b.mp3)");
  s.info().size = 6;
  EXPECT_EQ(s.toString(), R"({"type":"local","size":6}b.mp3)");
  s.info().type = MySrcType_e::Undefined;
  EXPECT_EQ(s.toString(), "b.mp3");
  s.info().type = MySrcType_e::Local;
  s.oFromString("");
  EXPECT_EQ(s.src, "");
  EXPECT_EQ(s.toString(), R"({"type":"local","size":6})");
}

TEST(MySrc, EqualityComparesClassKindFieldsAndText) {
  using S = MySrc_c<TestSizedInfo_c>;
  const S a = S::fromString(R"({"type":"local","size":5}a)");
  EXPECT_TRUE(a == S::fromString(R"({"type":"local","size":5}a)"));
  // The hash comes from the parsed fields, not the text, so spaces inside the header do not change
  // it.
  EXPECT_EQ(a.hashCode(), S::fromString(R"({ "type":"local", "size":5 }a)").hashCode());
  // Each variant changes one thing (size, text, kind, an added empty fileName, no header), and
  // each must differ in both equality and hash.
  for (const char* other : {R"({"type":"local","size":6}a)", R"({"type":"local","size":5}b)",
                            R"({"type":"bili","size":5}a)", R"({"type":"local","size":5,"fileName":""}a)", "a"}) {
    const S b = S::fromString(other);
    EXPECT_FALSE(a == b) << other;
    EXPECT_NE(a.hashCode(), b.hashCode()) << other;
  }
  // Same kind and text but different info classes are different sources.
  auto plain = MySrc_c<TestOtherInfo_c>::fromString(R"({"type":"local"}a)");
  auto sized = S::fromString(R"({"type":"local"}a)");
  EXPECT_FALSE(plain == sized);
  EXPECT_FALSE(sized == plain);
  // None never equals a source.
  std::optional<S> none;
  EXPECT_FALSE(none == a);
  EXPECT_FALSE(S::fromStringOrNull(std::nullopt).has_value());
}

TEST(MySrc, HashIsStableAcrossRuns) {
  // Pinned (computed independently from the byte layout: tagged, length-prefixed
  // UTF-16LE texts, MD5, first 8 bytes little-endian). A change here changes
  // every hash-derived value written by earlier versions.
  const qint64 pinned = MySrc_c<>::fromString(R"({"type":"local"}/m/a.mp3)").hashCode();
  // Rebuilding the hash by hand for a kind-only info shows what goes in: the kind code and then
  // the src text, each through addText.
  MySrcHasher_c h;
  h.addText(QString("local"));
  h.addText(QString("/m/a.mp3"));
  EXPECT_EQ(pinned, h.result());
  EXPECT_EQ(pinned, Q_INT64_C(1481411930315800848)) << pinned;
}

// Copying MySrc_c deep-copies the info and keeps its class. fromMySrc instead shares the info
// object, so a kind change made through the image shows in the audio source, and copyWith ends
// that sharing.
TEST(MySrc, CopiesAreIndependentAndImagesShareOnlyWhenAsked) {
  auto audio = MySrc_c<TestSizedInfo_c>::fromString(R"({"type":"local","size":1}a)");
  auto copy = audio;
  copy.info().type = MySrcType_e::Bili;
  EXPECT_EQ(audio.info().type, MySrcType_e::Local);
  EXPECT_TRUE(dynamic_cast<TestSizedInfo_c*>(copy.infoPtr().get()));

  auto img = MySrcImage_c::fromMySrc(audio);
  EXPECT_EQ(img.src, "a");
  img.info().type = MySrcType_e::Asset;
  EXPECT_EQ(audio.info().type, MySrcType_e::Asset);
  EXPECT_EQ(audio.toString(), R"({"type":"assest","size":1}a)");

  auto indep = img.copyWith();
  indep.info().type = MySrcType_e::Disable;
  EXPECT_EQ(audio.info().type, MySrcType_e::Asset);
  EXPECT_TRUE(dynamic_cast<TestSizedInfo_c*>(indep.infoPtr().get()));
  EXPECT_FALSE(MySrcImage_c::fromMySrcOrNull(std::optional<MySrc_c<>>()).has_value());
}

TEST(MySrcImage, BuildersAcceptOnlyNonEmptyTexts) {
  // Only a non-empty JSON string is accepted; for this image address the kind is set to Bili.
  auto img = MySrcImage_c::tryBuildImageSrc(Json("http://i0.hdslb.com/a.jpg"));
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->info().type, MySrcType_e::Bili);
  EXPECT_EQ(img->toString(), R"({"type":"bili"}http://i0.hdslb.com/a.jpg)");
  // Null, an empty string, a number, an object and an array are all refused: tryBuildImageSrc
  // gives nullopt and buildImageSrc an empty Undefined source.
  for (const Json& v : {Json(), Json(""), Json(3), Json::object({{"a", 1}}), Json::array()}) {
    EXPECT_FALSE(MySrcImage_c::tryBuildImageSrc(v).has_value()) << v.dump();
    auto b = MySrcImage_c::buildImageSrc(v);
    EXPECT_EQ(b.src, "");
    EXPECT_EQ(b.info().type, MySrcType_e::Undefined);
  }
}

}  // namespace
