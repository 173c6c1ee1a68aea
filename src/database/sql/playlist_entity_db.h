#pragma once
// A row of "PlaylistEntityDB": the playlist's JSON without its songs; id is the playlist's pid.

#include "database/sql/my_entity_db_obj.h"
#include "entity/playlist_entity.h"

#include <qcoro/qcorotask.h>

class PlaylistEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("PlaylistEntityDB");
    return s;
  }

  // Payload: the playlist without its songs; change time now; the playlist is kept.
  static PlaylistEntityDB fromCreate(const PlaylistRef& playlist, qint64 pid);
  void updateData(const PlaylistRef& playlist, bool isSync = false, std::optional<qint64> syncTime = std::nullopt);
  void syncData(const PlaylistRef& playlist, std::optional<qint64> syncTime = std::nullopt);
  // The stored row for pid (or a fresh one) after syncData; not written.
  static QCoro::Task<PlaylistEntityDB> syncGetDB(PlaylistRef playlist, qint64 pid,
                                                 std::optional<qint64> syncTime = std::nullopt);
  // The kept playlist, else the payload decoded; none without payload.
  PlaylistRef data() const;

private:
  // The decoded payload, decoded at most once per row object; never stored.
  mutable std::optional<PlaylistRef> kept_;
};
