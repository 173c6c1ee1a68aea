#pragma once
// The info of a song's lyric binding: an offset in seconds added to every
// timed line. MyId binds a cloud lyric id, Local a ".lrc" path, Disable
// switches the lyric off, Undefined lets the lyric be found automatically.

#include "util/my_src.h"

#include <optional>

class SongAppendLyricInfo_c : public MySrcInfoCopy_t<SongAppendLyricInfo_c> {
public:
  using MySrcInfoCopy_t::MySrcInfoCopy_t;

  std::optional<double> offset;

  Json toJson() const override;
  bool oFromJson(const Json& map) override;
  void addHashFields(MySrcHasher_c& h) const override;
  bool sameFields(const MySrcInfo_c& other) const override;

  static MySrc_c<SongAppendLyricInfo_c> copySrcItem(const MySrc_c<SongAppendLyricInfo_c>& binding) { return binding.copyWith(); }
};

using SongLyricSrc = MySrc_c<SongAppendLyricInfo_c>;
