#pragma once
// A row of "SongInfoCacheDB": the probed song information of one audio source,
// at most one row per source key (unique index, replace on conflict).

#include "database/sql/my_entity_db_obj.h"
#include "entity/song_info_entity.h"

#include <qcoro/qcorotask.h>

class SongInfoCacheEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("SongInfoCacheDB");
    return s;
  }

  QString audioSrc;
  QString audioSrcKey;
  std::optional<qint64> duration;
  std::optional<QString> hash1;
  std::optional<QString> hash2;
  std::optional<qint64> size;

  // Payload is the song information's JSON; duration, digests and size set only when given.
  static SongInfoCacheEntityDB fromCreateText(QString audioSrc_, QString audioSrcKey_, QString infoJson,
                                              std::optional<qint64> duration_ = std::nullopt,
                                              std::optional<QString> hash1_ = std::nullopt,
                                              std::optional<QString> hash2_ = std::nullopt,
                                              std::optional<qint64> size_ = std::nullopt);
  void updateDataText(QString audioSrc_, QString audioSrcKey_, QString infoJson,
                      std::optional<qint64> duration_ = std::nullopt, std::optional<QString> hash1_ = std::nullopt,
                      std::optional<QString> hash2_ = std::nullopt, std::optional<qint64> size_ = std::nullopt);

  // Rows with this key, or with the lower-cased MD5 / SHA-1 when given (an empty digest is compared too).
  static QCoro::Task<QList<SongInfoCacheEntityDB>> findByAudioSrcKeyOrHash(QString audioSrcKey_,
                                                                           std::optional<QString> hash1_ = std::nullopt,
                                                                           std::optional<QString> hash2_ = std::nullopt);
  // Deletes the row of this key in one transaction.
  static QCoro::Task<void> deleteByAudioSrcKey(QString audioSrcKey_);

  Json toJson() const override;
  void bindProps(TnrSqlStmt& st, int p) const;
  void readProps(const TnrSqlStmt& st, int c);

  static SongInfoCacheEntityDB fromCreate(QString audioSrc_, QString audioSrcKey_, const SongInfoEntity_c& info_,
                                          std::optional<qint64> duration_ = std::nullopt,
                                          std::optional<QString> hash1_ = std::nullopt,
                                          std::optional<QString> hash2_ = std::nullopt,
                                          std::optional<qint64> size_ = std::nullopt);
  std::optional<SongInfoEntity_c> data() const;

private:
  // The decoded payload, decoded at most once per row object; never stored.
  mutable std::optional<SongInfoEntity_c> kept_;
};
