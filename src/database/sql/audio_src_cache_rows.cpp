// The three caches keyed by an audio source: song information, waveform, lyric.
#include "database/sql/audio_wave_db_entity_db.h"
#include "database/sql/lyric_cache_entity_db.h"
#include "database/sql/song_info_cache_entity_db.h"

#include "database/tnr_data_base.h"

namespace {

// Lowercases a given digest before it is bound, so "AB12" and "ab12" query the same value; an
// absent digest becomes a NULL value rather than an empty string.
TnrSqlValue audioSrcCacheDigest(const std::optional<QString>& h) {
  return h ? TnrSqlValue(h->toLower()) : TnrSqlValue();
}

// Shared lookup for the song-info, waveform and lyric collections: manager is the collection to
// search, and the awaitable from findWhere is returned unawaited. For example, key "k" with only
// hash2 "FF" binds {"k", NULL, "ff"}, so rows match on the key or on hash2 alone.
template <typename M>
auto audioSrcCacheFind(M* manager, const QString& key, const std::optional<QString>& h1,
                       const std::optional<QString>& h2) {
  // A NULL digest parameter matches nothing, so an absent digest drops out of the OR.
  std::vector<TnrSqlValue> args{key, audioSrcCacheDigest(h1), audioSrcCacheDigest(h2)};
  // ?1, ?2 and ?3 take the args in order. One WHERE clause returns a row matching on several
  // fields only once. Results come back lowest id first.
  return manager->findWhere("\"audioSrcKey\"=?1 OR \"hash1\"=?2 OR \"hash2\"=?3", std::move(args),
                            "ORDER BY \"id\"");
}

}  // namespace

// ---- SongInfoCacheEntityDB

SongInfoCacheEntityDB SongInfoCacheEntityDB::fromCreateText(QString audioSrc_, QString audioSrcKey_, QString infoJson,
                                                            std::optional<qint64> duration_,
                                                            std::optional<QString> hash1_,
                                                            std::optional<QString> hash2_,
                                                            std::optional<qint64> size_) {
  // The row keeps its default id; it is only built here, not written to the database.
  SongInfoCacheEntityDB row;
  row.updateDataText(audioSrc_, audioSrcKey_, infoJson, duration_, hash1_, hash2_, size_);
  return row;
}

void SongInfoCacheEntityDB::updateDataText(QString audioSrc_, QString audioSrcKey_, QString infoJson,
                                           std::optional<qint64> duration_, std::optional<QString> hash1_,
                                           std::optional<QString> hash2_, std::optional<qint64> size_) {
  audioSrc = audioSrc_;
  audioSrcKey = audioSrcKey_;
  info.data = infoJson;
  // The key, source and payload are always replaced. Duration, digests and size are overwritten
  // only when given, so an update passing nullopt keeps the earlier values.
  if (duration_) duration = duration_;
  if (hash1_) hash1 = hash1_;
  if (hash2_) hash2 = hash2_;
  if (size_) size = size_;
}

QCoro::Task<QList<SongInfoCacheEntityDB>> SongInfoCacheEntityDB::findByAudioSrcKeyOrHash(
    QString audioSrcKey_, std::optional<QString> hash1_, std::optional<QString> hash2_) {
  // The task is created first and then awaited. The rows come back in id order from
  // audioSrcCacheFind.
  auto find = audioSrcCacheFind(TnrDataBase::songInfoCache, audioSrcKey_, hash1_, hash2_);
  QList<SongInfoCacheEntityDB> rows = co_await find;
  co_return rows;
}

// Removes every song-info row with this exact key; rows that share only a digest are left in
// place.
QCoro::Task<void> SongInfoCacheEntityDB::deleteByAudioSrcKey(QString audioSrcKey_) {
  std::vector<TnrSqlValue> args{audioSrcKey_};
  auto remove = TnrDataBase::songInfoCache->removeWhere("\"audioSrcKey\"=?1", std::move(args));
  co_await remove;
}

