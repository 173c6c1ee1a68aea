#pragma once
// A row of "AudioWaveDB": the waveform of one audio source, at most one row per
// source key (unique index, replace on conflict).

#include "database/sql/my_entity_db_obj.h"

#include <qcoro/qcorotask.h>

class AudioWaveDBEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("AudioWaveDB");
    return s;
  }

  QString analyseInfo;
  QString audioSrc;
  QString audioSrcKey;
  qint64 duration = -1;
  QString hash1;
  QString hash2;
  qint64 size = -1;

  // Payload is the waveform's JSON; duration always set, digests and size only when given.
  static AudioWaveDBEntityDB fromCreateText(QString audioSrc_, QString audioSrcKey_, QString imageJson,
                                            qint64 duration_, std::optional<QString> hash1_ = std::nullopt,
                                            std::optional<QString> hash2_ = std::nullopt,
                                            std::optional<qint64> size_ = std::nullopt);
  void updateDataText(QString audioSrc_, QString audioSrcKey_, QString imageJson, qint64 duration_,
                      std::optional<QString> hash1_ = std::nullopt, std::optional<QString> hash2_ = std::nullopt,
                      std::optional<qint64> size_ = std::nullopt);

  static QCoro::Task<QList<AudioWaveDBEntityDB>> findByAudioSrcKeyOrHash(QString audioSrcKey_,
                                                                         std::optional<QString> hash1_ = std::nullopt,
                                                                         std::optional<QString> hash2_ = std::nullopt);

  Json toJson() const override;
  void bindProps(TnrSqlStmt& st, int p) const;
  void readProps(const TnrSqlStmt& st, int c);
};
