/*
 * Converts cloud folder and file records to and from JSON and turns files into songs. A folder
 * holds its files as JSON text. parseContentFiles decodes that text once into parsedFiles_, which
 * getContentList, prevFile and saveContentFiles then share. Edits therefore go to the kept list
 * and reach files only when saveContentFiles encodes it back. Sub-folders are not decoded here, so
 * saveContentDirs returns dirs as it is unless parsedDirs_ holds a list.
 */
#include "entity/music_cloud_entity.h"

#include "entity/entity_json.h"
#include "util_vek/loggervek.h"

namespace {
const Loggervek& musicCloudLog() {
  static const Loggervek log("PluginsStore");
  return log;
}
}  // namespace

MusicCloudFileEntity_c MusicCloudFileEntity_c::fromJson(const Json& map) {
  MusicCloudFileEntity_c f;
  f.fileNameId = entityjson::getStr(map, "fileNameId");
  f.size = entityjson::getInt(map, "size", 0);
  *f.icon = MySrcImage_c::fromString(entityjson::getStr(map, "icon"));
  *f.info = SongInfoEntity_c::fromJsonStr(entityjson::getStr(map, "info"));
  f.lrcid = entityjson::getInt(map, "lrcid", -1);
  // fileName stays none when the key is missing or null.
  f.fileName = entityjson::optStr(map, "fileName");
  return f;
}

Json MusicCloudFileEntity_c::toJson() const {
  Json j = Json::object();
  j["fileNameId"] = fileNameId.toStdString();
  j["size"] = size;
  j["icon"] = icon->toString().toStdString();
  j["info"] = info->toString().toStdString();
  j["lrcid"] = lrcid;
  j["fileName"] = entityjson::ofStr(fileName);
  return j;
}

MusicCloudFileEntity_c MusicCloudFileEntity_c::copyWith() const {
  MusicCloudFileEntity_c c = *this;
  c.info = std::make_shared<SongInfoEntity_c>(info->copyWith());
  c.icon = std::make_shared<MySrcImage_c>(icon->copyWith());
  return c;
}

SongAudioSrc MusicCloudFileEntity_c::getAudioSrc() const {
  auto ai = std::make_shared<SongAudioSrcInfo_c>(MySrcType_e::MyId);
  ai->size = size;
  ai->duration = info->duration;
  ai->fileName = fileName;
  // A fileNameId such as "abc_def" gives md5 "abc" and sha1 "def"; any other number of parts
  // leaves both hashes unset.
  const QStringList parts = fileNameId.split('_');
  if (parts.size() == 2) {
    ai->hash_md5 = parts[0];
    ai->hash_sha1 = parts[1];
  }
  // The whole fileNameId, not just the md5 part, is the source's key.
  return SongAudioSrc(fileNameId, ai);
}

SongRef MusicCloudFileEntity_c::toSong() const {
  auto s = std::make_shared<SongEntity_c>(1000000, info->name, info->artist, info);
  s->icon = icon;
  s->audio = {getAudioSrc()};
  // A lyric reference is attached only for ids of 1 and above, keyed by the id's decimal text.
  if (lrcid >= 1) s->lyric = SongLyricSrc(QString::number(lrcid), std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::MyId));
  return s;
}

MusicCloudEntity_c MusicCloudEntity_c::fromJson(const Json& map) {
  MusicCloudEntity_c c;
  c.id = entityjson::getInt(map, "id", -1);
  c.uid = entityjson::getInt(map, "uid", -1);
  c.name = entityjson::getStr(map, "name");
  c.state = entityjson::getInt(map, "state", -1);
  c.type = entityjson::getInt(map, "type", -1);
  c.size = entityjson::getInt(map, "size", 0);
  c.files = entityjson::getStr(map, "files");
  c.dirs = entityjson::getStr(map, "dirs");
  c.created_time = entityjson::getInt(map, "created_time", -1);
  c.lasted_time = entityjson::getInt(map, "lasted_time", -1);
  return c;
}

