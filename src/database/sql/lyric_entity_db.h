#pragma once
// A row of "LyricEntityDB": a lyric record's JSON without its text; id is the lyric id.

#include "database/sql/my_entity_db_obj.h"
#include "entity/lyric_entity.h"

class LyricEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("LyricEntityDB");
    return s;
  }

  // Payload: the lyric without its text; times untouched; the lyric is kept.
  void updateData(const LyricRef& lyric);
  LyricRef data() const;

private:
  // The decoded payload, decoded at most once per row object; never stored.
  mutable std::optional<LyricRef> kept_;
};
