/*
 * Implements the playlist entity: reading and writing its JSON, deep and header-only copies, song
 * lookup, and the insert and remove operations that keep song_num and songAvailable in step with
 * the list. Each insert goes through insertionCopy, which copies the song with a sid not yet used
 * in the list and stamps its append time. Two process-wide function slots, installed by other
 * stores, answer the signed-in uid for isMine and the play mode for contrastPlaylist_resetslist.
 * While a slot is empty, the code treats it as signed out and as not in simulated random mode.
 */
#include "entity/playlist_entity.h"

#include "entity/entity_json.h"
#include "util_vek/loggervek.h"

#include <QSet>

namespace {

const Loggervek& playlistLog() {
  static const Loggervek log("PlaylistStore");
  return log;
}

std::function<std::optional<qint64>()>& playlistSessionPort() {
  static std::function<std::optional<qint64>()> port;
  return port;
}

std::function<bool()>& playlistPlayModePort() {
  static std::function<bool()> port;
  return port;
}

// The script may come as JSON text or as an embedded object. A missing key, an empty string or any
// other kind gives the shared empty script, and so does text that fails to parse.
ScriptEntityRef playlistReadScript(const Json& map) {
  const Json* v = entityjson::find(map, "script");
  if (v && v->is_string() && !v->get_ref<const std::string&>().empty())
    return ScriptEntity_c::fromJsonStr(QString::fromStdString(v->get<std::string>()));
  if (v && v->is_object()) return ScriptEntity_c::fromJson(*v);
  return ScriptEntity_c::emptyScript();
}

}  // namespace

PlaylistEntity_c::PlaylistEntity_c(qint64 p, const QString& iconString) : pid(p), icon(MySrcImage_c::fromString(iconString)) {}

PlaylistRef PlaylistEntity_c::fromJson(const Json& map) {
  if (!map.is_object()) throw entityjson::TypeError(std::string("type '") + map.type_name() + "' is not a map");
  auto p = std::make_shared<PlaylistEntity_c>();
  // Header reads throw out of fromJson on a wrong type before any song is read; missing keys take
  // the defaults given here.
  p->script = playlistReadScript(map);
  p->pid = entityjson::getInt(map, "pid", -1);
  p->uid = entityjson::getInt(map, "uid", -1);
  p->state = entityjson::getInt(map, "state", -1);
  p->access = entityjson::getInt(map, "access", -1);
  p->type = entityjson::getInt(map, "type", -1);
  p->icon = MySrcImage_c::fromString(entityjson::getStr(map, "icon"));
  p->name = entityjson::getStr(map, "name");
  p->passwd = entityjson::getStr(map, "passwd");
  p->depict = entityjson::getStr(map, "depict");
  p->listen = entityjson::getInt(map, "listen", 0);
  p->love = entityjson::getInt(map, "love", 0);
  p->star = entityjson::getInt(map, "star", 0);
  p->song_num = entityjson::getInt(map, "song_num", 0);
  p->songAvailable = entityjson::getBool(map, "songAvailable", false);
  p->islove = entityjson::getBool(map, "islove", false);
  p->isstar = entityjson::getBool(map, "isstar", false);
  p->created_time = entityjson::optInt(map, "created_time");
  p->lasted_time = entityjson::optInt(map, "lasted_time");

  // Without a "song" key the list stays empty and song_num and songAvailable keep the values read
  // from the header.
  const Json* songs = entityjson::find(map, "song");
  if (!songs) return p;
  // A bad element stops the loop and the songs appended before it stay. songsChanged is then
  // skipped, so the counters keep their header values.
  try {
    if (!songs->is_array()) throw entityjson::TypeError(std::string("type '") + songs->type_name() + "' is not a List");
    p->song->reserve(static_cast<qsizetype>(songs->size()));
    for (const auto& e : *songs) p->song->append(SongEntity_c::fromJson(e));
    p->songsChanged();
  } catch (const std::exception& e) {
    playlistLog().severe("json['song'] 解析错误", {QString::fromUtf8(e.what()), jsonvek::dump(*songs)});
  }
  return p;
}

PlaylistRef PlaylistEntity_c::fromJsonStr(const QString& text) {
  try {
    // Any failure, in parsing or from a wrong-typed header value, gives a fresh empty playlist
    // with pid -1.
    return fromJson(entityjson::parseObject(text));
  } catch (const std::exception& e) {
    playlistLog().severe("Json 解析失败", {QString::fromUtf8(e.what()), QString::number(text.size())});
    return std::make_shared<PlaylistEntity_c>();
  }
}

