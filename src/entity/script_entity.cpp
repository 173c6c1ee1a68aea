/*
 * Implements scripts. A script holds an optional list of items; each item has an owner type plus
 * lists of conditions and works, and each condition or work is a type code with an optional JSON
 * data object. The code tables map each enum value to its wire code and name by position, so an
 * enum value serves as an index into its table, and reading turns unknown codes into row 0.
 * Display names and descriptions come from the type, the owning item's type and fields in data.
 * Reading is partial on errors: a bad list is logged and keeps the elements read before the
 * failure.
 */
#include "entity/script_entity.h"

#include "util_vek/loggervek.h"
#include "util_vek/parsevek.h"

#include <array>

namespace {

const Loggervek& scriptRecordLog() {
  static const Loggervek log("ScriptStore");
  return log;
}

// Strings are shown as their text, without JSON quotes; other values are shown as their JSON dump.
QString scriptValueText(const Json& v) {
  if (v.is_string()) return QString::fromStdString(v.get_ref<const std::string&>());
  return jsonvek::dump(v);
}

QString scriptFormatSeek(qint64 ms) { return Parsevek_c::formatDurationToStr(std::chrono::milliseconds(ms)); }

// Gives nullptr for missing data, a non-object or a missing key, so callers need a single null
// test.
const Json* scriptDataValue(const Json* data, const char* key) {
  if (!data || !data->is_object()) return nullptr;
  auto it = data->find(key);
  return it == data->end() ? nullptr : &*it;
}

// Only an integer seek, in milliseconds, is formatted; a float or a missing value gives nullopt,
// and the caller shows its placeholder.
std::optional<QString> scriptSeekText(const Json* data) {
  const Json* v = scriptDataValue(data, "seek");
  if (!v || !v->is_number_integer()) return std::nullopt;
  return scriptFormatSeek(v->get<qint64>());
}

// A missing or unknown code falls back to the generic label.
QString scriptPlayModeName(const Json* data) {
  const Json* v = scriptDataValue(data, "playLoopModel");
  if (v && v->is_number_integer()) {
    switch (v->get<qint64>()) {
      case 1: return "顺序循环";
      case 2: return "真随机播放";
      case 3: return "单曲循环";
      case 4: return "伪随机播放";
      case 5: return "伪随机刷新";
      default: break;
    }
  }
  return "播放模式";
}

// Reads {"type": code, "data": {...}} of a condition or work; throws on a wrong type.
template <typename Rec, typename ToEnum>
Rec scriptReadTyped(const Json& e, ToEnum toEnum) {
  // A missing or null "type" gives nullopt, which toEnum turns into row 0. data is held by shared
  // pointer, so copies of the record share one JSON object.
  if (!e.is_object()) throw std::runtime_error(std::string("type '") + e.type_name() + "' is not a map");
  Rec r;
  std::optional<qint64> code;
  if (auto t = e.find("type"); t != e.end() && !t->is_null()) {
    if (!t->is_number_integer()) throw std::runtime_error(std::string("type '") + t->type_name() + "' is not an int for key 'type'");
    code = t->get<qint64>();
  }
  r.type = toEnum(code);
  if (auto d = e.find("data"); d != e.end() && !d->is_null()) {
    if (!d->is_object()) throw std::runtime_error(std::string("type '") + d->type_name() + "' is not a map for key 'data'");
    r.data = std::make_shared<Json>(*d);
  }
  return r;
}

// A missing or null key gives an empty list. Any other failure stops at the bad element, logs the
// whole value under prefix and returns the elements read so far.
template <typename Rec, typename ToEnum>
QList<Rec> scriptReadList(const Json& map, const char* key, const QString& prefix, ToEnum toEnum) {
  QList<Rec> out;
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return out;
  try {
    if (!it->is_array()) throw std::runtime_error(std::string("type '") + it->type_name() + "' is not a list");
    for (const auto& e : *it) out.append(scriptReadTyped<Rec>(e, toEnum));
  } catch (const std::exception& e) {
    scriptRecordLog().severe(prefix, {QString::fromUtf8(e.what()), scriptValueText(*it)});
  }
  return out;
}

struct ScriptCodeRow {
  int code;
  const char* name;
};

// toCode, toString and scriptEnumOf use the enum's integer value as the row index, so row i of
// each table belongs to enum value i. The codes are not in ascending order.
constexpr std::array<ScriptCodeRow, 4> kScriptTypeRows{{{1, "Undefined"}, {30, "Song"}, {20, "Playlist"}, {10, "App"}}};
constexpr std::array<ScriptCodeRow, 9> kScriptConditionRows{{{1, "Undefined"}, {100, "StartPlay"}, {101, "EveryPlay"},
                                                             {102, "Pause"}, {103, "Seek"}, {111, "Init"},
                                                             {120, "LockScreen"}, {121, "UnlockScreen"}, {110, "Dispose"}}};
constexpr std::array<ScriptCodeRow, 16> kScriptWorkRows{{{1, "Undefined"}, {100, "Play"}, {101, "Pause"}, {102, "Seek"},
                                                         {110, "NextSong"}, {111, "PrevSong"}, {120, "ThemeLight"},
                                                         {121, "ThemeNight"}, {122, "ThemeShift"}, {130, "SendAppNotify"},
                                                         {131, "SendOverlayLyric"}, {140, "PlayLoopModel"}, {141, "SetVolume"},
                                                         {142, "SetSpeed"}, {150, "ExitApp"}, {151, "HideApp"}}};

// A linear search returns the matching row index cast to E. Condition code 103 finds row 4 of
// kScriptConditionRows, while a missing code or an unknown code such as 999 gives row 0.
template <typename E, std::size_t N>
E scriptEnumOf(const std::array<ScriptCodeRow, N>& rows, std::optional<qint64> code) {
  if (code) {
    for (std::size_t i = 0; i < N; ++i)
      if (rows[i].code == *code) return static_cast<E>(i);
  }
  return static_cast<E>(0);
}

}  // namespace

