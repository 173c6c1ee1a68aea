#pragma once
// The account's user record as the account server sends it and as it is kept
// in memory and in the local copy (settings key 1000001).

#include "entity/drive_tokens.h"
#include "util/my_src.h"
#include "util_vek/json.h"

#include <QString>

#include <optional>

class UserDataEntity_c {
public:
  qint64 uid = -1;
  QString name;
  QString passwd;  // in memory only: typed at this run's sign-in; never written
  qint64 state = -1;
  qint64 usid = -1;
  QString phone;
  QString email;
  qint64 created_time = -1;
  MySrcImage_c icon;
  QString motto;
  qint64 sex = -1;
  qint64 birthday = -1;
  qint64 level = 0;
  qint64 experience = 0;
  bool has_tag_qq = false;
  bool has_tag_wx = false;
  qint64 listen_len = 0;
  qint64 createPlayList_num = 0;
  qint64 starPlayList_num = 0;
  qint64 createSongNum = 0;
  qint64 createLyricNum = 0;
  std::optional<BiliToken_c> biliToken;
  std::optional<AliDriveToken_c> alidriveToken;
  std::optional<BaiduPanToken_c> baiduPanToken;

  UserDataEntity_c() = default;
  explicit UserDataEntity_c(qint64 uid, const QString& iconStr = QString()) : uid(uid), icon(MySrcImage_c::fromString(iconStr)) {}

  // Never throws: a value of the wrong kind is logged and gives the default record.
  static UserDataEntity_c fromJson(const Json& map);
  // Merges a map into `record`, key by key; a key of the wrong kind stops the
  // merge there (logged, false) with the keys before it already merged.
  static bool cFromJson(const Json& map, UserDataEntity_c& record);
  static bool cFromJsonStr(const QString& text, UserDataEntity_c& record);
  Json toJson() const;
  QString toJsonStr() const { return jsonvek::dump(toJson()); }
};
