#pragma once
// The application's global hot keys: six fixed media-key bindings plus the
// user's own shortcuts, registered through the X11 hot-key manager. The
// actions belong to the player, the play queue and the global store, which
// install them when they exist; a missing action is logged when its key fires.

#include "store/custom_shortcut_key.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class TnrGlobalShortcuts_c {
public:
  struct Actions {
    std::function<void()> playOrPause;   // MyMediaPlayer_c.playOrPause(autoHandleDurationToNextSong: true)
    std::function<void()> play;          // MyMediaPlayer_c.play
    std::function<void()> pause;         // MyMediaPlayer_c.pause
    std::function<void()> stop;          // MyMediaPlayer_c.stop
    std::function<void()> prev;          // PlaylistStore.prev_click
    std::function<void()> next;          // PlaylistStore.next_click(true)
    std::function<void()> switchGround;  // GlobalStore.appSwitchground
  };
  static Actions& actions();

  // Names of the fixed bindings' keys, in registration order.
  static QStringList fixedKeyNames();

  // Installs the registration used by CustomShortcutKey_c.registerKeys.
  static void install();
  // Replaces every global hot key: unregister all, the six fixed bindings, then
  // each custom shortcut of the map in its order.
  static QCoro::Task<void> registerAll(CustomShortKeyMap custom);
  // The action a custom shortcut runs.
  static std::function<void()> actionOf(CustomShortcutKey_e action);
};