// ---- enums ----

int ScriptType_c::toCode(ScriptType_e t) { return kScriptTypeRows[static_cast<int>(t)].code; }
ScriptType_e ScriptType_c::toEnum(std::optional<qint64> code) { return scriptEnumOf<ScriptType_e>(kScriptTypeRows, code); }
// Gives the type prefix plus the row name, e.g. "ScriptType_e.Playlist" for row 2.
QString ScriptType_c::toString(ScriptType_e t) {
  return QString("ScriptType_e.") + kScriptTypeRows[static_cast<int>(t)].name;
}

int ScriptConditionType_c::toCode(ScriptConditionType_e t) { return kScriptConditionRows[static_cast<int>(t)].code; }
ScriptConditionType_e ScriptConditionType_c::toEnum(std::optional<qint64> code) {
  return scriptEnumOf<ScriptConditionType_e>(kScriptConditionRows, code);
}
QString ScriptConditionType_c::toString(ScriptConditionType_e t) {
  return QString("ScriptConditionType_e.") + kScriptConditionRows[static_cast<int>(t)].name;
}

// Init and Dispose read differently for song-owned, playlist-owned and other scripts; Seek appends
// the time from data, or a placeholder.
QString ScriptConditionType_c::toName(ScriptConditionType_e t, ScriptType_e owner, const Json* data) {
  switch (t) {
    case ScriptConditionType_e::Undefined: return "";
    case ScriptConditionType_e::StartPlay: return "开始播放";
    case ScriptConditionType_e::EveryPlay: return "每一次播放";
    case ScriptConditionType_e::Pause: return "暂停";
    case ScriptConditionType_e::Seek: return "播放到" + scriptSeekText(data).value_or("...");
    case ScriptConditionType_e::Init:
      if (owner == ScriptType_e::Song) return "播放歌曲";
      if (owner == ScriptType_e::Playlist) return "播放歌单内的歌曲";
      return "初始化自动任务";
    case ScriptConditionType_e::LockScreen: return "关闭屏幕";
    case ScriptConditionType_e::UnlockScreen: return "打开屏幕";
    case ScriptConditionType_e::Dispose:
      if (owner == ScriptType_e::Song) return "切换歌曲";
      if (owner == ScriptType_e::Playlist) return "切换播放歌单";
      return "切换自动任务";
  }
  return "";
}

