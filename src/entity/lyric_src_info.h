#pragma once
// Where a lyric's text was taken from. Lives only inside LyricEntity_c, whose
// JSON carries it as a separate text.

#include "util/my_src.h"

#include <optional>

class LyricSrcInfo_c : public MySrcInfoCopy_t<LyricSrcInfo_c> {
public:
  using MySrcInfoCopy_t::MySrcInfoCopy_t;

  std::optional<QString> src_position;

  Json toJson() const override;
  bool oFromJson(const Json& map) override;
  void addHashFields(MySrcHasher_c& h) const override;
  bool sameFields(const MySrcInfo_c& other) const override;
  QString toString() const { return jsonvek::dump(toJson()); }
};
