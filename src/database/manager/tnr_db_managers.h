/*
 * Gives each collection's manager its own class name. Each one is MyIsarDBManager over that
 * collection's row type, is built from the same TnrSqlDatabase pointer, and offers exactly the
 * base's coroutine methods.
 */
#pragma once
// The fourteen managers: each fixes the row type of MyIsarDBManager and adds nothing.

#include "database/manager/my_isar_db_manager.h"
#include "database/sql/audio_wave_db_entity_db.h"
#include "database/sql/file_cache_entity_db.h"
#include "database/sql/history_song_entity_db.h"
#include "database/sql/local_song_entity_db.h"
#include "database/sql/lyric_cache_entity_db.h"
#include "database/sql/lyric_entity_db.h"
#include "database/sql/lyric_src_entity_db.h"
#include "database/sql/playlist_entity_db.h"
#include "database/sql/plugin_entity_db.h"
#include "database/sql/singletion_entity_db.h"
#include "database/sql/song_entity_db.h"
#include "database/sql/song_hash_entity_db.h"
#include "database/sql/song_info_cache_entity_db.h"
#include "database/sql/webdav_entity_db.h"

// The using-declaration inherits the base's explicit constructor, so each class is built from a
// database pointer and nothing else. The trailing semicolon comes from each use, and the macro is
// undefined at the end so it stays local to this list.
#define TNR_DB_MANAGER(Name, Row)                                  \
  class Name : public MyIsarDBManager<Row> {                       \
  public:                                                          \
    using MyIsarDBManager<Row>::MyIsarDBManager;                   \
  }

TNR_DB_MANAGER(PlaylistIsarDBManager, PlaylistEntityDB);
TNR_DB_MANAGER(WebdavDBManager, WebdavEntityDB);
TNR_DB_MANAGER(SongDBManager, SongEntityDB);
TNR_DB_MANAGER(SingletionDBManager, SingletionEntityDB);
TNR_DB_MANAGER(LocalSongIsarDBManager, LocalSongEntityDB);
TNR_DB_MANAGER(HistorySongIsarDBManager, HistorySongEntityDB);
TNR_DB_MANAGER(FileCacheIsarDBManager, FileCacheEntityDB);
TNR_DB_MANAGER(LyricIsarDBManager, LyricEntityDB);
TNR_DB_MANAGER(LyricSrcIsarDBManager, LyricSrcEntityDB);
TNR_DB_MANAGER(PluginIsarDBManager, PluginEntityDB);
TNR_DB_MANAGER(SongHashIsarDBManager, SongHashEntityDB);
TNR_DB_MANAGER(SongInfoCacheIsarDBManager, SongInfoCacheEntityDB);
TNR_DB_MANAGER(AudioWaveIsarDBManager, AudioWaveDBEntityDB);
TNR_DB_MANAGER(LyricCacheIsarDBManager, LyricCacheEntityDB);

#undef TNR_DB_MANAGER
