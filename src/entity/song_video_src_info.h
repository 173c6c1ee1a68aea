#pragma once
// The info of a song's video source.

#include "util/my_src.h"

#include <optional>

class SongVideoSrcInfo_c : public MySrcInfoCopy_t<SongVideoSrcInfo_c> {
public:
  using MySrcInfoCopy_t::MySrcInfoCopy_t;

  std::optional<qint64> size;
  std::optional<qint64> duration;
  std::optional<double> bitrate;
  std::optional<double> height;
  std::optional<double> width;
  std::optional<double> fps;
  std::optional<QString> appInfo1;

  Json toJson() const override;
  // Only the kinds that can carry a video are accepted.
  bool oFromJson(const Json& map) override;
  void addHashFields(MySrcHasher_c& h) const override;
  bool sameFields(const MySrcInfo_c& other) const override;

  static QList<MySrc_c<SongVideoSrcInfo_c>> copySrcList(const QList<MySrc_c<SongVideoSrcInfo_c>>& list);
};

using SongVideoSrc = MySrc_c<SongVideoSrcInfo_c>;
