/*
 * Extends the base source info with an optional src_position and adds it to JSON, reading, hashing
 * and equality after the base part. A failed base read returns false and leaves src_position
 * untouched.
 */
#include "entity/lyric_src_info.h"

#include "entity/entity_json.h"

Json LyricSrcInfo_c::toJson() const {
  Json j = MySrcInfo_c::toJson();
  // An empty base object gets no src_position key.
  if (j.empty()) return j;
  j["src_position"] = entityjson::ofStr(src_position);
  return j;
}

bool LyricSrcInfo_c::oFromJson(const Json& map) {
  if (!MySrcInfo_c::oFromJson(map)) return false;
  src_position = entityjson::optStr(map, "src_position");
  return true;
}

void LyricSrcInfo_c::addHashFields(MySrcHasher_c& h) const {
  MySrcInfo_c::addHashFields(h);
  h.addText(src_position);
}

bool LyricSrcInfo_c::sameFields(const MySrcInfo_c& other) const {
  return MySrcInfo_c::sameFields(other) && src_position == static_cast<const LyricSrcInfo_c&>(other).src_position;
}
