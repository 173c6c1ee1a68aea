#pragma once
// A row of "WebdavEntityDB": a WebDAV connection's JSON; id is the connection id.

#include "database/sql/my_entity_db_obj.h"

class WebdavEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("WebdavEntityDB");
    return s;
  }
};
