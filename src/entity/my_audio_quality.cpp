/*
 * Maps audio qualities to codes and names through a row table indexed by enum value, and grades a
 * measured bitrate.
 */
#include "entity/my_audio_quality.h"

namespace {
struct AudioQualityRow {
  int code;
  const char* name;
  const char* viewName;
};
const AudioQualityRow kAudioQualityRows[] = {
    {0, "undefined", "『未知』"}, {1, "lower", "尽量低"}, {10, "standard", "标准"}, {20, "hq", "HQ"},
    {30, "sq", "SQ"},            {40, "hires", "HiRes"},  {100, "upper", "尽量高"},
};
}  // namespace

int MyAudioQuality_c::toCode(MyAudioQuality_e q) { return kAudioQualityRows[static_cast<int>(q)].code; }

std::optional<MyAudioQuality_e> MyAudioQuality_c::toEnum(qint64 code) {
  // 7 is the row count; an unknown code gives none.
  for (int i = 0; i < 7; ++i)
    if (kAudioQualityRows[i].code == code) return static_cast<MyAudioQuality_e>(i);
  return std::nullopt;
}

QString MyAudioQuality_c::toName(MyAudioQuality_e q) { return kAudioQualityRows[static_cast<int>(q)].name; }
QString MyAudioQuality_c::toViewName(MyAudioQuality_e q) { return kAudioQualityRows[static_cast<int>(q)].viewName; }

// Thresholds are in units of 1024 bits per second: 1411200 bits/s gives about 1378, so SQ, not
// Hifi; Hifi needs at least 1444864. Lower and Upper are never returned.
MyAudioQuality_e MyAudioQuality_c::getQuality_byBitrate(double bitsPerSecond) {
  const double k = bitsPerSecond / 1024;
  if (k >= 1411) return MyAudioQuality_e::Hifi;
  if (k > 320) return MyAudioQuality_e::SQ;
  if (k > 128) return MyAudioQuality_e::HQ;
  return MyAudioQuality_e::Standard;
}

MyAudioQuality_e MyAudioQuality_c::getQuality_bySizeDur(qint64 bits, qint64 milliseconds) {
  if (bits < 1 || milliseconds < 1) return MyAudioQuality_e::Undefined;
  // For example 32000000 bits over 200000 ms is 160000 bits/s, about 156 units, so HQ.
  return getQuality_byBitrate(static_cast<double>(bits) / (static_cast<double>(milliseconds) / 1000.0));
}