QString ScriptConditionType_c::toDepict(ScriptConditionType_e t, ScriptType_e owner, const Json* data) {
  switch (t) {
    case ScriptConditionType_e::Undefined: return "";
    case ScriptConditionType_e::StartPlay:
      // Song-owned and Undefined-owned scripts share the first text; any other owner gets the
      // second.
      if (owner == ScriptType_e::Song || owner == ScriptType_e::Undefined) return "当开始播放歌曲时触发，播放期间暂停后又播放不触发";
      return "每次切换歌曲后第一次播放触发，同一歌曲播放期间暂停后又播放不触发";
    case ScriptConditionType_e::EveryPlay: return "每一次播放时都会触发，播放期间暂停后又播放会触发";
    case ScriptConditionType_e::Pause: return "暂停时触发";
    case ScriptConditionType_e::Seek: return "播放到" + scriptSeekText(data).value_or("指定时间") + "时触发";
    case ScriptConditionType_e::Init: return "即当前自动任务被使用时触发";
    case ScriptConditionType_e::LockScreen:
    case ScriptConditionType_e::UnlockScreen: return "仅支持安卓设备";
    case ScriptConditionType_e::Dispose: return "即当前自动任务被移除时触发";
  }
  return "";
}

// Only song and playlist owners get choices; App and Undefined owners get an empty list.
// LockScreen and UnlockScreen are never offered.
QList<ScriptConditionType_e> ScriptConditionType_c::getEnableTypeList(ScriptType_e owner) {
  if (owner != ScriptType_e::Song && owner != ScriptType_e::Playlist) return {};
  return {ScriptConditionType_e::StartPlay, ScriptConditionType_e::EveryPlay, ScriptConditionType_e::Pause,
          ScriptConditionType_e::Seek, ScriptConditionType_e::Init, ScriptConditionType_e::Dispose};
}

int ScriptWorkType_c::toCode(ScriptWorkType_e t) { return kScriptWorkRows[static_cast<int>(t)].code; }
ScriptWorkType_e ScriptWorkType_c::toEnum(std::optional<qint64> code) {
  return scriptEnumOf<ScriptWorkType_e>(kScriptWorkRows, code);
}
QString ScriptWorkType_c::toString(ScriptWorkType_e t) {
  return QString("ScriptWorkType_e.") + kScriptWorkRows[static_cast<int>(t)].name;
}

QString ScriptWorkType_c::toName(ScriptWorkType_e t, const Json* data) {
  switch (t) {
    case ScriptWorkType_e::Undefined: return "";
    case ScriptWorkType_e::Play: return "播放";
    case ScriptWorkType_e::Pause: return "暂停";
    case ScriptWorkType_e::Seek: return "跳转到" + scriptSeekText(data).value_or("...") + "播放";
    case ScriptWorkType_e::NextSong: return "播放下一曲";
    case ScriptWorkType_e::PrevSong: return "播放上一曲";
    case ScriptWorkType_e::ThemeLight: return "切换白昼主题";
    case ScriptWorkType_e::ThemeNight: return "切换夜间主题";
    case ScriptWorkType_e::ThemeShift: return "反转切换主题";
    case ScriptWorkType_e::SendAppNotify:
    case ScriptWorkType_e::SendOverlayLyric: {
      const bool app = t == ScriptWorkType_e::SendAppNotify;
      const Json* v = scriptDataValue(data, app ? "sendAppNotify" : "sendOverlayLyric");
      QString s = app ? "发送通知 " : "发送悬浮歌词 ";
      if (v && v->is_string()) s += QString::fromStdString(v->get_ref<const std::string&>());
      return s;
    }
    case ScriptWorkType_e::PlayLoopModel: return "切换 " + scriptPlayModeName(data);
    case ScriptWorkType_e::SetVolume: {
      const Json* v = scriptDataValue(data, "setVolume");
      QString s = "调整音量 ";
      if (v && v->is_number_integer()) s += QString::number(v->get<qint64>()) + "%";
      return s;
    }
    case ScriptWorkType_e::SetSpeed: {
      const Json* v = scriptDataValue(data, "setSpeed");
      QString s = "调整播放速度 ";
      // Only a float is shown, formatted by the JSON dump (1.5 gives "1.5"); an integer such as 2
      // leaves just the label.
      if (v && v->is_number_float()) s += QString::fromStdString(Json(v->get<double>()).dump());
      return s;
    }
    case ScriptWorkType_e::ExitApp: return "退出『Velodia』";
    case ScriptWorkType_e::HideApp: return "后台运行";
  }
  return "";
}

