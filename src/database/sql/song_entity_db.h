#pragma once
// A row of "SongEntityDB": the JSON list of a playlist's songs; id is the playlist's pid.

#include "database/sql/my_entity_db_obj.h"

class SongEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("SongEntityDB");
    return s;
  }
};