Json SongInfoCacheEntityDB::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  // Absent optionals become JSON null instead of being dropped, so every field appears in the
  // output.
  j["size"] = size ? Json(*size) : Json();
  j["duration"] = duration ? Json(*duration) : Json();
  j["hash1"] = hash1 ? Json(*hash1) : Json();
  j["hash2"] = hash2 ? Json(*hash2) : Json();
  j["audioSrc"] = audioSrc;
  j["audioSrcKey"] = audioSrcKey;
  j["info"] = infoJsonText();
  return j;
}

// Columns are bound from p in the order audioSrc, audioSrcKey, duration, hash1, hash2, size.
// readProps reads them back at the same offsets, so the two must change together.
void SongInfoCacheEntityDB::bindProps(TnrSqlStmt& st, int p) const {
  st.bind(p, audioSrc);
  st.bind(p + 1, audioSrcKey);
  st.bind(p + 2, duration);
  st.bind(p + 3, hash1);
  st.bind(p + 4, hash2);
  st.bind(p + 5, size);
}

// Nullable columns are read into optionals, so a NULL stays absent after a round trip through
// bindProps.
void SongInfoCacheEntityDB::readProps(const TnrSqlStmt& st, int c) {
  audioSrc = st.text(c);
  audioSrcKey = st.text(c + 1);
  duration = st.optInt64(c + 2);
  hash1 = st.optText(c + 3);
  hash2 = st.optText(c + 4);
  size = st.optInt64(c + 5);
}

// ---- AudioWaveDBEntityDB

AudioWaveDBEntityDB AudioWaveDBEntityDB::fromCreateText(QString audioSrc_, QString audioSrcKey_, QString imageJson,
                                                        qint64 duration_, std::optional<QString> hash1_,
                                                        std::optional<QString> hash2_, std::optional<qint64> size_) {
  AudioWaveDBEntityDB row;
  row.updateDataText(audioSrc_, audioSrcKey_, imageJson, duration_, hash1_, hash2_, size_);
  return row;
}

void AudioWaveDBEntityDB::updateDataText(QString audioSrc_, QString audioSrcKey_, QString imageJson, qint64 duration_,
                                         std::optional<QString> hash1_, std::optional<QString> hash2_,
                                         std::optional<qint64> size_) {
  audioSrc = audioSrc_;
  audioSrcKey = audioSrcKey_;
  info.data = imageJson;
  // Unlike the song-info row, duration is always overwritten here. analyseInfo is reset to an
  // empty string on every update, so earlier analysis text is dropped.
  duration = duration_;
  if (hash1_) hash1 = *hash1_;
  if (hash2_) hash2 = *hash2_;
  if (size_) size = *size_;
  analyseInfo = QString("");
}

QCoro::Task<QList<AudioWaveDBEntityDB>> AudioWaveDBEntityDB::findByAudioSrcKeyOrHash(QString audioSrcKey_,
                                                                                     std::optional<QString> hash1_,
                                                                                     std::optional<QString> hash2_) {
  auto find = audioSrcCacheFind(TnrDataBase::audioWave, audioSrcKey_, hash1_, hash2_);
  QList<AudioWaveDBEntityDB> rows = co_await find;
  co_return rows;
}

Json AudioWaveDBEntityDB::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["size"] = size;
  j["duration"] = duration;
  j["hash1"] = hash1;
  j["hash2"] = hash2;
  j["analyseInfo"] = analyseInfo;
  j["audioSrc"] = audioSrc;
  j["audioSrcKey"] = audioSrcKey;
  j["info"] = infoJsonText();
  return j;
}

// analyseInfo takes offset p here, which shifts every later column by one compared with the
// song-info row. readProps follows the same order.
void AudioWaveDBEntityDB::bindProps(TnrSqlStmt& st, int p) const {
  st.bind(p, analyseInfo);
  st.bind(p + 1, audioSrc);
  st.bind(p + 2, audioSrcKey);
  st.bind(p + 3, duration);
  st.bind(p + 4, hash1);
  st.bind(p + 5, hash2);
  st.bind(p + 6, size);
}

