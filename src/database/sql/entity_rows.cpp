// Typed operations of the rows whose payload is an entity record.
#include "database/sql/history_song_entity_db.h"
#include "database/sql/local_song_entity_db.h"
#include "database/sql/lyric_cache_entity_db.h"
#include "database/sql/lyric_entity_db.h"
#include "database/sql/lyric_src_entity_db.h"
#include "database/sql/playlist_entity_db.h"
#include "database/sql/plugin_entity_db.h"
#include "database/sql/song_entity_db.h"
#include "database/sql/song_info_cache_entity_db.h"
#include "database/sql/webdav_entity_db.h"

#include "database/tnr_data_base.h"
#include "entity/lyric_entity.h"

// ---- PlaylistEntityDB

PlaylistEntityDB PlaylistEntityDB::fromCreate(const PlaylistRef& playlist, qint64 pid) {
  // The id is set before updateData, which touches only the payload and the kept value.
  PlaylistEntityDB row;
  row.id = pid;
  row.updateData(playlist);
  return row;
}

void PlaylistEntityDB::updateData(const PlaylistRef& playlist, bool isSync, std::optional<qint64> syncTime) {
  // The payload omits the songs. A null playlist stores an empty string, and kept_ still holds the
  // null, so data() returns nullptr without decoding. The second argument refreshes the change
  // time.
  info.updateData(playlist ? playlist->toJsonStr_noSong() : QString(), true, isSync, syncTime);
  kept_ = playlist;
}

void PlaylistEntityDB::syncData(const PlaylistRef& playlist, std::optional<qint64> syncTime) {
  // Same as updateData with the sync flag set.
  updateData(playlist, true, syncTime);
}

QCoro::Task<PlaylistEntityDB> PlaylistEntityDB::syncGetDB(PlaylistRef playlist, qint64 pid,
                                                          std::optional<qint64> syncTime) {
  // Starts from the stored row, or a default one when none exists, so its other fields survive.
  // The result is not written back.
  auto read = TnrDataBase::playlist->get(pid);
  auto stored = co_await read;
  PlaylistEntityDB row = stored ? *stored : PlaylistEntityDB();
  row.id = pid;
  row.syncData(playlist, syncTime);
  co_return row;
}

PlaylistRef PlaylistEntityDB::data() const {
  // Decodes the payload at most once and caches the result in the mutable kept_.
  if (kept_) return *kept_;
  if (!info.data) return nullptr;
  kept_ = PlaylistEntity_c::fromJsonStr(*info.data);
  return *kept_;
}

// ---- SongEntityDB

SongEntityDB SongEntityDB::fromCreate(qint64 pid, SongListRef data_, std::optional<QString> dataStr,
                                      bool flushChangeTime, bool isSync, std::optional<qint64> syncTime) {
  SongEntityDB row;
  row.id = pid;
  // dataStr takes precedence over data_. A null data_ is stored as the JSON of an empty list.
  const QString payload =
      dataStr ? *dataStr : jsonvek::dump(SongEntity_c::listToJson(data_ ? *data_ : SongList()));
  row.info.updateData(payload, flushChangeTime, isSync, syncTime);
  // The list is kept only when it produced the payload, so a row built from dataStr decodes it on
  // the first call to data().
  if (!dataStr && data_) row.kept_ = *data_;
  return row;
}

std::optional<SongList> SongEntityDB::data() const {
  if (kept_) return kept_;
  if (!info.data) return std::nullopt;
  kept_ = SongEntity_c::listFromJsonStr(*info.data);
  return kept_;
}

// ---- WebdavEntityDB

void WebdavEntityDB::updateData(const WebdavEntity_c& account, std::optional<qint64> syncTime) {
  info.updateData(account.toString(), true);
  // syncTime is assigned as given, so passing nullopt clears a previous sync time.
  info.syncTime = syncTime;
  kept_ = account;
}

QCoro::Task<WebdavEntityDB> WebdavEntityDB::syncGetDB(WebdavEntity_c account, qint64 id_,
                                                      std::optional<qint64> syncTime) {
  auto read = TnrDataBase::webdav->get(id_);
  auto stored = co_await read;
  WebdavEntityDB row = stored ? *stored : WebdavEntityDB();
  row.id = id_;
  row.updateData(account, syncTime);
  co_return row;
}

std::optional<WebdavEntity_c> WebdavEntityDB::data() const {
  if (kept_) return kept_;
  if (!info.data) return std::nullopt;
  kept_ = WebdavEntity_c::fromJsonStr(*info.data);
  return kept_;
}

// ---- HistorySongEntityDB

