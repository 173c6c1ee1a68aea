/*
 * Converts the audio store's enums to and from the integer codes kept in the settings table, gives
 * their Chinese display names, and turns the video fitting record into JSON and back. Each toEnum
 * returns none for a code outside its range, so a damaged row reads as unset instead of as a wrong
 * value.
 */
#include "store/audio_store_codes.h"

#include "util_vek/loggervek.h"

// Codes start at 1: Never is 1, Awaly is 2 and WhenFullScreen is 3, which is also returned if the
// value is outside the enum.
int MyAutoFullScreen_c::toCode(MyAutoFullScreen_e v) {
  switch (v) {
    case MyAutoFullScreen_e::Never: return 1;
    case MyAutoFullScreen_e::Awaly: return 2;
    case MyAutoFullScreen_e::WhenFullScreen: return 3;
  }
  return 3;
}

std::optional<MyAutoFullScreen_e> MyAutoFullScreen_c::toEnum(qint64 code) {
  switch (code) {
    case 1: return MyAutoFullScreen_e::Never;
    case 2: return MyAutoFullScreen_e::Awaly;
    case 3: return MyAutoFullScreen_e::WhenFullScreen;
    default: return std::nullopt;
  }
}

QString MyAutoFullScreen_c::toName(MyAutoFullScreen_e v) {
  switch (v) {
    case MyAutoFullScreen_e::Never: return QStringLiteral("从不");
    case MyAutoFullScreen_e::Awaly: return QStringLiteral("总是");
    case MyAutoFullScreen_e::WhenFullScreen: return QStringLiteral("全屏时");
  }
  return {};
}

// The code is the enum position plus one, so Music is 1 and Tip is 4; toEnum checks the range 1 to
// 4 and then subtracts one, so 0 or 5 gives none.
int MyAudioGainSendType_c::toCode(MyAudioGainSendType_e v) { return int(v) + 1; }

std::optional<MyAudioGainSendType_e> MyAudioGainSendType_c::toEnum(qint64 code) {
  if (code < 1 || code > 4) return std::nullopt;
  return MyAudioGainSendType_e(int(code) - 1);
}

// Here the code is the enum position itself: contain is 0, fill is 2 and none is 6. The order of
// toName's cases is not the code order.
int MyBoxFit_c::toCode(MyBoxFit_e v) { return int(v); }

std::optional<MyBoxFit_e> MyBoxFit_c::toEnum(qint64 code) {
  if (code < 0 || code > 6) return std::nullopt;
  return MyBoxFit_e(int(code));
}

QString MyBoxFit_c::toName(MyBoxFit_e v) {
  switch (v) {
    case MyBoxFit_e::fill: return QStringLiteral("拉伸");
    case MyBoxFit_e::contain: return QStringLiteral("自适应");
    case MyBoxFit_e::cover: return QStringLiteral("充满");
    case MyBoxFit_e::fitWidth: return QStringLiteral("填充宽度");
    case MyBoxFit_e::fitHeight: return QStringLiteral("填充高度");
    case MyBoxFit_e::none: return QStringLiteral("无");
    case MyBoxFit_e::scaleDown: return QStringLiteral("缩放");
  }
  return {};
}

// If fit is unset, the object stays empty, and fromJson reads that back as unset.
Json TnrVideoConfig_c::toJson() const {
  Json j = Json::object();
  if (fit) j["fit"] = MyBoxFit_c::toCode(*fit);
  return j;
}

QString TnrVideoConfig_c::toJsonStr() const { return jsonvek::dump(toJson()); }

TnrVideoConfig_c TnrVideoConfig_c::fromJson(const Json& j) {
  TnrVideoConfig_c c;
  if (!j.is_object()) return c;
  auto it = j.find("fit");
  // A value such as 1.5 or the text "1" fails the integer check and leaves fit unset.
  if (it != j.end() && it->is_number_integer()) c.fit = MyBoxFit_c::toEnum(it->get<qint64>());
  return c;
}

TnrVideoConfig_c TnrVideoConfig_c::fromJsonStr(const QString& text, const Loggervek& log) {
  try {
    return fromJson(jsonvek::parse(text));
  } catch (const std::exception& e) {
    log.severe("Json 解析失败", {QString::fromUtf8(e.what()), text});
  }
  return {};
}
