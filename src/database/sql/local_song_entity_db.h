#pragma once
// A row of "LocalSongEntityDB": a song of the local library, id is the song's
// sid; size, duration and file name copy the song's first audio source.

#include "database/sql/my_entity_db_obj.h"
#include "entity/song_entity.h"

#include <qcoro/qcorotask.h>

class LocalSongEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("LocalSongEntityDB");
    return s;
  }

  std::optional<qint64> duration;
  std::optional<QString> fileName;
  std::optional<qint64> size;

  // The song's JSON as payload with change time now; each of duration, file name
  // and size is set only when given.
  void updateDataText(const QString& songJson, std::optional<qint64> duration_ = std::nullopt,
                      std::optional<QString> fileName_ = std::nullopt, std::optional<qint64> size_ = std::nullopt);

  // Rows whose file name equals fileName ignoring case; an empty name finds nothing.
  static QCoro::Task<QList<LocalSongEntityDB>> findByFileName(QString fileName);

  void bindProps(TnrSqlStmt& st, int p) const;
  void readProps(const TnrSqlStmt& st, int c);

  // Payload: the song's JSON; change time now; each of duration, file name and
  // size set only when given; the song is kept.
  void updateData(const SongRef& song, std::optional<qint64> duration_ = std::nullopt,
                  std::optional<QString> fileName_ = std::nullopt, std::optional<qint64> size_ = std::nullopt);
  SongRef data() const;

private:
  // The decoded payload, decoded at most once per row object; never stored.
  mutable std::optional<SongRef> kept_;
};
