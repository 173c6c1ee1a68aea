#pragma once
// Small process-wide helpers: the full-screen switch, the device information
// that the account-server client and the LAN service send, and the test of
// whether a text holds anything worth using as a name.

#include "util_vek/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class TnrGlobalUtil_c {
public:
  // The full-screen state the program last asked for (false at start).
  static bool isFullScreen();
  // Records the flag, switches the window when it differs and waits, then
  // requests a throttled application rebuild.
  static QCoro::Task<void> setFullScreen(bool flag);

  // Set once by initDeviceInfo.
  static std::optional<QString> deviceViewName();
  static std::optional<Json> deviceUA();
  // Reads the device information once; a second call throws std::logic_error.
  static QCoro::Task<void> initDeviceInfo();

  // True when the text holds a character that is not white space, a digit or
  // one of . - ? | / \ = : _ ： 、 ， 。 ？
  static bool isVaildString(const QString& text);

  static void resetForTest();
};
