#pragma once
// The user's song storage on the account server: a folder record whose files
// are uploaded audio files named by their digests.

#include "entity/music_cloud_upload_state.h"
#include "entity/song_entity.h"
#include "entity/song_info_entity.h"
#include "util/my_src.h"
#include "util_vek/json.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class MusicCloudFileEntity_c {
public:
  qint64 size = 0;
  QString fileNameId;  // md5 "_" sha1 of the file
  std::shared_ptr<SongInfoEntity_c> info = std::make_shared<SongInfoEntity_c>();
  std::shared_ptr<MySrcImage_c> icon = std::make_shared<MySrcImage_c>();
  qint64 lrcid = -1;  // below 1: none
  std::optional<QString> fileName;  // the name it had on the uploader's disk

  // Throws on a value of the wrong type; a missing or bad "info" is logged and left empty.
  static MusicCloudFileEntity_c fromJson(const Json& map);
  Json toJson() const;
  // Info and icon copied.
  MusicCloudFileEntity_c copyWith() const;

  SongAudioSrc getAudioSrc() const;
  // Shares this file's info and icon objects.
  SongRef toSong() const;
};

class MusicCloudEntity_c;

struct MusicCloudListItem_c {
  enum class Type_e { FileItem, DirItem };
  Type_e type = Type_e::FileItem;
  std::optional<MusicCloudFileEntity_c> file;
  std::shared_ptr<MusicCloudEntity_c> folder;
};

class MusicCloudEntity_c {
public:
  qint64 id = -1;
  qint64 uid = -1;
  QString name;
  qint64 state = -1;
  qint64 type = -1;
  qint64 size = 0;
  QString files;  // JSON text: the folder's file objects
  QString dirs;   // JSON text: the folder's sub-folders; kept as the server sent it
  qint64 created_time = -1;
  qint64 lasted_time = -1;

  static MusicCloudEntity_c fromJson(const Json& map);
  // Never fails: logged, a folder of defaults.
  static MusicCloudEntity_c fromJsonStr(const QString& text);
  Json toJson() const;

  // "files" decoded once and kept; none when it does not read (logged unless merely not a list).
  std::optional<QList<MusicCloudFileEntity_c>> parseContentFiles();
  // Sub-folders are not read: always a new empty list, not kept.
  QList<MusicCloudEntity_c> parseContentDirs() const { return {}; }
  // File items in order, then folder items; none when the files do not read.
  std::optional<QList<MusicCloudListItem_c>> getContentList();

  // The kept files encoded into "files". None, and nothing changed, when the
  // file list was never read successfully: saving then would wipe the folder.
  std::optional<QString> saveContentFiles();
  // "dirs" as it is unless a sub-folder list was kept: the server's sub-folders are never dropped.
  QString saveContentDirs();

  // Puts an uploaded file first and adds its size. Reads the files first when
  // needed; false, and nothing changed, when they cannot be read.
  bool prevFile(const MusicCloudFileEntity_c& file);

  const std::optional<QList<MusicCloudFileEntity_c>>& keptFiles() const { return parsedFiles_; }

private:
  std::optional<QList<MusicCloudFileEntity_c>> parsedFiles_;
  std::optional<QList<MusicCloudEntity_c>> parsedDirs_;
};

// The account's cloud storage figures.
struct MusicCloudUserInfo_c {
  qint64 has_size = 0;
  qint64 use_size = 0;
  // Throws when a known key holds something other than an integer.
  static MusicCloudUserInfo_c fromJson(const Json& map);
};

struct MusicCloudUploadEntity_c {
  SongRef song;
  MusicCloudUploadItemState_e state = MusicCloudUploadItemState_e::Wait;
};
