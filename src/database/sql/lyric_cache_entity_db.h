#pragma once
// A row of "LyricCacheDB": the lyric chosen for one audio source and lyric
// source type, at most one row per (source key, type) pair.

#include "database/sql/my_entity_db_obj.h"
#include "lyric_vek/lyric_src_entity.h"

#include <qcoro/qcorotask.h>

class LyricCacheEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("LyricCacheDB");
    return s;
  }

  QString audioSrc;
  QString audioSrcKey;
  qint64 duration = -1;
  QString hash1;
  QString hash2;
  QString lyricSrcHash;
  qint64 lyricSrcType = -1;
  qint64 size = -1;

  // Payload is the lyric content's JSON; lyricSrcType always set, duration, digests and size only when given.
  static LyricCacheEntityDB fromCreateText(QString audioSrc_, QString audioSrcKey_, QString lyricJson,
                                           std::optional<qint64> duration_, std::optional<QString> hash1_,
                                           std::optional<QString> hash2_, qint64 lyricSrcType_,
                                           std::optional<qint64> size_);
  void updateDataText(QString audioSrc_, QString audioSrcKey_, QString lyricJson, std::optional<qint64> duration_,
                      std::optional<QString> hash1_, std::optional<QString> hash2_, qint64 lyricSrcType_,
                      std::optional<qint64> size_);

  static QCoro::Task<QList<LyricCacheEntityDB>> findByAudioSrcKeyOrHash(QString audioSrcKey_,
                                                                        std::optional<QString> hash1_ = std::nullopt,
                                                                        std::optional<QString> hash2_ = std::nullopt);
  // Deletes every row of this key, whatever its lyric source type, in one transaction.
  static QCoro::Task<void> deleteByAudioSrcKey(QString audioSrcKey_);

  Json toJson() const override;
  void bindProps(TnrSqlStmt& st, int p) const;
  void readProps(const TnrSqlStmt& st, int c);

  static LyricCacheEntityDB fromCreate(QString audioSrc_, QString audioSrcKey_, const LyricSrcEntity_c& lyricSrc,
                                       std::optional<qint64> duration_, std::optional<QString> hash1_,
                                       std::optional<QString> hash2_, qint64 lyricSrcType_, std::optional<qint64> size_);
  std::optional<LyricSrcEntity_c> data() const;

private:
  // The decoded payload, decoded at most once per row object; never stored.
  mutable std::optional<LyricSrcEntity_c> kept_;
};
