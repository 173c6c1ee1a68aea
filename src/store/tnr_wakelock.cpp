/*
 * Turns the desktop's screen-saver inhibition on and off, either through a test backend or over
 * the session bus. Both TnrWakelock calls read one static state. When a backend function is set,
 * it takes over that call entirely. Otherwise the D-Bus path runs, and the inhibit cookie it holds
 * is what marks the lock as on.
 */
#include "store/tnr_wakelock.h"

#include "util_vek/loggervek.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

#include <optional>

namespace {

struct WakelockState {
  TnrWakelock::Backend backend;
  // Set only between a successful Inhibit reply and the next disable; its presence is the on state
  // of the bus path.
  std::optional<quint32> cookie;
};

WakelockState& wakelockState() {
  static WakelockState s;
  return s;
}

void wakelockDbusEnable(bool on) {
  auto& st = wakelockState();
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusInterface saver("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                       bus);
  if (!saver.isValid()) return;
  // A repeated enable while a cookie is held does nothing, and so does a disable with none held,
  // so calls need not be paired.
  if (on && !st.cookie) {
    QDBusReply<quint32> r = saver.call("Inhibit", QStringLiteral("tunaria"), QStringLiteral("playing"));
    if (r.isValid()) st.cookie = r.value();
    else Loggervek::instance().warning("wakelock", {r.error().message()});
  } else if (!on && st.cookie) {
    saver.call("UnInhibit", *st.cookie);
    st.cookie.reset();
  }
}

}  // namespace

void TnrWakelock::enable(bool on) {
  auto& st = wakelockState();
  if (st.backend.enable) st.backend.enable(on);
  else wakelockDbusEnable(on);
}

bool TnrWakelock::isEnabled() {
  auto& st = wakelockState();
  if (st.backend.isEnabled) return st.backend.isEnabled();
  return st.cookie.has_value();
}

void TnrWakelock::setBackend(Backend b) { wakelockState().backend = std::move(b); }
