/*
 * Reads and writes a song's tag info as a JSON object. fromJson needs name and artist and leaves
 * each optional field unset when its key is absent. toJson writes back only the fields that are
 * set, so an absent value and a zero stay distinct across a round trip. fromJsonStr turns any
 * parse or type exception into a logged info of defaults.
 */
#include "entity/song_info_entity.h"

#include "entity/entity_json.h"
#include "util_vek/loggervek.h"

SongInfoEntity_c SongInfoEntity_c::fromJson(const Json& map) {
  SongInfoEntity_c i;
  i.name = entityjson::getStr(map, "name");
  i.artist = entityjson::getStr(map, "artist");
  i.album = entityjson::optStr(map, "album");
  i.track = entityjson::optInt(map, "track");
  i.duration = entityjson::optInt(map, "duration");
  i.created_time = entityjson::optInt(map, "created_time");
  i.lasted_time = entityjson::optInt(map, "lasted_time");
  i.append_time = entityjson::optInt(map, "append_time");
  return i;
}

SongInfoEntity_c SongInfoEntity_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(entityjson::parseObject(text));
  } catch (const std::exception& e) {
    Loggervek("PlaylistStore").severe("json 解析错误", {QString::fromUtf8(e.what()), text});
    return {};
  }
}

Json SongInfoEntity_c::toJson() const {
  Json j = Json::object();
  j["name"] = name.toStdString();
  j["artist"] = artist.toStdString();
  if (album) j["album"] = album->toStdString();
  if (track) j["track"] = *track;
  if (duration) j["duration"] = *duration;
  if (created_time) j["created_time"] = *created_time;
  if (lasted_time) j["lasted_time"] = *lasted_time;
  if (append_time) j["append_time"] = *append_time;
  return j;
}
