/*
 * Adds the lyric offset to each step of the base source info (writing JSON, reading JSON, hashing
 * and comparing), always after the base step has run or succeeded.
 */
#include "entity/song_append_lyric_info.h"

#include "entity/entity_json.h"

Json SongAppendLyricInfo_c::toJson() const {
  Json j = MySrcInfo_c::toJson();
  // An empty base record stays empty, so an offset is never written on its own.
  if (j.empty()) return j;
  j["offset"] = entityjson::ofReal(offset);
  return j;
}

bool SongAppendLyricInfo_c::oFromJson(const Json& map) {
  if (!MySrcInfo_c::oFromJson(map)) return false;
  offset = entityjson::optReal(map, "offset");
  return true;
}

void SongAppendLyricInfo_c::addHashFields(MySrcHasher_c& h) const {
  MySrcInfo_c::addHashFields(h);
  h.addReal(offset);
}

bool SongAppendLyricInfo_c::sameFields(const MySrcInfo_c& other) const {
  return MySrcInfo_c::sameFields(other) && offset == static_cast<const SongAppendLyricInfo_c&>(other).offset;
}