QString ScriptWorkType_c::toDepict(ScriptWorkType_e t, const Json* data) {
  switch (t) {
    case ScriptWorkType_e::Seek: return "跳转到" + scriptSeekText(data).value_or("指定时间") + "位置播放";
    case ScriptWorkType_e::ThemeShift: return "当前为白昼主题则切换夜间主题，当前为夜间主题则切换白昼主题";
    case ScriptWorkType_e::SendAppNotify:
    case ScriptWorkType_e::SendOverlayLyric:
    case ScriptWorkType_e::PlayLoopModel:
    case ScriptWorkType_e::SetVolume:
    // These five use their name text as their description.
    case ScriptWorkType_e::SetSpeed: return toName(t, data);
    case ScriptWorkType_e::ExitApp: return "退出前会根据『主页-侧滑-退出应用-清理缓存』决定是否自动清理缓存";
    default: return "";
  }
}

QList<ScriptWorkType_e> ScriptWorkType_c::getEnableTypeList(ScriptType_e owner) {
  if (owner != ScriptType_e::Song && owner != ScriptType_e::Playlist) return {};
  QList<ScriptWorkType_e> out;
  // The loop relies on Play through HideApp being contiguous enum values (rows 1 to 15), so it
  // offers every work type except Undefined.
  for (int i = static_cast<int>(ScriptWorkType_e::Play); i <= static_cast<int>(ScriptWorkType_e::HideApp); ++i)
    out.append(static_cast<ScriptWorkType_e>(i));
  return out;
}

// ---- records ----

Json ScriptCondition_c::toJson() const {
  Json j = Json::object();
  j["type"] = ScriptConditionType_c::toCode(type);
  // A null data pointer is written as an empty object, so a record written and read back gets its
  // own data object where it had none.
  j["data"] = data ? *data : Json::object();
  return j;
}

QList<ScriptCondition_c> ScriptCondition_c::copyList(const QList<ScriptCondition_c>& list) {
  QList<ScriptCondition_c> out;
  // The copies share each data object with the originals by pointer; only the list itself is new.
  for (const auto& c : list) out.append(ScriptCondition_c{c.type, c.data});
  return out;
}

Json ScriptWork_c::toJson() const {
  Json j = Json::object();
  j["type"] = ScriptWorkType_c::toCode(type);
  j["data"] = data ? *data : Json::object();
  return j;
}

QList<ScriptWork_c> ScriptWork_c::copyList(const QList<ScriptWork_c>& list) {
  QList<ScriptWork_c> out;
  for (const auto& w : list) out.append(ScriptWork_c{w.type, w.data});
  return out;
}

ScriptItem_c ScriptItem_c::fromJson(const Json& map) {
  if (!map.is_object()) throw std::runtime_error(std::string("type '") + map.type_name() + "' is not a map");
  ScriptItem_c it;
  // The type is read strictly, as in scriptReadTyped: a non-integer type throws out of fromJson,
  // which stops the caller's list loop at this item.
  std::optional<qint64> code;
  if (auto t = map.find("type"); t != map.end() && !t->is_null()) {
    if (!t->is_number_integer()) throw std::runtime_error(std::string("type '") + t->type_name() + "' is not an int for key 'type'");
    code = t->get<qint64>();
  }
  it.type = ScriptType_c::toEnum(code);
  it.conditionlist = scriptReadList<ScriptCondition_c>(map, "conditionlist", "json['conditionlist'] 解析错误",
                                                         ScriptConditionType_c::toEnum);
  it.worklist = scriptReadList<ScriptWork_c>(map, "worklist", "json['worklist'] 解析错误", ScriptWorkType_c::toEnum);
  return it;
}

