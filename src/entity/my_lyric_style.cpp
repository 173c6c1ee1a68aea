/*
 * Implements the lyric style records: each keeps a fixed map of defaults and a current data map
 * that starts as a copy of it, and the subclasses only supply their default maps. fromJson checks
 * a whole incoming object against the default keys before replacing the data, and fromJsonStr adds
 * parsing and falls back to the defaults on any failure. set changes only keys that already exist,
 * so the key set never grows beyond the defaults.
 */
#include "entity/my_lyric_style.h"

#include "util_vek/loggervek.h"

// data_ can be initialised from defaults_ only because the header declares defaults_ before data_,
// so defaults_ is already filled when data_ is built.
MyLyricStyleRecord_c::MyLyricStyleRecord_c(Json defaults) : defaults_(std::move(defaults)), data_(defaults_) {}

namespace {
// A null on either side passes, so a null default accepts any value and a null value is accepted
// for any key; integers and floats count as one kind, so 90 passes for a default of 90.0, while
// "90" does not.
bool lyricStyleSameKind(const Json& def, const Json& v) {
  if (def.is_null() || v.is_null()) return true;  // colours: null or a value
  if (def.is_number() && v.is_number()) return true;
  return def.type() == v.type();
}
}  // namespace

void MyLyricStyleRecord_c::fromJson(const Json& j) {
  if (!j.is_object()) throw std::runtime_error("style is not an object");
  // The loop walks the defaults rather than j, so unknown keys in j are ignored and the result
  // keeps exactly the default keys in their order. The work goes into a copy, so a throw leaves
  // data_ untouched.
  Json next = defaults_;
  for (auto it = next.begin(); it != next.end(); ++it) {
    auto f = j.find(it.key());
    if (f == j.end()) continue;
    if (!lyricStyleSameKind(it.value(), *f)) throw std::runtime_error(it.key() + " has a wrong kind of value");
    *it = *f;
  }
  data_ = next;
}

void MyLyricStyleRecord_c::fromJsonStr(const QString& text) {
  try {
    fromJson(jsonvek::parse(text));
  } catch (const std::exception& e) {
    // A direct fromJson call that throws leaves data_ as it was; here any failure, from bad text
    // or a wrong kind, resets data_ to the defaults.
    data_ = defaults_;
    Loggervek("ThemeStore").severe("json 解析错误", {QString::fromUtf8(e.what()), text});
  }
}

void MyLyricStyleRecord_c::set(const char* key, Json v) {
  // An unknown key is dropped without notice, and no kind check is made here.
  if (data_.contains(key)) data_[key] = std::move(v);
}

// Text shadow codes: None 0, BlackShadow 1. Text alignment: start / end as names.
MyLyricScrollStyle_c::MyLyricScrollStyle_c()
    : MyLyricStyleRecord_c(Json{{"fontSize", 90.0},        {"selectFontSize", 90.0}, {"fontColor", nullptr},
                                {"selectFontColor", nullptr}, {"itemLinePadding", 50.0}, {"enableMuiltLine", true},
                                {"isBlod", true},           {"isBlodSelect", true},   {"textShadow", 0},
                                {"textAlign", "start"},     {"showTrLyric", true}}) {}

MyLyricBarrageStyle_c::MyLyricBarrageStyle_c()
    : MyLyricStyleRecord_c(Json{{"fontSize", 50.0},         {"fontColor", nullptr},  {"selectFontColor", nullptr},
                                {"vBarrageHight", 0.2},     {"vBarrageDy", 0.2},     {"hBarrageHight", 0.2},
                                {"hBarrageDy", 0.25},       {"isBlod", true},        {"showTranslate", true},
                                {"textShadowStyle", 1},     {"offsetTime", 1.0}}) {}

MyLyricStatuBarStyle_c::MyLyricStatuBarStyle_c()
    : MyLyricStyleRecord_c(Json{{"fontSize", 36.0},      {"fontColor", nullptr},  {"hBarrageDyPx", 10.0},
                                {"vBarrageDyPx", 10.0},  {"hBarrageDx", 0.4},     {"vBarrageDx", 0.4},
                                {"widthPercent", 0.5},   {"showTranslate", true}, {"hideWhenPause", false},
                                {"isBlod", false},       {"textShadowStyle", 1},  {"type", "OverlayStyle"}}) {}

MyLyricDesktopStyle_c::MyLyricDesktopStyle_c()
    : MyLyricStyleRecord_c(Json{{"fontSize", 50.0},          {"fontColor", nullptr},
                                {"selectFontColor", nullptr}, {"vBarrageDy", 0.2},
                                {"hBarrageDy", 0.3},          {"vBarrageDx", 0.0},
                                {"hBarrageDx", 0.0},          {"vWidth", 1.0},
                                {"hWidth", 1.0},              {"vHeight", 0.2},
                                {"hHeight", 0.3},             {"isLocked", true},
                                {"enableMuiltLine", true},    {"isBlod", true},
                                {"showTranslate", true},      {"showAppendInfo", false},
                                {"itemLinePadding", 25.0},    {"hideWhenPause", false},
                                {"hideWhenInMusicWarp", false}, {"textAlign", "start"},
                                {"appendInfoTextAlign", "end"}, {"direction", 1},
                                {"textShadowStyle", 1}}) {}
