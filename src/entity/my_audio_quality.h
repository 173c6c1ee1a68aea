#pragma once
// Audio quality of a source, persisted as its code.

#include <QString>

#include <optional>

enum class MyAudioQuality_e { Undefined, Lower, Standard, HQ, SQ, Hifi, Upper };

struct MyAudioQuality_c {
  static int toCode(MyAudioQuality_e q);
  static std::optional<MyAudioQuality_e> toEnum(qint64 code);
  static QString toName(MyAudioQuality_e q);      // "undefined", "hires", …
  static QString toViewName(MyAudioQuality_e q);  // "『未知』", "HiRes", …
  static int compareTo(MyAudioQuality_e a, MyAudioQuality_e b) { return toCode(a) - toCode(b); }
  // Measured quality of a rate in bits per second.
  static MyAudioQuality_e getQuality_byBitrate(double bitsPerSecond);
  // Undefined when either argument is below 1.
  static MyAudioQuality_e getQuality_bySizeDur(qint64 bits, qint64 milliseconds);
};
