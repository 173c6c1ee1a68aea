#pragma once
// A row of "HistorySongEntityDB": a played song's JSON; a higher id is a later play.

#include "database/sql/my_entity_db_obj.h"
#include "entity/song_entity.h"

class HistorySongEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("HistorySongEntityDB");
    return s;
  }

  // Payload: the song's JSON; change time now; the song is kept.
  void updateData(const SongRef& song);
  SongRef data() const;

private:
  // The decoded payload, decoded at most once per row object; never stored.
  mutable std::optional<SongRef> kept_;
};