void HistorySongEntityDB::updateData(const SongRef& song) {
  // A null song stores an empty string and keeps the null, so data() then returns nullptr.
  info.updateData(song ? song->toJsonStr() : QString(), true);
  kept_ = song;
}

SongRef HistorySongEntityDB::data() const {
  if (kept_) return *kept_;
  if (!info.data) return nullptr;
  kept_ = SongEntity_c::fromJsonStr(*info.data);
  return *kept_;
}

// ---- LocalSongEntityDB

void LocalSongEntityDB::updateData(const SongRef& song, std::optional<qint64> duration_,
                                   std::optional<QString> fileName_, std::optional<qint64> size_) {
  updateDataText(song ? song->toJsonStr() : QString(), duration_, fileName_, size_);
  kept_ = song;
}

SongRef LocalSongEntityDB::data() const {
  if (kept_) return *kept_;
  if (!info.data) return nullptr;
  kept_ = SongEntity_c::fromJsonStr(*info.data);
  return *kept_;
}

// ---- LyricEntityDB

void LyricEntityDB::updateData(const LyricRef& lyric) {
  // Sets the payload directly instead of calling info.updateData, so no change or sync time is
  // touched.
  info.data = lyric ? lyric->toJsonStr_noSrc() : QString();
  kept_ = lyric;
}

LyricRef LyricEntityDB::data() const {
  if (kept_) return *kept_;
  if (!info.data) return nullptr;
  kept_ = LyricEntity_c::fromJsonStr(*info.data);
  return *kept_;
}

// ---- LyricSrcEntityDB

LyricSrcEntityDB LyricSrcEntityDB::fromCreate(const QString& text, qint64 lyricId, std::optional<qint64> syncTime) {
  LyricSrcEntityDB row;
  row.id = lyricId;
  row.updateData(text, syncTime);
  return row;
}

void LyricSrcEntityDB::updateData(const QString& text, std::optional<qint64> syncTime) {
  // The change time is left alone and the sync flag is set. kept_ is cleared so the next data()
  // decodes the new text.
  info.updateData(text, false, true, syncTime);
  kept_.reset();
}

std::optional<LyricSrcEntity_c> LyricSrcEntityDB::data() const {
  if (kept_) return kept_;
  if (!info.data) return std::nullopt;
  kept_ = LyricEntity_c::src_fromJsonStr(*info.data);
  return kept_;
}

// ---- PluginEntityDB

PluginEntityDB PluginEntityDB::fromCreate(const QString& itemJson, qint64 tag) {
  PluginEntityDB row;
  row.id = tag;
  row.updateData(itemJson);
  return row;
}

void PluginEntityDB::updateData(const QString& itemJson) { info.data = itemJson; }

// ---- SongInfoCacheEntityDB

SongInfoCacheEntityDB SongInfoCacheEntityDB::fromCreate(QString audioSrc_, QString audioSrcKey_,
                                                        const SongInfoEntity_c& info_, std::optional<qint64> duration_,
                                                        std::optional<QString> hash1_, std::optional<QString> hash2_,
                                                        std::optional<qint64> size_) {
  // The info is kept as given, so data() skips the decode until the payload changes.
  auto row = fromCreateText(audioSrc_, audioSrcKey_, info_.toString(), duration_, hash1_, hash2_, size_);
  row.kept_ = info_;
  return row;
}

std::optional<SongInfoEntity_c> SongInfoCacheEntityDB::data() const {
  if (kept_) return kept_;
  if (!info.data) return std::nullopt;
  kept_ = SongInfoEntity_c::fromJsonStr(*info.data);
  return kept_;
}

// ---- LyricCacheEntityDB

LyricCacheEntityDB LyricCacheEntityDB::fromCreate(QString audioSrc_, QString audioSrcKey_,
                                                  const LyricSrcEntity_c& lyricSrc, std::optional<qint64> duration_,
                                                  std::optional<QString> hash1_, std::optional<QString> hash2_,
                                                  qint64 lyricSrcType_, std::optional<qint64> size_) {
  auto row = fromCreateText(audioSrc_, audioSrcKey_, lyricSrc.toJsonStr(), duration_, hash1_, hash2_, lyricSrcType_,
                            size_);
  // Same pattern: the given lyric source is kept so data() skips the decode.
  row.kept_ = lyricSrc;
  return row;
}

std::optional<LyricSrcEntity_c> LyricCacheEntityDB::data() const {
  if (kept_) return kept_;
  if (!info.data) return std::nullopt;
  kept_ = LyricEntity_c::src_fromJsonStr(*info.data);
  return kept_;
}