Json PlaylistEntity_c::toJson_noSong() const {
  Json j = Json::object();
  j["pid"] = pid;
  j["uid"] = uid;
  j["icon"] = icon.toString().toStdString();
  j["name"] = name.toStdString();
  j["state"] = state;
  j["access"] = access;
  j["type"] = type;
  j["passwd"] = passwd.toStdString();
  j["depict"] = depict.toStdString();
  j["listen"] = listen;
  j["love"] = love;
  j["star"] = star;
  j["song_num"] = song_num;
  j["songAvailable"] = false;  // the songs are not part of this form
  j["islove"] = islove;
  j["isstar"] = isstar;
  j["created_time"] = entityjson::ofInt(created_time);
  j["lasted_time"] = entityjson::ofInt(lasted_time);
  j["script"] = script ? script->toJsonOrNull() : Json(nullptr);
  return j;
}

PlaylistRef PlaylistEntity_c::copyWith(std::optional<ScriptEntityRef> newScript, SongListRef newSong,
                                       std::optional<bool> newSongAvailable, std::optional<qint64> newSongNum) const {
  // copyWidth_noSong leaves the song list empty and the counters at 0, so both branches below must
  // set song_num and songAvailable.
  auto c = copyWidth_noSong();
  if (newScript) c->script = *newScript;
  if (newSong) {
    // The given list is shared, not copied: later edits through either playlist show in both.
    c->song = std::move(newSong);
    c->songAvailable = newSongAvailable.value_or(songAvailable);
    c->song_num = newSongNum.value_or(song_num);
  } else {
    // Each song is copied through its own copyWith, so the copy's songs can change without
    // touching this playlist.
    c->song->reserve(song->size());
    for (const auto& s : *song) c->song->append(s->copyWith());
    c->songAvailable = songAvailable;
    c->song_num = song_num;
  }
  return c;
}

PlaylistRef PlaylistEntity_c::copyWidth_noSong() const {
  auto c = std::make_shared<PlaylistEntity_c>();
  c->pid = pid;
  c->uid = uid;
  c->icon = icon.copyWith();
  c->name = name;
  c->state = state;
  c->access = access;
  c->type = type;
  c->passwd = passwd;
  c->depict = depict;
  c->listen = listen;
  c->love = love;
  c->star = star;
  c->islove = islove;
  c->isstar = isstar;
  c->created_time = created_time;
  c->lasted_time = lasted_time;
  // The shared empty script is kept by identity, so the copy still equals emptyScript() by
  // pointer, which contrastPlaylist_resetslist relies on.
  c->script = (!script || script == ScriptEntity_c::emptyScript()) ? ScriptEntity_c::emptyScript() : script->copyWith();
  return c;
}

bool PlaylistEntity_c::isMine() const {
  const auto& port = playlistSessionPort();
  if (!port) return false;
  const auto me = port();
  return me.has_value() && *me == uid;
}

std::optional<int> PlaylistEntity_c::findSongBySid(qint64 sid) const {
  for (int i = 0; i < song->size(); ++i)
    if ((*song)[i]->sid == sid) return i;
  return std::nullopt;
}

std::optional<int> PlaylistEntity_c::findSongByAudio(const QList<SongAudioSrc>& audio) const {
  for (int i = 0; i < song->size(); ++i)
    if (contrastSongAudio((*song)[i]->audio, audio)) return i;
  return std::nullopt;
}

void PlaylistEntity_c::setSongs(SongListRef list) {
  // This is the only path here that sets songAvailable to false.
  if (!list) {
    song = std::make_shared<SongList>();
    song_num = 0;
    songAvailable = false;
    return;
  }
  song = std::move(list);
  songsChanged();
}

QSet<qint64> PlaylistEntity_c::sidsOf(const SongList& list) {
  QSet<qint64> sids;
  sids.reserve(list.size());
  for (const auto& s : list) sids.insert(s->sid);
  return sids;
}

// The new sid goes into taken at once, so later copies in the same batch cannot reuse it.
SongRef PlaylistEntity_c::insertionCopy(const SongEntity_c& s, QSet<qint64>& taken, std::optional<qint64> crudeSid) {
  auto c = s.copyWith(SongEntity_c::randSid(taken, crudeSid));
  c->info->append_time = SongEntity_c::nowMs();
  taken.insert(c->sid);
  return c;
}

bool PlaylistEntity_c::addSong(const SongEntity_c& s, bool doDedup) {
  // Only addSong passes the song's own sid to randSid; the other inserts pass none.
  if (doDedup && hasSongByAudio(s.audio)) return false;
  QSet<qint64> taken = sidsOf(*song);
  song->append(insertionCopy(s, taken, s.sid));
  songsChanged();
  return true;
}

int PlaylistEntity_c::addSongs(const SongList& songs) {
  QSet<qint64> taken = sidsOf(*song);
  song->reserve(song->size() + songs.size());
  // No duplicate test here, so the result is always songs.size().
  for (const auto& s : songs) song->append(insertionCopy(*s, taken, std::nullopt));
  songsChanged();
  return static_cast<int>(songs.size());
}

