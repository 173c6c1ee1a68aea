#pragma once
// A song: what is shown, its tag information, its audio and video sources, its
// lyric binding and its automation script. Inside a list it is identified by
// sid, across lists by its audio sources.

#include "entity/script_entity.h"
#include "entity/song_append_lyric_info.h"
#include "entity/song_audio_src_info.h"
#include "entity/song_info_entity.h"
#include "entity/song_video_src_info.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class SongEntity_c;
using SongRef = std::shared_ptr<SongEntity_c>;
using SongList = QList<SongRef>;

class SongEntity_c {
public:
  qint64 sid = -1;
  QString name;
  QString artist;
  std::shared_ptr<SongInfoEntity_c> info;  // may be shared with a music-cloud file
  std::shared_ptr<MySrcImage_c> icon;      // likewise
  std::shared_ptr<MySrcImage_c> tempIcon;  // display only, never written
  QList<SongAudioSrc> audio;               // best first
  QList<SongVideoSrc> video;
  SongLyricSrc lyric;
  ScriptEntityRef script;

  // The info defaults to one holding this name and artist.
  explicit SongEntity_c(qint64 sid = -1, QString name = QString(), QString artist = QString(),
                        std::shared_ptr<SongInfoEntity_c> info = nullptr);

  // Throws on a value of the wrong type (see fromJsonStr).
  static SongRef fromJson(const Json& map);
  // Never fails: bad text is logged and gives a song of defaults.
  static SongRef fromJsonStr(const QString& text);
  // None on failure (logged); the songs read before the failure are dropped.
  static std::optional<SongList> listFromJson(const Json& list);
  static std::optional<SongList> listFromJsonStr(const QString& text);
  static Json listToJson(const SongList& list);

  Json toJson() const;
  QString toJsonStr() const { return jsonvek::dump(toJson()); }
  Json audioToJson() const;
  Json videoToJson() const;

  // A deep copy; tempIcon and the shared empty script stay shared.
  SongRef copyWith(std::optional<qint64> newSid = std::nullopt) const;

  const SongAudioSrc* tryGetAudioSrc(int index = 0) const;
  SongAudioSrc* tryGetAudioSrc(int index = 0);
  MySrcType_e getAudioSrcType(int index) const;
  // The first audio source, or an empty one of kind Undefined.
  SongAudioSrc getAudioSrc() const;
  bool isAudioSrcEmpty() const;
  bool isVideoSrcEmpty() const;
  bool isSrcEnpty() const { return isAudioSrcEmpty() && isVideoSrcEmpty(); }

  // A random sid in 0..99,999,999 that no song of the list holds; crudeSid is tried first.
  static qint64 randSid(const SongList* list = nullptr, std::optional<qint64> crudeSid = std::nullopt);
  static qint64 randSid(const QSet<qint64>& taken, std::optional<qint64> crudeSid = std::nullopt);

  // The cache key of an audio source (stored form, reproduced exactly). It only
  // digests the low byte of each UTF-16 unit, so a cache must also compare the
  // stored source text before trusting a hit.
  static QString audioSrcToKey(const SongAudioSrc& src);
  // Same media: same kind, and by kind the inner WebDAV path and id, or
  // appInfo1 and the text (Bili, AliDrive), or the text.
  static bool contrastAudioSrc(const SongAudioSrc* a, const SongAudioSrc* b);
  // An exact text form of what contrastAudioSrc compares: equal keys exactly
  // when the sources (or source lists) are the same media.
  static QString mediaIdentityKey(const SongAudioSrc& src);
  static QString audioListIdentityKey(const QList<SongAudioSrc>& list);
  static QString getAudioSrcName(const SongAudioSrc& src);
  static bool canDonwloadSrc(std::optional<MySrcType_e> type);

  // When the list was changed; current time in ms.
  static qint64 nowMs();
};
