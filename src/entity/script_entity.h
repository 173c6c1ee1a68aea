#pragma once
// Automation scripts attached to a song or a playlist: a list of rules, each a
// list of conditions and a list of works. Stored inside the owner's JSON under
// "script". The runtime that binds them lives with the script manager.

#include "util_vek/json.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

enum class ScriptType_e { Undefined, Song, Playlist, App };

enum class ScriptConditionType_e { Undefined, StartPlay, EveryPlay, Pause, Seek, Init, LockScreen, UnlockScreen, Dispose };

enum class ScriptWorkType_e {
  Undefined, Play, Pause, Seek, NextSong, PrevSong, ThemeLight, ThemeNight, ThemeShift,
  SendAppNotify, SendOverlayLyric, PlayLoopModel, SetVolume, SetSpeed, ExitApp, HideApp
};

struct ScriptType_c {
  static int toCode(ScriptType_e t);
  // Unknown or missing codes read as Undefined.
  static ScriptType_e toEnum(std::optional<qint64> code);
  static QString toString(ScriptType_e t);  // "ScriptType_e.Song"
};

struct ScriptConditionType_c {
  static int toCode(ScriptConditionType_e t);
  static ScriptConditionType_e toEnum(std::optional<qint64> code);
  static QString toString(ScriptConditionType_e t);
  static QString toName(ScriptConditionType_e t, ScriptType_e owner, const Json* data = nullptr);
  static QString toDepict(ScriptConditionType_e t, ScriptType_e owner, const Json* data = nullptr);
  static QList<ScriptConditionType_e> getEnableTypeList(ScriptType_e owner);
};

struct ScriptWorkType_c {
  static int toCode(ScriptWorkType_e t);
  static ScriptWorkType_e toEnum(std::optional<qint64> code);
  static QString toString(ScriptWorkType_e t);
  static QString toName(ScriptWorkType_e t, const Json* data = nullptr);
  static QString toDepict(ScriptWorkType_e t, const Json* data = nullptr);
  static QList<ScriptWorkType_e> getEnableTypeList(ScriptType_e owner);
};

// A condition's or work's "data" map; shared between a record and its copies.
using ScriptDataRef = std::shared_ptr<Json>;

struct ScriptCondition_c {
  ScriptConditionType_e type = ScriptConditionType_e::Undefined;
  ScriptDataRef data = std::make_shared<Json>(Json::object());

  Json toJson() const;
  static QList<ScriptCondition_c> copyList(const QList<ScriptCondition_c>& list);
};

struct ScriptWork_c {
  ScriptWorkType_e type = ScriptWorkType_e::Undefined;
  ScriptDataRef data = std::make_shared<Json>(Json::object());

  Json toJson() const;
  static QList<ScriptWork_c> copyList(const QList<ScriptWork_c>& list);
};

struct ScriptItem_c {
  ScriptType_e type = ScriptType_e::Undefined;
  QList<ScriptCondition_c> conditionlist;
  QList<ScriptWork_c> worklist;

  // Throws only on a "type" that is not an integer; list failures are logged
  // and keep the entries read before them.
  static ScriptItem_c fromJson(const Json& map);
  Json toJson() const;
  static QList<ScriptItem_c> copyList(const QList<ScriptItem_c>& list);
  QString getConditionListName() const;
  QString getWorkListName() const;
};

class ScriptEntity_c;
using ScriptEntityRef = std::shared_ptr<ScriptEntity_c>;

class ScriptEntity_c {
public:
  ScriptEntity_c() = default;
  explicit ScriptEntity_c(std::optional<QList<ScriptItem_c>> l) : list(std::move(l)) {}

  // Absent: the empty script (distinct from a script with an empty list).
  std::optional<QList<ScriptItem_c>> list;

  // The one shared empty script that records without a script point at.
  static const ScriptEntityRef& emptyScript();

  static ScriptEntityRef fromJson(const Json& map);
  // Never fails: bad text is logged and gives the empty script.
  static ScriptEntityRef fromJsonStr(const QString& text);
  Json toJson() const;
  Json toJsonOrNull() const { return list ? toJson() : Json(nullptr); }
  // Given a list, the copy takes it; otherwise the rules are copied.
  ScriptEntityRef copyWith(std::optional<QList<ScriptItem_c>> newList = std::nullopt) const;
};
