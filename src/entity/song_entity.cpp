/*
 * Builds, parses and serialises song records. Their audio and video source lists travel as JSON
 * text inside the song's JSON, and their info, icon, lyric and script are nested records. Parse
 * failures are logged through one shared logger and give an empty song or none instead of
 * propagating, except in fromJson itself. Copies rebuild the info, icon, sources, lyric and
 * script, but keep the shared empty script shared. The remaining helpers compare and key audio
 * sources by identity, pick unused random sids and decide which source types can be downloaded.
 */
#include "entity/song_entity.h"

#include "entity/entity_json.h"
#include "entity/entity_text.h"
#include "string_util_vek/string_utilvek.h"
#include "entity/webdav_src_info.h"
#include "util_vek/loggervek.h"

#include <QDateTime>
#include "util_vek/utilvek.h"

namespace {

// A single logger, built on first use and shared by every parse in this file.
const Loggervek& songLog() {
  static const Loggervek log("PlaylistStore");
  return log;
}

// Reads one of the "audio"/"video" texts: a JSON array of source strings.
template <class Info>
QList<MySrc_c<Info>> songReadSrcList(const Json& map, const char* key) {
  QList<MySrc_c<Info>> out;
  const Json* v = entityjson::find(map, key);
  if (!v) return out;
  // A value that is not text throws to fromJson's caller, while bad JSON inside the text is only
  // logged below.
  if (!v->is_string()) throw entityjson::TypeError(std::string("type '") + v->type_name() + "' is not a String for key '" + key + "'");
  const std::string& text = v->get_ref<const std::string&>();
  // Empty text means no sources, and nothing is logged.
  if (text.empty()) return out;
  try {
    const Json list = Json::parse(text);
    // A bad element stops the loop but keeps the sources read so far: ["a", 5, "b"] gives one
    // source, made from "a".
    if (!list.is_array()) throw entityjson::TypeError(std::string("type '") + list.type_name() + "' is not a List");
    for (const auto& e : list) {
      if (!e.is_string()) throw entityjson::TypeError(std::string("type '") + e.type_name() + "' is not a String");
      out.append(MySrc_c<Info>::fromString(QString::fromStdString(e.get_ref<const std::string&>())));
    }
  } catch (const std::exception& e) {
    songLog().severe("json 解析错误", {QString::fromUtf8(e.what()), QString::fromStdString(text)});
  }
  return out;
}

template <class Info>
Json songSrcListJson(const QList<MySrc_c<Info>>& list) {
  // Each source is written in its string form, and toJson dumps this array to text, the shape that
  // songReadSrcList reads back.
  Json a = Json::array();
  for (const auto& s : list) a.push_back(s.toString().toStdString());
  return a;
}

// Each part gets a length prefix so parts cannot run together: ("ab","c") gives 2:ab1:c while
// ("a","bc") gives 1:a2:bc.
void songKeyPart(QString& out, const QString& s) {
  out += QString::number(s.size());
  out += ':';
  out += s;
}

}  // namespace

// Every song gets a fresh icon and points at the shared empty script. When no info is given, a new
// one is made from name and artist, so info is never null after construction.
SongEntity_c::SongEntity_c(qint64 s, QString n, QString a, std::shared_ptr<SongInfoEntity_c> i)
    : sid(s), name(std::move(n)), artist(std::move(a)), info(std::move(i)), icon(std::make_shared<MySrcImage_c>()),
      script(ScriptEntity_c::emptyScript()) {
  if (!info) {
    info = std::make_shared<SongInfoEntity_c>();
    info->name = name;
    info->artist = artist;
  }
}

// Throws on a map that is not an object or on audio/video values that are not text. A missing sid
// becomes -1.
SongRef SongEntity_c::fromJson(const Json& map) {
  if (!map.is_object()) throw entityjson::TypeError(std::string("type '") + map.type_name() + "' is not a map");
  auto audio = songReadSrcList<SongAudioSrcInfo_c>(map, "audio");
  auto video = songReadSrcList<SongVideoSrcInfo_c>(map, "video");
  const qint64 sid = entityjson::getInt(map, "sid", -1);
  const QString name = entityjson::getStr(map, "name");
  const QString artist = entityjson::getStr(map, "artist");
  std::shared_ptr<SongInfoEntity_c> info;
  // Info comes from its own JSON text; without that text the constructor derives it from name and
  // artist.
  if (auto t = entityjson::optStr(map, "info")) info = std::make_shared<SongInfoEntity_c>(SongInfoEntity_c::fromJsonStr(*t));
  auto song = std::make_shared<SongEntity_c>(sid, name, artist, info);
  if (auto t = entityjson::optStr(map, "icon")) *song->icon = MySrcImage_c::fromString(*t);
  if (auto t = entityjson::optStr(map, "lyric")) song->lyric = SongLyricSrc::fromString(*t);
  // A script is read only from an object, so null or any other kind keeps the shared empty script.
  if (auto it = map.find("script"); it != map.end() && it->is_object()) song->script = ScriptEntity_c::fromJson(*it);
  song->audio = std::move(audio);
  song->video = std::move(video);
  return song;
}

