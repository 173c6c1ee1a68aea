/*
 * Builds the account's user record from JSON and writes it back. userMergePlain applies each known
 * key onto a record. fromJson runs it on a fresh record and falls back to the default record on
 * any error. cFromJson merges into an existing record instead and keeps whatever was merged before
 * the failing key. Tokens are written as dumped JSON text and are accepted back as text or as a
 * map. Failures log only the error, the map's size or the text's length, never the password or the
 * tokens.
 */
#include "entity/user_data_entity.h"

#include "entity/entity_json.h"
#include "util_vek/loggervek.h"

namespace {

// A single logger, built on first use and shared by every function here.
const Loggervek& userDataLog() {
  static const Loggervek log("UserStore");
  return log;
}

// A token key: a non-empty text is the token's JSON text, a map the token
// itself; anything else gives no token.
template <class Token>
std::optional<Token> userReadToken(const Json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  // A text such as "{\"a\":1}" goes to fromJsonStr, while an empty text falls through and gives no
  // token.
  if (it->is_string() && !it->get_ref<const std::string&>().empty())
    return Token::fromJsonStr(QString::fromStdString(it->get<std::string>()));
  if (it->is_object()) {
    try {
      return Token::fromJson(*it);
    } catch (const std::exception& e) {
      // Only the key name is logged beside the error, never the token, and the result is no token.
      userDataLog().severe("json 解析错误", {QString::fromUtf8(e.what()), QString(key)});
    }
  }
  return std::nullopt;
}

// Applies the plain keys in table order; throws at the first key of the wrong kind.
void userMergePlain(const Json& map, UserDataEntity_c& r) {
  using namespace entityjson;
  if (auto v = optInt(map, "uid")) r.uid = *v;
  if (auto v = optStr(map, "name")) r.name = *v;
  // An empty password is skipped. Because toJson writes passwd as "", merging a stored copy back
  // keeps the password typed at this run's sign-in.
  if (auto v = optStr(map, "passwd"); v && !v->isEmpty()) r.passwd = *v;
  if (auto v = optInt(map, "state")) r.state = *v;
  if (auto v = optInt(map, "usid")) r.usid = *v;
  if (auto v = optStr(map, "phone")) r.phone = *v;
  if (auto v = optStr(map, "email")) r.email = *v;
  if (auto v = optInt(map, "created_time")) r.created_time = *v;
  if (auto v = optStr(map, "icon")) r.icon = MySrcImage_c::fromString(*v);
  if (auto v = optStr(map, "motto")) r.motto = *v;
  if (auto v = optInt(map, "sex")) r.sex = *v;
  if (auto v = optInt(map, "birthday")) r.birthday = *v;
  if (auto v = optInt(map, "level")) r.level = *v;
  if (auto v = optInt(map, "experience")) r.experience = *v;
  if (auto v = optBool(map, "has_tag_qq")) r.has_tag_qq = *v;
  if (auto v = optBool(map, "has_tag_wx")) r.has_tag_wx = *v;
  if (auto v = optInt(map, "listen_len")) r.listen_len = *v;
  if (auto v = optInt(map, "createPlayList_num")) r.createPlayList_num = *v;
  if (auto v = optInt(map, "starPlayList_num")) r.starPlayList_num = *v;
  if (auto v = optInt(map, "createSongNum")) r.createSongNum = *v;
  if (auto v = optInt(map, "createLyricNum")) r.createLyricNum = *v;
  // The token fields are always assigned, so a map without a token key clears that token in the
  // record.
  r.biliToken = userReadToken<BiliToken_c>(map, "token_bili");
  r.alidriveToken = userReadToken<AliDriveToken_c>(map, "token_alidrive");
  r.baiduPanToken = userReadToken<BaiduPanToken_c>(map, "token_baidupan");
}

}  // namespace

UserDataEntity_c UserDataEntity_c::fromJson(const Json& map) {
  UserDataEntity_c r;
  try {
    if (!map.is_object()) throw entityjson::TypeError(std::string("type '") + map.type_name() + "' is not a map");
    userMergePlain(map, r);
    return r;
  } catch (const std::exception& e) {
    // The map carries tokens: only its size is logged.
    userDataLog().severe("json 解析错误", {QString::fromUtf8(e.what()), QString::number(map.is_object() ? map.size() : 0)});
    return UserDataEntity_c();
  }
}

bool UserDataEntity_c::cFromJson(const Json& map, UserDataEntity_c& record) {
  try {
    if (!map.is_object()) throw entityjson::TypeError(std::string("type '") + map.type_name() + "' is not a map");
    userMergePlain(map, record);
    return true;
  } catch (const std::exception& e) {
    userDataLog().severe("json 解析错误", {QString::fromUtf8(e.what())});
    return false;
  }
}

bool UserDataEntity_c::cFromJsonStr(const QString& text, UserDataEntity_c& record) {
  Json map;
  try {
    map = entityjson::parseObject(text);
  } catch (const std::exception& e) {
    userDataLog().severe("json 解析错误", {QString::fromUtf8(e.what()), QString::number(text.size())});
    return false;
  }
  return cFromJson(map, record);
}

Json UserDataEntity_c::toJson() const {
  Json j = Json::object();
  j["uid"] = uid;
  j["name"] = name.toStdString();
  // Written empty; since an empty passwd is skipped when merged back, it never overwrites a held
  // password.
  j["passwd"] = "";
  j["state"] = state;
  j["usid"] = usid;
  j["phone"] = phone.toStdString();
  j["email"] = email.toStdString();
  j["created_time"] = created_time;
  j["icon"] = icon.toString().toStdString();
  j["motto"] = motto.toStdString();
  j["sex"] = sex;
  j["birthday"] = birthday;
  j["level"] = level;
  j["experience"] = experience;
  j["has_tag_qq"] = has_tag_qq;
  j["has_tag_wx"] = has_tag_wx;
  j["listen_len"] = listen_len;
  j["createPlayList_num"] = createPlayList_num;
  j["starPlayList_num"] = starPlayList_num;
  j["createSongNum"] = createSongNum;
  j["createLyricNum"] = createLyricNum;
  // Each token is stored as its JSON text, the string form that userReadToken passes back to
  // fromJsonStr.
  if (biliToken) j["token_bili"] = biliToken->toJson().dump();
  if (alidriveToken) j["token_alidrive"] = alidriveToken->toJson().dump();
  if (baiduPanToken) j["token_baidupan"] = baiduPanToken->toJson().dump();
  return j;
}
