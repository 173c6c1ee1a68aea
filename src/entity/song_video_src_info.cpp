/*
 * Serialises, hashes, compares and copies the info of a video source on top of the base source
 * info. Each override calls the MySrcInfo_c version first and then handles the video fields. For
 * hashes and equality to agree with the stored form, toJson, oFromJson, addHashFields and
 * sameFields must cover the same fields.
 */
#include "entity/song_video_src_info.h"

#include "entity/entity_json.h"

Json SongVideoSrcInfo_c::toJson() const {
  Json j = MySrcInfo_c::toJson();
  // An empty base object is returned as it is, with no video fields added.
  if (j.empty()) return j;
  if (size) j["size"] = *size;
  if (duration) j["duration"] = *duration;
  if (bitrate) j["bitrate"] = *bitrate;
  if (height) j["height"] = *height;
  if (width) j["width"] = *width;
  if (fps) j["fps"] = *fps;
  if (appInfo1) j["appInfo1"] = appInfo1->toStdString();
  return j;
}

bool SongVideoSrcInfo_c::oFromJson(const Json& map) {
  if (!MySrcInfo_c::oFromJson(map)) return false;
  // Any kind outside this list is rejected after the base fields were read, so the caller gets
  // false.
  switch (type) {
    case MySrcType_e::Bili:
    case MySrcType_e::UrlLink:
    case MySrcType_e::AliDrive:
    case MySrcType_e::BaiduPan:
    case MySrcType_e::Webdav:
    case MySrcType_e::MyId:
    case MySrcType_e::Local: break;
    default: return false;
  }
  size = entityjson::optInt(map, "size");
  duration = entityjson::optInt(map, "duration");
  bitrate = entityjson::optReal(map, "bitrate");
  height = entityjson::optReal(map, "height");
  width = entityjson::optReal(map, "width");
  fps = entityjson::optReal(map, "fps");
  appInfo1 = entityjson::optStr(map, "appInfo1");
  return true;
}

void SongVideoSrcInfo_c::addHashFields(MySrcHasher_c& h) const {
  MySrcInfo_c::addHashFields(h);
  h.addInt(size);
  h.addInt(duration);
  h.addReal(bitrate);
  h.addReal(height);
  h.addReal(width);
  h.addReal(fps);
  h.addText(appInfo1);
}

bool SongVideoSrcInfo_c::sameFields(const MySrcInfo_c& other) const {
  // The cast is unchecked, so callers must pass another video info here.
  const auto& o = static_cast<const SongVideoSrcInfo_c&>(other);
  return MySrcInfo_c::sameFields(other) && size == o.size && duration == o.duration && bitrate == o.bitrate &&
         height == o.height && width == o.width && fps == o.fps && appInfo1 == o.appInfo1;
}

QList<SongVideoSrc> SongVideoSrcInfo_c::copySrcList(const QList<SongVideoSrc>& list) {
  QList<SongVideoSrc> out;
  out.reserve(list.size());
  for (const auto& s : list) out.append(s.copyWith());
  return out;
}
