/*
 * Reads and writes lyric records as JSON. fromJson reads the header fields with the typed readers,
 * where a wrong type throws, then hands the source-info text to src_info. It also reads the nested
 * lyric text, and a failure there is logged and replaced by an empty lyric. fromJsonStr wraps
 * parsing and reading so that any failure yields a lyric of defaults. toJson_noSrc leaves the
 * lyric text out; that text is stored on its own and read back with src_fromJsonStr.
 */
#include "entity/lyric_entity.h"

#include "entity/entity_json.h"
#include "util_vek/loggervek.h"

#include <QCryptographicHash>

namespace {
const Loggervek& lyricRecordLog() {
  static const Loggervek log("LyricStore");
  return log;
}
}  // namespace

LyricRef LyricEntity_c::fromJson(const Json& map) {
  if (!map.is_object()) throw entityjson::TypeError(std::string("type '") + map.type_name() + "' is not a map");
  auto l = std::make_shared<LyricEntity_c>();
  l->lrcid = entityjson::getInt(map, "lrcid", -1);
  l->uid = entityjson::getInt(map, "uid", -1);
  l->copyright = entityjson::getInt(map, "copyright", -1);
  l->state = entityjson::getInt(map, "state", -1);
  l->access = entityjson::getInt(map, "access", -1);
  l->type = entityjson::getInt(map, "type", -1);
  l->from_action = entityjson::getInt(map, "from_action", -1);
  l->name = entityjson::getStr(map, "name");
  l->artist = entityjson::getStr(map, "artist");
  l->depict = entityjson::getStr(map, "depict");
  l->love = entityjson::getInt(map, "love", 0);
  l->used = entityjson::getInt(map, "used", 0);
  l->infoAvailable = entityjson::getBool(map, "infoAvailable", false);
  l->srcAvailable = entityjson::getBool(map, "srcAvailable", false);
  l->islove = entityjson::getBool(map, "islove", false);
  l->isused = entityjson::getBool(map, "isused", false);
  l->src_hash = entityjson::optStr(map, "src_hash");
  l->src_crude = entityjson::optStr(map, "src_crude");
  l->created_time = entityjson::optInt(map, "created_time");
  l->lasted_time = entityjson::optInt(map, "lasted_time");

  // src_info is filled only when the key holds a string; otherwise it keeps its defaults.
  if (auto info = entityjson::optStr(map, "src_info")) l->src_info.oFromJsonStr(*info);

  const Json* src = entityjson::find(map, "src");
  // A missing or null value, an empty string or an empty object all count as no text, so no parse
  // is tried and src keeps its default.
  const bool empty = !src || (src->is_string() && src->get_ref<const std::string&>().empty()) ||
                     (src->is_object() && src->empty());
  if (!empty) {
    // Unlike the header fields, a bad src does not fail the record: the error and the value's text
    // are logged and src is reset.
    try {
      l->src = LyricSrcEntity_c::fromJson(*src);
    } catch (const std::exception& e) {
      lyricRecordLog().severe("json['src'] 解析错误", {QString::fromUtf8(e.what()), entityjson::valueText(*src)});
      l->src = LyricSrcEntity_c();
    }
  }
  return l;
}

LyricRef LyricEntity_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(entityjson::parseObject(text));
  } catch (const std::exception& e) {
    lyricRecordLog().severe("json 解析错误", {QString::fromUtf8(e.what()), text});
    // Any parse or type failure, a non-object text included, ends here with every field at its
    // default.
    return std::make_shared<LyricEntity_c>();
  }
}

Json LyricEntity_c::toJson_noSrc() const {
  Json j = Json::object();
  j["lrcid"] = lrcid;
  j["uid"] = uid;
  j["copyright"] = copyright;
  j["state"] = state;
  j["access"] = access;
  j["type"] = type;
  j["name"] = name.toStdString();
  j["artist"] = artist.toStdString();
  j["depict"] = depict.toStdString();
  j["love"] = love;
  j["used"] = used;
  j["infoAvailable"] = infoAvailable;
  // src_info is nested as a JSON string, not an object, which matches the optStr read in fromJson.
  j["src_info"] = src_info.toString().toStdString();
  j["src_hash"] = entityjson::ofStr(src_hash);
  j["src_crude"] = entityjson::ofStr(src_crude);
  j["srcAvailable"] = srcAvailable;
  j["from_action"] = from_action;
  j["islove"] = islove;
  j["isused"] = isused;
  j["created_time"] = entityjson::ofInt(created_time);
  j["lasted_time"] = entityjson::ofInt(lasted_time);
  return j;
}

// No object check is made here; any throw from parse or from LyricSrcEntity_c::fromJson is logged
// and an empty lyric is returned.
LyricSrcEntity_c LyricEntity_c::src_fromJsonStr(const QString& text) {
  try {
    return LyricSrcEntity_c::fromJson(jsonvek::parse(text));
  } catch (const std::exception& e) {
    lyricRecordLog().severe("json解析错误", {QString::fromUtf8(e.what()), text});
    return LyricSrcEntity_c();
  }
}

QString LyricEntity_c::getLrcHash(const LyricSrcEntity_c& lyric) {
  // The digest covers toJsonStr's exact bytes, so any change to its output, such as spacing or key
  // order, changes the hash.
  return QString::fromLatin1(QCryptographicHash::hash(lyric.toJsonStr().toUtf8(), QCryptographicHash::Md5).toHex());
}

LyricRef LyricEntity_c::copyWith() const {
  // Every field is copied first; then src_info and src get their own copies, and access is set to
  // 200 whatever the original held.
  auto c = std::make_shared<LyricEntity_c>(*this);
  c->access = 200;
  c->src_info = *src_info.copyWith();
  c->src = src.copyWith();
  return c;
}