int PlaylistEntity_c::prevSongs(const SongList& songs) {
  const int n = cPrevSongs(*song, songs);
  songsChanged();
  return n;
}

bool PlaylistEntity_c::prevSong(const SongEntity_c& s) {
  QSet<qint64> taken = sidsOf(*song);
  song->prepend(insertionCopy(s, taken, std::nullopt));
  songsChanged();
  return true;
}

bool PlaylistEntity_c::removeFirstSongBySid(qint64 sid) {
  const auto i = findSongBySid(sid);
  if (!i) return false;
  song->removeAt(*i);
  // Removal updates song_num but leaves songAvailable as it was.
  song_num = song->size();
  return true;
}

bool PlaylistEntity_c::removeFirstSongByAudio(const QList<SongAudioSrc>& audio) {
  const auto i = findSongByAudio(audio);
  if (!i) return false;
  song->removeAt(*i);
  song_num = song->size();
  return true;
}

bool PlaylistEntity_c::contrastSongAudio(const QList<SongAudioSrc>& a, const QList<SongAudioSrc>& b) {
  // Audio lists match only when they have the same length and match pair by pair in order, so [a,
  // b] and [b, a] differ.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (!SongEntity_c::contrastAudioSrc(&a[i], &b[i])) return false;
  return true;
}

bool PlaylistEntity_c::contrastPlaylist_resetslist(const PlaylistEntity_c& next, const PlaylistEntity_c& current) {
  // Header identity, length and the script pointer must all match. After that, simulated random
  // mode keeps the order whatever the songs are; otherwise the first song must be the same shared
  // object, and two empty lists pass.
  if (next.pid != current.pid || next.type != current.type) return false;
  if (next.song->size() != current.song->size()) return false;
  if (next.script != current.script) return false;
  const auto& port = playlistPlayModePort();
  if (port && port()) return true;
  return next.song->isEmpty() || next.song->first() == current.song->first();
}

int PlaylistEntity_c::cAddSongs(SongList& list, const SongList& songs, bool skipSame) {
  // With skipSame, present holds the keys of the existing songs and grows with each added one, so
  // a song repeated within songs is added once. For list [A] and songs [A, B, B], the result is 1:
  // only B is added.
  QSet<qint64> taken = sidsOf(list);
  QSet<QString> present;
  if (skipSame) {
    present.reserve(list.size() + songs.size());
    for (const auto& s : list) present.insert(SongEntity_c::audioListIdentityKey(s->audio));
  }
  int added = 0;
  for (const auto& s : songs) {
    if (skipSame) {
      const QString key = SongEntity_c::audioListIdentityKey(s->audio);
      if (present.contains(key)) continue;
      present.insert(key);
    }
    list.append(insertionCopy(*s, taken, std::nullopt));
    ++added;
  }
  return added;
}

int PlaylistEntity_c::cPrevSongs(SongList& list, const SongList& songs) {
  // Duplicates are tested against the list as it was: two equal new songs both go in.
  QSet<QString> present;
  present.reserve(list.size());
  for (const auto& s : list) present.insert(SongEntity_c::audioListIdentityKey(s->audio));
  QSet<qint64> taken = sidsOf(list);
  SongList front;
  for (const auto& s : songs) {
    if (present.contains(SongEntity_c::audioListIdentityKey(s->audio))) continue;
    // front keeps the order of songs and goes before the old list: songs [X, Y] on list [A] give
    // [X', Y', A]. taken still grows, so equal new songs get different sids.
    front.append(insertionCopy(*s, taken, std::nullopt));
  }
  if (!front.isEmpty()) list = front + list;
  return static_cast<int>(front.size());
}

void PlaylistEntity_c::setSessionPort(std::function<std::optional<qint64>()> signedInUid) {
  playlistSessionPort() = std::move(signedInUid);
}

void PlaylistEntity_c::setPlayModePort(std::function<bool()> isSimulateRandMode) {
  playlistPlayModePort() = std::move(isSimulateRandMode);
}

namespace {
// Transient lists start with access and state 200, no songs and songAvailable true; uid stays -1.
PlaylistRef playlistTransient(qint64 pid, qint64 type) {
  auto p = std::make_shared<PlaylistEntity_c>(pid);
  p->type = type;
  p->access = 200;
  p->state = 200;
  p->song_num = 0;
  p->songAvailable = true;
  return p;
}
}  // namespace

PlaylistRef MyPlaylistPid_e::createPlaylist_ExternalFolder() { return playlistTransient(ExternalFolder, 101); }
PlaylistRef MyPlaylistPid_e::createPlaylist_Temp() { return playlistTransient(Temp, 104); }
