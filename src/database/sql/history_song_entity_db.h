#pragma once
// A row of "HistorySongEntityDB": a played song's JSON; a higher id is a later play.

#include "database/sql/my_entity_db_obj.h"

class HistorySongEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("HistorySongEntityDB");
    return s;
  }
};