SongRef SongEntity_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(entityjson::parseObject(text));
  } catch (const std::exception& e) {
    songLog().severe("json 解析错误", {QString::fromUtf8(e.what()), text});
    // Any failure gives a default-constructed song instead of throwing.
    return std::make_shared<SongEntity_c>();
  }
}

// One bad song fails the whole list: the error is logged and none is returned, not a partial list.
std::optional<SongList> SongEntity_c::listFromJson(const Json& list) {
  try {
    if (!list.is_array()) throw entityjson::TypeError(std::string("type '") + list.type_name() + "' is not a List");
    SongList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const auto& e : list) out.append(fromJson(e));
    return out;
  } catch (const std::exception& e) {
    songLog().severe("json 解析错误", {QString::fromUtf8(e.what())});
    return std::nullopt;
  }
}

std::optional<SongList> SongEntity_c::listFromJsonStr(const QString& text) {
  try {
    const Json list = jsonvek::parse(text);
    // A text that parses to JSON null means no list and is returned without logging.
    if (list.is_null()) return std::nullopt;
    if (!list.is_array()) throw entityjson::TypeError(std::string("type '") + list.type_name() + "' is not a List");
    SongList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const auto& e : list) out.append(fromJson(e));
    return out;
  } catch (const std::exception& e) {
    songLog().severe("json 解析错误", {QString::fromUtf8(e.what()), text});
    return std::nullopt;
  }
}

Json SongEntity_c::listToJson(const SongList& list) {
  Json a = Json::array();
  for (const auto& s : list) a.push_back(s->toJson());
  return a;
}

// Nested records are stored as text: info, icon, lyric and both source lists become strings. The
// script stays an object, or null when it has no list, which is the shape fromJson expects.
Json SongEntity_c::toJson() const {
  Json j = Json::object();
  j["sid"] = sid;
  j["name"] = name.toStdString();
  j["artist"] = artist.toStdString();
  j["info"] = info->toString().toStdString();
  j["icon"] = icon->toString().toStdString();
  j["audio"] = audioToJson().dump();
  j["video"] = videoToJson().dump();
  j["lyric"] = lyric.toString().toStdString();
  j["script"] = script ? script->toJsonOrNull() : Json(nullptr);
  return j;
}

Json SongEntity_c::audioToJson() const { return songSrcListJson(audio); }
Json SongEntity_c::videoToJson() const { return songSrcListJson(video); }

// Info, icon, sources, lyric and script are rebuilt so the copy can be edited on its own, and
// tempIcon is assigned as it is. The empty script stays the shared instance, so a copy of a song
// without a script still compares equal to emptyScript().
SongRef SongEntity_c::copyWith(std::optional<qint64> newSid) const {
  auto c = std::make_shared<SongEntity_c>(newSid.value_or(sid), name, artist, std::make_shared<SongInfoEntity_c>(*info));
  *c->icon = icon->copyWith();
  c->tempIcon = tempIcon;
  c->audio = SongAudioSrcInfo_c::copySrcList(audio);
  c->video = SongVideoSrcInfo_c::copySrcList(video);
  c->lyric = SongAppendLyricInfo_c::copySrcItem(lyric);
  c->script = (!script || script == ScriptEntity_c::emptyScript()) ? ScriptEntity_c::emptyScript() : script->copyWith();
  return c;
}

// An index outside 0..size-1 gives null instead of reaching into the list.
const SongAudioSrc* SongEntity_c::tryGetAudioSrc(int index) const {
  if (index < 0 || index >= audio.size()) return nullptr;
  return &audio[index];
}

SongAudioSrc* SongEntity_c::tryGetAudioSrc(int index) {
  if (index < 0 || index >= audio.size()) return nullptr;
  return &audio[index];
}

MySrcType_e SongEntity_c::getAudioSrcType(int index) const {
  const auto* s = tryGetAudioSrc(index);
  return s ? s->info().type : MySrcType_e::Undefined;
}

// Returns the first source by value, or a default source when the song has no audio.
SongAudioSrc SongEntity_c::getAudioSrc() const { return audio.isEmpty() ? SongAudioSrc() : audio.first(); }

// Also true when sources exist but every src text is empty.
bool SongEntity_c::isAudioSrcEmpty() const {
  for (const auto& s : audio)
    if (!s.src.isEmpty()) return false;
  return true;
}

bool SongEntity_c::isVideoSrcEmpty() const {
  for (const auto& s : video)
    if (!s.src.isEmpty()) return false;
  return true;
}

// Without a list, a draw in 0..99,999,999 is returned unchecked; with one, the sids already in the
// list are avoided.
qint64 SongEntity_c::randSid(const SongList* list, std::optional<qint64> crudeSid) {
  auto draw = [] { return static_cast<qint64>(Utilvek_c::random().bounded(100000000)); };
  if (!list) return draw();
  QSet<qint64> taken;
  taken.reserve(list->size());
  for (const auto& s : *list) taken.insert(s->sid);
  return randSid(taken, crudeSid);
}

