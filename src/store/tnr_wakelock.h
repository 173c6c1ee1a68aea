#pragma once
// Keep-screen-on through the desktop's screen-saver inhibition
// (org.freedesktop.ScreenSaver on the session bus). Without a session bus or
// that service, enabling fails quietly and the state reads as off.

#include <QtGlobal>

#include <functional>

class TnrWakelock {
public:
  static void enable(bool on);
  static bool isEnabled();

  // Tests replace the platform with their own (enable, query); empty restores it.
  struct Backend {
    std::function<void(bool)> enable;
    std::function<bool()> isEnabled;
  };
  static void setBackend(Backend b);
};
