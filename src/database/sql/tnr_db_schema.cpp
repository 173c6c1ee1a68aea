/*
 * Declares the fixed table layout of every stored row type, then creates or upgrades that layout
 * in an SQLite file. Each table holds "id", "getId", its own properties in listed order, then the
 * six info columns. selectColumns and insertSql emit that same order, and the row classes' bind
 * and read methods depend on it. openOrCreate first checks the file's application id, version and
 * integrity by reading only. Inside conn.transaction it then creates missing tables, columns and
 * indexes, and stamps the id and version last.
 */
#include "database/sql/tnr_db_schema.h"

#include "database/sql/tnr_sqlite.h"

#include <set>

namespace {

using K = TnrDbKind;

// A table with empty property and index lists stores only id, getId and the info columns.
const TnrDbCollection kSchemaPlaylist{"PlaylistEntityDB", {}, {}};
const TnrDbCollection kSchemaWebdav{"WebdavEntityDB", {}, {}};
const TnrDbCollection kSchemaSong{"SongEntityDB", {}, {}};
const TnrDbCollection kSchemaSingletion{"SingletionDB", {}, {}};
// "fileNameFold" is the case-folded file name, so the file-name finder uses an index.
const TnrDbCollection kSchemaLocalSong{"LocalSongEntityDB",
                                       {{"duration", K::Long, true},
                                        {"fileName", K::Text, true},
                                        {"size", K::Long, true},
                                        {"fileNameFold", K::Text, true}},
                                       {{"LocalSongEntityDB_fileNameFold", "\"fileNameFold\"", false}}};
const TnrDbCollection kSchemaHistorySong{"HistorySongEntityDB", {}, {}};
// "srcKey" is the cache key text a row was registered under, checked on every hit.
const TnrDbCollection kSchemaFileCache{"FileCacheDB",
                                       {{"flag", K::Long, false}, {"srcKey", K::Text, true}},
                                       {{"FileCacheDB_flag_useTime", "\"flag\", \"info_useTime\"", false}}};
const TnrDbCollection kSchemaLyric{"LyricEntityDB", {}, {}};
const TnrDbCollection kSchemaLyricSrc{"LyricSrcEntityDB", {}, {}};
const TnrDbCollection kSchemaPlugin{"PluginEntityDB", {}, {}};
// The unique "path" index makes INSERT OR REPLACE delete any older row with the same path, so that
// row's id is gone after the write.
const TnrDbCollection kSchemaSongHash{"SongHashDB",
                                      {{"duration", K::Long, false},
                                       {"hash1", K::Text, false},
                                       {"hash2", K::Text, false},
                                       {"icon", K::Text, false},
                                       {"path", K::Text, false},
                                       {"size", K::Long, false}},
                                      {{"SongHashDB_path", "\"path\"", true},
                                       {"SongHashDB_hash1", "\"hash1\"", false},
                                       {"SongHashDB_hash2", "\"hash2\"", false}}};
// Only the key index is unique, so several rows may share a digest, and findByAudioSrcKeyOrHash
// can return more than one row.
const TnrDbCollection kSchemaSongInfoCache{"SongInfoCacheDB",
                                           {{"audioSrc", K::Text, false},
                                            {"audioSrcKey", K::Text, false},
                                            {"duration", K::Long, true},
                                            {"hash1", K::Text, true},
                                            {"hash2", K::Text, true},
                                            {"size", K::Long, true}},
                                           {{"SongInfoCacheDB_audioSrcKey", "\"audioSrcKey\"", true},
                                            {"SongInfoCacheDB_hash1", "\"hash1\"", false},
                                            {"SongInfoCacheDB_hash2", "\"hash2\"", false}}};
const TnrDbCollection kSchemaAudioWave{"AudioWaveDB",
                                       {{"analyseInfo", K::Text, false},
                                        {"audioSrc", K::Text, false},
                                        {"audioSrcKey", K::Text, false},
                                        {"duration", K::Long, false},
                                        {"hash1", K::Text, false},
                                        {"hash2", K::Text, false},
                                        {"size", K::Long, false}},
                                       {{"AudioWaveDB_audioSrcKey", "\"audioSrcKey\"", true},
                                        {"AudioWaveDB_hash1", "\"hash1\"", false},
                                        {"AudioWaveDB_hash2", "\"hash2\"", false}}};
// The unique index spans two columns, so one key may hold one row per lyric source type, and with
// audioSrcKey first, a lookup by key alone can also use it.
const TnrDbCollection kSchemaLyricCache{"LyricCacheDB",
                                        {{"audioSrc", K::Text, false},
                                         {"audioSrcKey", K::Text, false},
                                         {"duration", K::Long, false},
                                         {"hash1", K::Text, false},
                                         {"hash2", K::Text, false},
                                         {"lyricSrcHash", K::Text, false},
                                         {"lyricSrcType", K::Long, false},
                                         {"size", K::Long, false}},
                                        {{"LyricCacheDB_audioSrcKey_lyricSrcType", "\"audioSrcKey\", \"lyricSrcType\"", true},
                                         {"LyricCacheDB_hash1", "\"hash1\"", false},
                                         {"LyricCacheDB_hash2", "\"hash2\"", false}}};

// Double quotes mark each name as an SQL identifier, keeping its exact case.
std::string tnrSchemaQuote(const char* n) { return std::string("\"") + n + "\""; }

// Only entries of type table are counted, so an index or view with the same name does not count as
// the table.
bool tnrSchemaHasTable(TnrSqlConn& conn, const char* name) {
  auto& st = conn.prepare("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1");
  st.bind(1, QString::fromUtf8(name));
  const bool has = st.step() && st.int64(0) > 0;
  st.reset();
  return has;
}

// Steps until no row remains and collects the name of each existing column of the table.
std::set<std::string> tnrSchemaColumns(TnrSqlConn& conn, const char* table) {
  std::set<std::string> cols;
  auto& st = conn.prepare("SELECT name FROM pragma_table_info(?1)");
  st.bind(1, QString::fromUtf8(table));
  while (st.step()) cols.insert(st.text(0).toStdString());
  return cols;
}

}  // namespace

