#pragma once
// A row of "LyricEntityDB": a lyric record's JSON without its text; id is the lyric id.

#include "database/sql/my_entity_db_obj.h"

class LyricEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("LyricEntityDB");
    return s;
  }
};