Json ScriptItem_c::toJson() const {
  Json j = Json::object();
  j["type"] = ScriptType_c::toCode(type);
  Json c = Json::array();
  for (const auto& x : conditionlist) c.push_back(x.toJson());
  j["conditionlist"] = std::move(c);
  Json w = Json::array();
  for (const auto& x : worklist) w.push_back(x.toJson());
  j["worklist"] = std::move(w);
  return j;
}

QList<ScriptItem_c> ScriptItem_c::copyList(const QList<ScriptItem_c>& list) {
  QList<ScriptItem_c> out;
  for (const auto& r : list) {
    ScriptItem_c c;
    c.type = r.type;
    c.conditionlist = ScriptCondition_c::copyList(r.conditionlist);
    c.worklist = ScriptWork_c::copyList(r.worklist);
    out.append(std::move(c));
  }
  return out;
}

QString ScriptItem_c::getConditionListName() const {
  QStringList names;
  for (const auto& c : conditionlist) names << ScriptConditionType_c::toName(c.type, type, c.data.get());
  return names.join(", ");
}

QString ScriptItem_c::getWorkListName() const {
  QStringList names;
  for (const auto& w : worklist) names << ScriptWorkType_c::toName(w.type, w.data.get());
  return names.join(", ");
}

// One instance serves the whole process, and callers test for it by pointer, as the playlist copy
// and compare code does.
const ScriptEntityRef& ScriptEntity_c::emptyScript() {
  static const ScriptEntityRef empty = std::make_shared<ScriptEntity_c>();
  return empty;
}

// A missing or null "list" leaves list unset, which toJson writes back as null, while an empty
// array gives a present but empty list. A non-map throws to the caller.
ScriptEntityRef ScriptEntity_c::fromJson(const Json& map) {
  auto s = std::make_shared<ScriptEntity_c>();
  if (!map.is_object()) throw std::runtime_error(std::string("type '") + map.type_name() + "' is not a map");
  auto it = map.find("list");
  if (it == map.end() || it->is_null()) return s;
  s->list = QList<ScriptItem_c>();
  try {
    if (!it->is_array()) throw std::runtime_error(std::string("type '") + it->type_name() + "' is not a list");
    for (const auto& e : *it) s->list->append(ScriptItem_c::fromJson(e));
  } catch (const std::exception& e) {
    scriptRecordLog().severe("json['list'] 解析错误", {QString::fromUtf8(e.what()), scriptValueText(*it)});
  }
  return s;
}

// Any failure, in parsing or from a non-map top level, returns the shared empty script rather than
// a new object.
ScriptEntityRef ScriptEntity_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(jsonvek::parse(text));
  } catch (const std::exception& e) {
    scriptRecordLog().severe("json 解析错误", {QString::fromUtf8(e.what()), text});
    return emptyScript();
  }
}

Json ScriptEntity_c::toJson() const {
  Json l = Json::array();
  if (list)
    for (const auto& r : *list) l.push_back(r.toJson());
  Json j = Json::object();
  j["list"] = list ? std::move(l) : Json(nullptr);
  return j;
}

// newList replaces the items as given. Otherwise the items go through copyList, which still shares
// each condition's and work's data object; an unset list stays unset.
ScriptEntityRef ScriptEntity_c::copyWith(std::optional<QList<ScriptItem_c>> newList) const {
  if (newList) return std::make_shared<ScriptEntity_c>(std::move(newList));
  if (list) return std::make_shared<ScriptEntity_c>(ScriptItem_c::copyList(*list));
  return std::make_shared<ScriptEntity_c>();
}