qint64 SongEntity_c::randSid(const QSet<qint64>& taken, std::optional<qint64> crudeSid) {
  auto draw = [] { return static_cast<qint64>(Utilvek_c::random().bounded(100000000)); };
  // A suggested crudeSid is kept when it is not taken; otherwise draws repeat until one is free.
  qint64 sid = crudeSid ? *crudeSid : draw();
  while (taken.contains(sid)) sid = draw();
  return sid;
}

// Builds text naming where the source lives and hashes it with entitytext::lowByteMd5Hex, so the
// same place gives the same key. Bili and AliDrive add appInfo1, WebDAV uses the nested type, path
// and src, and Undefined uses the bare src.
QString SongEntity_c::audioSrcToKey(const SongAudioSrc& src) {
  const auto& info = src.info();
  QString t;
  switch (info.type) {
    case MySrcType_e::Bili:
    case MySrcType_e::AliDrive: t = info.typeStr() + info.appInfo1.value_or(QString()) + src.src; break;
    case MySrcType_e::Webdav: {
      const auto inner = WebdavSrcInfo_c::parseNested(src.src);
      t = info.typeStr() + inner.info().typeStr() + inner.info().path + inner.src;
      break;
    }
    case MySrcType_e::Undefined: t = src.src; break;
    default: t = info.typeStr() + src.src; break;
  }
  return entitytext::lowByteMd5Hex(t);
}

// Two nulls are equal and a single null is not. Otherwise the types must match, then WebDAV
// compares nested path and src, Bili and AliDrive compare appInfo1 and src, and all others compare
// src alone.
bool SongEntity_c::contrastAudioSrc(const SongAudioSrc* a, const SongAudioSrc* b) {
  if (!a || !b) return !a && !b;
  const auto& ia = a->info();
  const auto& ib = b->info();
  if (ia.type != ib.type) return false;
  switch (ia.type) {
    case MySrcType_e::Webdav: {
      const auto wa = WebdavSrcInfo_c::parseNested(a->src);
      const auto wb = WebdavSrcInfo_c::parseNested(b->src);
      return wa.info().path == wb.info().path && wa.src == wb.src;
    }
    case MySrcType_e::Bili:
    case MySrcType_e::AliDrive: return ia.appInfo1 == ib.appInfo1 && a->src == b->src;
    default: return a->src == b->src;
  }
}

// A readable, unhashed key: the type number, a bar, then length-prefixed parts. Bili and AliDrive
// mark appInfo1 with + or -, so an empty appInfo1 with src "x" gives "+0:1:x" and an absent one
// gives "-1:x".
QString SongEntity_c::mediaIdentityKey(const SongAudioSrc& src) {
  const auto& info = src.info();
  QString k = QString::number(static_cast<int>(info.type)) + '|';
  switch (info.type) {
    case MySrcType_e::Webdav: {
      const auto w = WebdavSrcInfo_c::parseNested(src.src);
      songKeyPart(k, w.info().path);
      songKeyPart(k, w.src);
      break;
    }
    case MySrcType_e::Bili:
    case MySrcType_e::AliDrive:
      if (info.appInfo1) {
        k += '+';
        songKeyPart(k, *info.appInfo1);
      } else {
        k += '-';
      }
      songKeyPart(k, src.src);
      break;
    default: songKeyPart(k, src.src); break;
  }
  return k;
}

// The count prefix and the length-prefixed source keys make both list order and list boundaries
// part of the key.
QString SongEntity_c::audioListIdentityKey(const QList<SongAudioSrc>& list) {
  QString k = QString::number(list.size()) + '#';
  for (const auto& s : list) {
    songKeyPart(k, mediaIdentityKey(s));
  }
  return k;
}

// BaiduPan uses its drive path when that is set and non-empty, WebDAV uses its nested path, and
// other types use the src text. StringUtilvek_c::getFileName then takes the name from that path.
QString SongEntity_c::getAudioSrcName(const SongAudioSrc& src) {
  const auto& info = src.info();
  QString path = src.src;
  if (info.type == MySrcType_e::BaiduPan && info.appInfo1 && !info.appInfo1->isEmpty()) {
    path = *info.appInfo1;
  } else if (info.type == MySrcType_e::Webdav) {
    path = WebdavSrcInfo_c::parseNested(src.src).info().path;
  }
  return StringUtilvek_c::getFileName(path);
}

// Only the listed remote types can be downloaded; none and every other type give false.
bool SongEntity_c::canDonwloadSrc(std::optional<MySrcType_e> type) {
  if (!type) return false;
  switch (*type) {
    case MySrcType_e::Webdav:
    case MySrcType_e::MyId:
    case MySrcType_e::UrlLink:
    case MySrcType_e::AliDrive:
    case MySrcType_e::BaiduPan:
    case MySrcType_e::MyLink:
    case MySrcType_e::Orvane: return true;
    default: return false;
  }
}

qint64 SongEntity_c::nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
