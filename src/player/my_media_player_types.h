#pragma once
// Enums and small records of the player that other stores read.

#include "entity/song_audio_src_info.h"
#include "database/manager/tnr_file_cache_manager.h"
#include "entity/song_video_src_info.h"

#include <QString>

#include <chrono>
#include <optional>

// Positions and durations: time spans with microsecond resolution.
using TnrDuration = std::chrono::microseconds;

// Index order matters: the LAN event socket sends the index plus one.
enum class TnrPlayState_e : int { Completed = 0, Play = 1, Pause = 2, Stop = 3 };

struct TnrPlayState_c {
  static int toIndex(TnrPlayState_e s) { return int(s); }
  static std::optional<TnrPlayState_e> toEnum(int index);
  static QString toName(TnrPlayState_e s);  // "Completed", "Play", "Pause", "Stop"
};

// The kind of medium that is open.
enum class MyMediaSrcType_e : int { None = 0, OnlyAudio = 1, Video = 2 };

struct MyMediaSrcType_c {
  static QString toName(MyMediaSrcType_e t);
};

// The engine library in use.
enum class MyMediaBaseLib_e : int { MediaKit = 0 };

// How the player asks the platform for the audio session when it starts playing.
enum class MyAudioGainSendBehavior_e : int { None = 1, Send = 2, SendAndCheck = 3 };

struct MyAudioGainSendBehavior_c {
  static int toCode(MyAudioGainSendBehavior_e b) { return int(b); }
  static std::optional<MyAudioGainSendBehavior_e> toEnum(qint64 code);
  static QString toName(MyAudioGainSendBehavior_e b);
};

// A request to keep an opened network medium in the media cache.
struct TnrMediaSrcLockCache_c {
  TnrFileCacheKey key;
  std::optional<SongAudioSrc> audio;
  std::optional<SongVideoSrc> video;
  // Tail of the cached file's name: "audio_" + quality name, or "video_upper".
  QString name;
};

// Waveform of the current song for the audio-wave plug-in.
struct TnrAudioWaveImage_c {
  double height = 0;
  double width = 0;
  QList<double> points;
  double maxPoint = 1;
};

// One audio output as libmpv lists it.
struct MyAudioDevice_c {
  QString name;
  QString description;
  bool operator==(const MyAudioDevice_c&) const = default;
};
