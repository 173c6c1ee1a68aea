#pragma once
// A row of "WebdavEntityDB": a WebDAV connection's JSON; id is the connection id.

#include "database/sql/my_entity_db_obj.h"
#include "entity/webdav_entity.h"

#include <qcoro/qcorotask.h>

class WebdavEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("WebdavEntityDB");
    return s;
  }

  // Payload: the connection's JSON; change time now, sync time as given; the connection is kept.
  void updateData(const WebdavEntity_c& account, std::optional<qint64> syncTime);
  static QCoro::Task<WebdavEntityDB> syncGetDB(WebdavEntity_c account, qint64 id_, std::optional<qint64> syncTime);
  std::optional<WebdavEntity_c> data() const;

private:
  // The decoded payload, decoded at most once per row object; never stored.
  mutable std::optional<WebdavEntity_c> kept_;
};