// This is the order bindTo and readFrom use, and CREATE TABLE makes index 2, info_data, TEXT and
// the other five INTEGER.
const char* const TnrDbSchema::kInfoColumns[6] = {"info_changeTime", "info_createdTime", "info_data",
                                                   "info_syncTime",   "info_useNum",      "info_useTime"};

std::string TnrDbCollection::quotedName() const { return tnrSchemaQuote(name); }

// "getId" is left out, so properties start at column 1 and the info record follows them. For
// SongHashDB that means id, six properties, then info from column 7.
std::string TnrDbCollection::selectColumns() const {
  std::string s = "\"id\"";
  for (const auto& p : props) s += ", " + tnrSchemaQuote(p.name);
  for (const char* c : TnrDbSchema::kInfoColumns) s += ", " + tnrSchemaQuote(c);
  return s;
}

// n counts every column to number the parameters. For SongHashDB it is 2 + 6 + 6 = 14, giving ?1
// to ?14, with "getId" at ?2 and properties from ?3.
std::string TnrDbCollection::insertSql() const {
  std::string cols = "\"id\", \"getId\"";
  int n = 2;
  for (const auto& p : props) {
    cols += ", " + tnrSchemaQuote(p.name);
    ++n;
  }
  for (const char* c : TnrDbSchema::kInfoColumns) {
    cols += ", " + tnrSchemaQuote(c);
    ++n;
  }
  std::string params;
  for (int i = 1; i <= n; ++i) params += (i > 1 ? ", ?" : "?") + std::to_string(i);
  // OR REPLACE turns an insert that hits an existing id or a unique index into a replacement of
  // the old row.
  return "INSERT OR REPLACE INTO " + quotedName() + " (" + cols + ") VALUES (" + params + ")";
}

// The list is built on the first call, openOrCreate walks it in this order, and byName searches
// it.
const std::vector<const TnrDbCollection*>& TnrDbSchema::collections() {
  static const std::vector<const TnrDbCollection*> all{
      &kSchemaPlaylist,   &kSchemaWebdav,  &kSchemaSong,      &kSchemaSingletion,  &kSchemaLocalSong,
      &kSchemaHistorySong, &kSchemaFileCache, &kSchemaLyric,   &kSchemaLyricSrc,    &kSchemaPlugin,
      &kSchemaSongHash,   &kSchemaSongInfoCache, &kSchemaAudioWave, &kSchemaLyricCache};
  return all;
}

// Searches by exact name in list order, and an unknown name gives nullptr.
const TnrDbCollection* TnrDbSchema::byName(const std::string& name) {
  for (const auto* c : collections())
    if (name == c->name) return c;
  return nullptr;
}

