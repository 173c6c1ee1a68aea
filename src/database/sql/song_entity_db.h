#pragma once
// A row of "SongEntityDB": the JSON list of a playlist's songs; id is the playlist's pid.

#include "database/sql/my_entity_db_obj.h"
#include "entity/song_entity.h"

class SongEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("SongEntityDB");
    return s;
  }

  // Payload: dataStr when given, else the JSON of data; the list is kept only when given as data.
  static SongEntityDB fromCreate(qint64 pid, SongListRef data = nullptr, std::optional<QString> dataStr = std::nullopt,
                                 bool flushChangeTime = false, bool isSync = false,
                                 std::optional<qint64> syncTime = std::nullopt);
  std::optional<SongList> data() const;

private:
  // The decoded payload, decoded at most once per row object; never stored.
  mutable std::optional<SongList> kept_;
};
