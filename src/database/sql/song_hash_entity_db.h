#pragma once
// A row of "SongHashDB": a local copy of a song (download or upload) with its
// digests; at most one row per path (unique index, replace on conflict).

#include "database/sql/my_entity_db_obj.h"

#include <qcoro/qcorotask.h>

class SongHashEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("SongHashDB");
    return s;
  }

  qint64 duration = -1;
  QString hash1;
  QString hash2;
  QString icon;
  QString path;
  qint64 size = -1;

  // Payload always ""; duration, digests and size set only when given; the path
  // with every run of separators made one "/".
  static SongHashEntityDB fromCreate(std::optional<qint64> duration_, std::optional<QString> hash1_,
                                     std::optional<QString> hash2_, QString icon_, QString path_,
                                     std::optional<qint64> size_);
  void updateData(std::optional<qint64> duration_, std::optional<QString> hash1_, std::optional<QString> hash2_,
                  QString icon_, QString path_, std::optional<qint64> size_);

  // Rows whose hash1 equals the MD5 or whose hash2 equals the SHA-1; a digest
  // counts only when present and not empty, and is compared lower-cased.
  static QCoro::Task<QList<SongHashEntityDB>> findByHash(std::optional<QString> hash1_,
                                                         std::optional<QString> hash2_);

  Json toJson() const override;
  void bindProps(TnrSqlStmt& st, int p) const;
  void readProps(const TnrSqlStmt& st, int c);
};
