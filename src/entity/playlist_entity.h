#pragma once
// A list of songs with its header: owner, access, counters and automation
// script. The header JSON is stored and sent without the songs; songs travel
// on their own. Songs are put in as copies with a sid unique in the list.

#include "entity/script_entity.h"
#include "entity/song_entity.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PlaylistEntity_c;
using PlaylistRef = std::shared_ptr<PlaylistEntity_c>;
using SongListRef = std::shared_ptr<SongList>;

class PlaylistEntity_c {
public:
  qint64 pid = -1;
  qint64 uid = -1;  // 0 for local lists
  MySrcImage_c icon;
  QString name;
  qint64 state = -1;   // 200 normal
  qint64 access = -1;  // 0 private, 100 password, 200 public
  qint64 type = -1;
  QString passwd;
  QString depict;
  qint64 listen = 0;
  qint64 love = 0;
  qint64 star = 0;
  qint64 song_num = 0;
  bool songAvailable = false;
  bool islove = false;
  bool isstar = false;
  std::optional<qint64> created_time;
  std::optional<qint64> lasted_time;
  ScriptEntityRef script = ScriptEntity_c::emptyScript();
  SongListRef song = std::make_shared<SongList>();

  PlaylistEntity_c() = default;
  explicit PlaylistEntity_c(qint64 pid, const QString& iconString = QString());

  // Throws on a header value of the wrong type; a broken "song" is logged and
  // keeps the songs read before it.
  static PlaylistRef fromJson(const Json& map);
  // Never fails: logged (the input's length only: it may hold the password), defaults.
  static PlaylistRef fromJsonStr(const QString& text);
  Json toJson_noSong() const;
  QString toJsonStr_noSong() const { return jsonvek::dump(toJson_noSong()); }

  // Given songs become the copy's list as they are; otherwise the songs are copied.
  PlaylistRef copyWith(std::optional<ScriptEntityRef> newScript = std::nullopt, SongListRef newSong = nullptr,
                       std::optional<bool> newSongAvailable = std::nullopt, std::optional<qint64> newSongNum = std::nullopt) const;
  PlaylistRef copyWidth_noSong() const;

  bool isMine() const;
  bool isNetMine() const { return pid > 0 && (type == 100 || type == 200) && isMine(); }
  bool isLocal() const { return type == 101 && pid >= 200 && pid <= 299; }
  bool isLocalOrMine() const { return isMine() || isLocal(); }

  std::optional<int> findSongBySid(qint64 sid) const;
  std::optional<int> findSongByAudio(const QList<SongAudioSrc>& audio) const;
  bool hasSongByAudio(const QList<SongAudioSrc>& audio) const { return findSongByAudio(audio).has_value(); }

  // None gives a new empty list and songAvailable false.
  void setSongs(SongListRef list);
  bool addSong(const SongEntity_c& s, bool doDedup = false);
  int addSongs(const SongList& songs);
  // Skips songs already in the list; inserts the others at the front, in order.
  int prevSongs(const SongList& songs);
  // One song to the front, without a duplicate test.
  bool prevSong(const SongEntity_c& s);
  bool removeFirstSongBySid(qint64 sid);
  bool removeFirstSongByAudio(const QList<SongAudioSrc>& audio);

  static bool contrastSongAudio(const QList<SongAudioSrc>& a, const QList<SongAudioSrc>& b);
  // Whether a newly chosen list can keep the current play order.
  static bool contrastPlaylist_resetslist(const PlaylistEntity_c& next, const PlaylistEntity_c& current);
  static int cAddSongs(SongList& list, const SongList& songs, bool skipSame);
  static int cPrevSongs(SongList& list, const SongList& songs);

  // The signed-in user's uid (none when signed out); installed by the user store.
  static void setSessionPort(std::function<std::optional<qint64>()> signedInUid);
  // True when the effective play mode is SimulateRand or SimulateRandReflush; installed by the playlist store.
  static void setPlayModePort(std::function<bool()> isSimulateRandMode);

private:
  // The copy that goes into a list: a sid not in `taken`, append_time now.
  static SongRef insertionCopy(const SongEntity_c& s, QSet<qint64>& taken, std::optional<qint64> crudeSid);
  static QSet<qint64> sidsOf(const SongList& list);
  void songsChanged() {
    song_num = song->size();
    songAvailable = true;
  }
};

// The special list ids and the transient lists.
struct MyPlaylistPid_e {
  static constexpr qint64 LocalSongs = 101;
  static constexpr qint64 History = 102;
  static constexpr qint64 ExternalFolder = 106;
  static constexpr qint64 Temp = 107;
  static constexpr qint64 LocalFirst = 200;
  static constexpr qint64 LocalLast = 299;
  static constexpr qint64 ServerFirst = 1000000;

  static PlaylistRef createPlaylist_ExternalFolder();
  static PlaylistRef createPlaylist_Temp();
};
