#pragma once
// A row of "PluginEntityDB": a plug-in item's JSON; id is the plug-in tag.

#include "database/sql/my_entity_db_obj.h"

class PluginEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("PluginEntityDB");
    return s;
  }

  // Payload: the plug-in item's JSON; times untouched.
  static PluginEntityDB fromCreate(const QString& itemJson, qint64 tag);
  void updateData(const QString& itemJson);
};
