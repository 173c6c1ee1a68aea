#pragma once
// A row of "LyricSrcEntityDB": the lyric content's JSON as the server sent it; id is the lyric id.

#include "database/sql/my_entity_db_obj.h"

class LyricSrcEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("LyricSrcEntityDB");
    return s;
  }
};
