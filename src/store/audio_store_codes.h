#pragma once
// The enums the audio settings store keeps, each with its stored code, and
// the video fitting record. Codes are written to the settings table as
// decimal text; an unknown code gives no value.

#include "util_vek/json.h"

#include <QString>

#include <optional>

class Loggervek;

// When the now-playing screen opens the full-screen video page as a video starts.
enum class MyAutoFullScreen_e { Never, Awaly, WhenFullScreen };

class MyAutoFullScreen_c {
public:
  static int toCode(MyAutoFullScreen_e v);
  static std::optional<MyAutoFullScreen_e> toEnum(qint64 code);
  static QString toName(MyAutoFullScreen_e v);
};

// The audio-focus usage type.
enum class MyAudioGainSendType_e { Music, Speech, Call, Tip };

class MyAudioGainSendType_c {
public:
  static int toCode(MyAudioGainSendType_e v);
  static std::optional<MyAudioGainSendType_e> toEnum(qint64 code);
};

// How a picture is fitted into its box; the video view's fit.
enum class MyBoxFit_e { contain, cover, fill, fitHeight, fitWidth, scaleDown, none };

class MyBoxFit_c {
public:
  static int toCode(MyBoxFit_e v);
  static std::optional<MyBoxFit_e> toEnum(qint64 code);
  static QString toName(MyBoxFit_e v);
};

// How the video picture is fitted into its view; unset means "contain".
class TnrVideoConfig_c {
public:
  std::optional<MyBoxFit_e> fit;

  // {"fit": code}; the key is left out while fit is unset.
  Json toJson() const;
  QString toJsonStr() const;
  // A missing key, a code outside 0..6 or a value that is not an integer reads as unset.
  static TnrVideoConfig_c fromJson(const Json& j);
  // Bad JSON is logged severe "Json 解析失败" with [error, text] on `log` and
  // gives a configuration with fit unset.
  static TnrVideoConfig_c fromJsonStr(const QString& text, const Loggervek& log);

  bool operator==(const TnrVideoConfig_c& o) const = default;
};