void AudioWaveDBEntityDB::readProps(const TnrSqlStmt& st, int c) {
  analyseInfo = st.text(c);
  audioSrc = st.text(c + 1);
  audioSrcKey = st.text(c + 2);
  // NULL integer columns become kTnrMissingInt, so the plain qint64 fields never hold an absent
  // value. Digests are read as plain text.
  duration = st.optInt64(c + 3).value_or(kTnrMissingInt);
  hash1 = st.text(c + 4);
  hash2 = st.text(c + 5);
  size = st.optInt64(c + 6).value_or(kTnrMissingInt);
}

// ---- LyricCacheEntityDB

LyricCacheEntityDB LyricCacheEntityDB::fromCreateText(QString audioSrc_, QString audioSrcKey_, QString lyricJson,
                                                      std::optional<qint64> duration_, std::optional<QString> hash1_,
                                                      std::optional<QString> hash2_, qint64 lyricSrcType_,
                                                      std::optional<qint64> size_) {
  LyricCacheEntityDB row;
  row.updateDataText(audioSrc_, audioSrcKey_, lyricJson, duration_, hash1_, hash2_, lyricSrcType_, size_);
  return row;
}

void LyricCacheEntityDB::updateDataText(QString audioSrc_, QString audioSrcKey_, QString lyricJson,
                                        std::optional<qint64> duration_, std::optional<QString> hash1_,
                                        std::optional<QString> hash2_, qint64 lyricSrcType_,
                                        std::optional<qint64> size_) {
  audioSrc = audioSrc_;
  audioSrcKey = audioSrcKey_;
  info.data = lyricJson;
  // lyricSrcType is always replaced. lyricSrcHash is never touched by an update and keeps whatever
  // the row already held.
  lyricSrcType = lyricSrcType_;
  if (duration_) duration = *duration_;
  if (hash1_) hash1 = *hash1_;
  if (hash2_) hash2 = *hash2_;
  if (size_) size = *size_;
}

QCoro::Task<QList<LyricCacheEntityDB>> LyricCacheEntityDB::findByAudioSrcKeyOrHash(QString audioSrcKey_,
                                                                                   std::optional<QString> hash1_,
                                                                                   std::optional<QString> hash2_) {
  auto find = audioSrcCacheFind(TnrDataBase::lyricCache, audioSrcKey_, hash1_, hash2_);
  QList<LyricCacheEntityDB> rows = co_await find;
  co_return rows;
}

QCoro::Task<void> LyricCacheEntityDB::deleteByAudioSrcKey(QString audioSrcKey_) {
  std::vector<TnrSqlValue> args{audioSrcKey_};
  auto remove = TnrDataBase::lyricCache->removeWhere("\"audioSrcKey\"=?1", std::move(args));
  co_await remove;
}

Json LyricCacheEntityDB::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["size"] = size;
  j["duration"] = duration;
  j["hash1"] = hash1;
  j["hash2"] = hash2;
  j["audioSrc"] = audioSrc;
  j["audioSrcKey"] = audioSrcKey;
  j["lyricSrcHash"] = lyricSrcHash;
  j["lyricSrcType"] = lyricSrcType;
  j["info"] = infoJsonText();
  return j;
}

void LyricCacheEntityDB::bindProps(TnrSqlStmt& st, int p) const {
  st.bind(p, audioSrc);
  st.bind(p + 1, audioSrcKey);
  st.bind(p + 2, duration);
  st.bind(p + 3, hash1);
  st.bind(p + 4, hash2);
  // lyricSrcHash sits between hash2 and lyricSrcType. readProps reads it at the same offset c + 5.
  st.bind(p + 5, lyricSrcHash);
  st.bind(p + 6, lyricSrcType);
  st.bind(p + 7, size);
}

void LyricCacheEntityDB::readProps(const TnrSqlStmt& st, int c) {
  audioSrc = st.text(c);
  audioSrcKey = st.text(c + 1);
  duration = st.optInt64(c + 2).value_or(kTnrMissingInt);
  hash1 = st.text(c + 3);
  hash2 = st.text(c + 4);
  lyricSrcHash = st.text(c + 5);
  // Missing integers again fall back to kTnrMissingInt, matching the waveform row.
  lyricSrcType = st.optInt64(c + 6).value_or(kTnrMissingInt);
  size = st.optInt64(c + 7).value_or(kTnrMissingInt);
}