void TnrDbSchema::openOrCreate(TnrSqlConn& conn) {
  // Only reads until the file is known to be ours and not newer.
  qint64 appId = 0, version = 0, tables = 0;
  // Any failed read means the file cannot be used as a database, so the error is rethrown with its
  // code before anything is written.
  try {
    appId = conn.scalar("PRAGMA application_id");
    version = conn.scalar("PRAGMA user_version");
    tables = conn.scalar("SELECT count(*) FROM sqlite_master");
  } catch (const TnrSqlError& e) {
    throw TnrSqlError(std::string("数据库文件已损坏或不是数据库，未做任何修改: ") + e.what(), e.code());
  }
  // All three values at zero means an empty, never set up file, which skips the checks; any
  // nonzero value marks an existing file that must pass each check.
  const bool fresh = appId == 0 && version == 0 && tables == 0;
  if (!fresh) {
    // A file with tables but application id 0 is refused here too, because fresh needs all three
    // values at zero.
    if (appId != kApplicationId)
      throw TnrSqlError("数据库文件不属于本程序（未知的结构），未做任何修改");
    if (version > kVersion)
      throw TnrSqlError("数据库由更新版本的程序写入（结构版本 " + std::to_string(version) + "，本程序支持 " +
                        std::to_string(kVersion) + "），未做任何修改");
    // Version 0 under this program's application id is refused as unknown, while a version above
    // kVersion already failed the check before this one.
    if (version < 1) throw TnrSqlError("数据库结构版本未知（" + std::to_string(version) + "），未做任何修改");
    QString check;
    try {
      // quick_check(1) reports at most one problem. A sound file yields the single row "ok", and
      // any other text, including no row at all (which leaves check empty), is refused.
      auto& st = conn.prepare("PRAGMA quick_check(1)");
      if (st.step()) check = st.text(0);
      st.reset();
    } catch (const TnrSqlError& e) {
      throw TnrSqlError(std::string("数据库文件已损坏，未做任何修改: ") + e.what(), e.code());
    }
    if (check != "ok")
      throw TnrSqlError("数据库文件已损坏，未做任何修改: " + check.toStdString());
  }

  // These run on every open, fresh or not, before the transaction starts.
  conn.exec("PRAGMA journal_mode=WAL");
  conn.exec("PRAGMA synchronous=NORMAL");
  conn.transaction([&] {
    for (const auto* c : collections()) {
      if (!tnrSchemaHasTable(conn, c->name)) {
        // A new table gets "id" as its INTEGER PRIMARY KEY and a plain "getId". Long properties
        // become INTEGER and all others TEXT.
        std::string sql = "CREATE TABLE " + c->quotedName() + " (\"id\" INTEGER PRIMARY KEY, \"getId\" INTEGER";
        for (const auto& p : c->props)
          sql += ", " + tnrSchemaQuote(p.name) + (p.kind == TnrDbKind::Long ? " INTEGER" : " TEXT");
        for (int i = 0; i < 6; ++i)
          sql += std::string(", ") + tnrSchemaQuote(kInfoColumns[i]) + (i == 2 ? " TEXT" : " INTEGER");
        conn.exec(sql + ")");
      } else {
        // Properties added after a row was written read back by their missing-value rule.
        const auto have = tnrSchemaColumns(conn, c->name);
        // Only missing columns are added, and existing ones are never altered or dropped, so rows
        // written earlier hold NULL in the added columns.
        for (const auto& p : c->props)
          if (!have.count(p.name))
            conn.exec("ALTER TABLE " + c->quotedName() + " ADD COLUMN " + tnrSchemaQuote(p.name) +
                      (p.kind == TnrDbKind::Long ? " INTEGER" : " TEXT"));
        // The info columns are checked the same way, with info_data added as TEXT and the others
        // as INTEGER.
        for (int i = 0; i < 6; ++i)
          if (!have.count(kInfoColumns[i]))
            conn.exec("ALTER TABLE " + c->quotedName() + " ADD COLUMN " + tnrSchemaQuote(kInfoColumns[i]) +
                      (i == 2 ? " TEXT" : " INTEGER"));
      }
      // IF NOT EXISTS lets this run on every open. An index whose definition changed under the
      // same name is left as it was.
      for (const auto& ix : c->indexes)
        conn.exec(std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                  tnrSchemaQuote(ix.name) + " ON " + c->quotedName() + " (" + ix.columns + ")");
    }
    // Written only after every table and index is in place, so a file upgraded from an older
    // version is marked with kVersion here.
    conn.exec("PRAGMA application_id=" + std::to_string(kApplicationId));
    conn.exec("PRAGMA user_version=" + std::to_string(kVersion));
  });
}
