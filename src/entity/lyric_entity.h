#pragma once
// A lyric: identity and owner on the account server, rights and origin codes,
// counters, where its text lies, and the parsed text with its digest.

#include "entity/lyric_src_info.h"
#include "lyric_vek/lyric_src_entity.h"
#include "util_vek/json.h"

#include <QString>

#include <memory>
#include <optional>

class LyricEntity_c;
using LyricRef = std::shared_ptr<LyricEntity_c>;

class LyricEntity_c {
public:
  qint64 lrcid = -1;
  qint64 uid = -1;
  qint64 copyright = -1;  // 10 written by the user, 20 taken from a song's lyric file
  qint64 state = -1;
  qint64 access = -1;  // 200 on every lyric this program creates
  qint64 type = -1;    // 101 local file, 110 drive file, 200 picked from the server
  qint64 from_action = -1;
  QString name;
  QString artist;
  QString depict;
  qint64 love = 0;
  qint64 used = 0;
  bool infoAvailable = false;
  LyricSrcInfo_c src_info;
  LyricSrcEntity_c src;
  std::optional<QString> src_hash;
  std::optional<QString> src_crude;  // the raw LRC text as read
  bool srcAvailable = false;
  bool islove = false;
  bool isused = false;
  std::optional<qint64> created_time;
  std::optional<qint64> lasted_time;

  // Throws on a header value of the wrong type; a broken "src" is logged and left empty.
  static LyricRef fromJson(const Json& map);
  // Never fails: logged, a lyric of defaults.
  static LyricRef fromJsonStr(const QString& text);
  Json toJson_noSrc() const;
  QString toJsonStr_noSrc() const { return jsonvek::dump(toJson_noSrc()); }

  // The lyric text stored on its own; an empty lyric when it does not read (logged).
  static LyricSrcEntity_c src_fromJsonStr(const QString& text);
  // Lower-case hex MD5 of the UTF-8 of the lyric text's compact JSON.
  static QString getLrcHash(const LyricSrcEntity_c& lyric);

  // A working copy for editing: access becomes 200; info and lines are copied.
  LyricRef copyWith() const;
};
