#pragma once
// Tag information of a song; also the body of music-cloud uploads.

#include "util_vek/json.h"

#include <QString>

#include <optional>

struct SongInfoEntity_c {
  QString name;
  QString artist;
  std::optional<QString> album;
  std::optional<qint64> track;
  std::optional<qint64> duration;  // ms
  std::optional<qint64> created_time;
  std::optional<qint64> lasted_time;
  std::optional<qint64> append_time;  // ms since the epoch the song joined its list

  // Throws on a value of the wrong type.
  static SongInfoEntity_c fromJson(const Json& map);
  // Never fails: bad text is logged and gives an info with empty name and artist.
  static SongInfoEntity_c fromJsonStr(const QString& text);
  Json toJson() const;
  QString toString() const { return jsonvek::dump(toJson()); }
  SongInfoEntity_c copyWith() const { return *this; }
  bool operator==(const SongInfoEntity_c&) const = default;
};