MusicCloudEntity_c MusicCloudEntity_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(entityjson::parseObject(text));
  } catch (const std::exception& e) {
    musicCloudLog().severe("json 解析错误", {QString::fromUtf8(e.what()), text});
    return {};
  }
}

Json MusicCloudEntity_c::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["uid"] = uid;
  j["name"] = name.toStdString();
  j["state"] = state;
  j["type"] = type;
  j["size"] = size;
  j["files"] = files.toStdString();
  j["dirs"] = dirs.toStdString();
  j["created_time"] = created_time;
  j["lasted_time"] = lasted_time;
  return j;
}

std::optional<QList<MusicCloudFileEntity_c>> MusicCloudEntity_c::parseContentFiles() {
  // Once a list is kept, later calls return it even if files has changed since.
  if (parsedFiles_) return parsedFiles_;
  // Empty text counts as an empty folder and is kept, so prevFile and saveContentFiles can work on
  // it.
  if (files.isEmpty()) {
    parsedFiles_ = QList<MusicCloudFileEntity_c>();
    return parsedFiles_;
  }
  try {
    const Json list = jsonvek::parse(files);
    // Text that parses but is not an array returns none without a log and keeps nothing, so the
    // next call tries again.
    if (!list.is_array()) return std::nullopt;
    QList<MusicCloudFileEntity_c> out;
    // A single element of the wrong type throws from fromJson and discards the whole list through
    // the catch below.
    for (const auto& e : list) out.append(MusicCloudFileEntity_c::fromJson(e));
    parsedFiles_ = std::move(out);
    return parsedFiles_;
  } catch (const std::exception& e) {
    musicCloudLog().severe("json 解析错误", {QString::fromUtf8(e.what()), files});
    return std::nullopt;
  }
}

std::optional<QList<MusicCloudListItem_c>> MusicCloudEntity_c::getContentList() {
  const auto fs = parseContentFiles();
  if (!fs) return std::nullopt;
  QList<MusicCloudListItem_c> out;
  for (const auto& f : *fs) out.append({MusicCloudListItem_c::Type_e::FileItem, f, nullptr});
  for (const auto& d : parseContentDirs())
    out.append({MusicCloudListItem_c::Type_e::DirItem, std::nullopt, std::make_shared<MusicCloudEntity_c>(d)});
  return out;
}

std::optional<QString> MusicCloudEntity_c::saveContentFiles() {
  if (!parsedFiles_) {
    // The log line carries the length of the untouched files text.
    musicCloudLog().severe("saveContentFiles 拒绝保存", {"the file list was never read", QString::number(files.size())});
    return std::nullopt;
  }
  Json list = Json::array();
  for (const auto& f : *parsedFiles_) list.push_back(f.toJson());
  files = jsonvek::dump(list);
  return files;
}

QString MusicCloudEntity_c::saveContentDirs() {
  if (parsedDirs_) {
    Json list = Json::array();
    for (const auto& d : *parsedDirs_) list.push_back(d.toJson());
    dirs = jsonvek::dump(list);
  }
  return dirs;
}

bool MusicCloudEntity_c::prevFile(const MusicCloudFileEntity_c& file) {
  if (!parseContentFiles()) return false;
  // parseContentFiles returned a value, so parsedFiles_ is set at this point.
  parsedFiles_->prepend(file);
  // There is no duplicate check: adding the same file twice lists it twice and counts its size
  // twice.
  size += file.size;
  return true;
}

MusicCloudUserInfo_c MusicCloudUserInfo_c::fromJson(const Json& map) {
  // These keys are read only to check their type; the values are dropped, and a non-integer
  // throws.
  for (const char* key : {"uid", "access", "has_flow", "use_flow"}) entityjson::optInt(map, key);
  MusicCloudUserInfo_c u;
  u.has_size = entityjson::getInt(map, "has_size", 0);
  u.use_size = entityjson::getInt(map, "use_size", 0);
  return u;
}
