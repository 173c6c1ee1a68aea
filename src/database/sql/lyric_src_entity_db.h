#pragma once
// A row of "LyricSrcEntityDB": the lyric content's JSON as the server sent it; id is the lyric id.

#include "database/sql/my_entity_db_obj.h"
#include "lyric_vek/lyric_src_entity.h"

class LyricSrcEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("LyricSrcEntityDB");
    return s;
  }

  // Payload: the lyric content's JSON text; sync time as given or now; drops the kept content.
  static LyricSrcEntityDB fromCreate(const QString& text, qint64 lyricId, std::optional<qint64> syncTime = std::nullopt);
  void updateData(const QString& text, std::optional<qint64> syncTime = std::nullopt);
  std::optional<LyricSrcEntity_c> data() const;

private:
  // The decoded payload, decoded at most once per row object; never stored.
  mutable std::optional<LyricSrcEntity_c> kept_;
};
