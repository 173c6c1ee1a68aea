#pragma once
// A row of "PlaylistEntityDB": the playlist's JSON without its songs; id is the playlist's pid.

#include "database/sql/my_entity_db_obj.h"

class PlaylistEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("PlaylistEntityDB");
    return s;
  }
};
