/*
 * Registers the global hot keys through TnrHotKeyManager: six media keys with fixed actions, then
 * the user's custom shortcuts. Every bound function looks up its action in the shared Actions
 * record when the key fires, so the player and stores can install actions after registration.
 * install hands CustomShortcutKey_c a registrar that reads the current custom map from
 * SettingStore and re-runs registerAll.
 */
#include "manager/tnr_global_shortcuts.h"

#include "manager/tnr_hot_key_manager.h"
#include "store/setting_store.h"
#include "util_vek/loggervek.h"

#include <QKeySequence>

namespace {

// Looks the action up when the key fires, so actions installed later still work.
std::function<void()> lateAction(const char* name, std::function<void()> TnrGlobalShortcuts_c::Actions::*member) {
  // The member pointer is resolved at call time; an unset action is logged and nothing runs.
  return [name, member] {
    const auto& fn = TnrGlobalShortcuts_c::actions().*member;
    if (fn) fn();
    else Loggervek::instance().config("快捷键动作不可用", {QString::fromLatin1(name)});
  };
}

QString keyName(Qt::Key key) { return QKeySequence(key).toString(QKeySequence::PortableText); }

}  // namespace

TnrGlobalShortcuts_c::Actions& TnrGlobalShortcuts_c::actions() {
  static Actions a;
  return a;
}

QStringList TnrGlobalShortcuts_c::fixedKeyNames() {
  return {keyName(Qt::Key_MediaTogglePlayPause), keyName(Qt::Key_MediaPause), keyName(Qt::Key_MediaPlay),
          keyName(Qt::Key_MediaStop),            keyName(Qt::Key_MediaPrevious), keyName(Qt::Key_MediaNext)};
}

std::function<void()> TnrGlobalShortcuts_c::actionOf(CustomShortcutKey_e action) {
  switch (action) {
    case CustomShortcutKey_e::Play: return lateAction("play", &Actions::play);
    case CustomShortcutKey_e::Puase: return lateAction("pause", &Actions::pause);
    case CustomShortcutKey_e::PrevSong: return lateAction("prev", &Actions::prev);
    case CustomShortcutKey_e::NextSong: return lateAction("next", &Actions::next);
    case CustomShortcutKey_e::SwitchFGBG: return lateAction("switchGround", &Actions::switchGround);
  }
  // An enum value outside the cases gives an empty function.
  return {};
}

QCoro::Task<void> TnrGlobalShortcuts_c::registerAll(CustomShortKeyMap custom) {
  auto& hk = TnrHotKeyManager::instance();
  auto u = hk.unregisterAll();
  co_await u;
  // When the manager can't be opened, the process is left with no hot keys at all.
  if (!hk.isAvailable() && !hk.open()) co_return;
  const QStringList fixed = fixedKeyNames();
  // Paired by index with fixedKeyNames: toggle and pause both run playOrPause, then come play,
  // stop, previous and next.
  const std::function<void()> fixedActions[] = {
      lateAction("playOrPause", &Actions::playOrPause), lateAction("playOrPause", &Actions::playOrPause),
      lateAction("play", &Actions::play),               lateAction("stop", &Actions::stop),
      lateAction("prev", &Actions::prev),               lateAction("next", &Actions::next)};
  // Each registration is awaited before the next, keeping the stated order.
  for (int i = 0; i < fixed.size(); ++i) {
    auto t = hk.registerKey(MyHotKey_c::make(fixed[i]), fixedActions[i]);
    co_await t;
  }
  for (const auto& [action, key] : custom.entries()) {
    auto t = hk.registerKey(key, actionOf(action));
    co_await t;
  }
}

void TnrGlobalShortcuts_c::install() {
  CustomShortcutKey_c::setRegistrar([]() -> QCoro::Task<void> {
    CustomShortKeyMap map;
    // Without a settings store the map is empty and only the fixed keys are bound.
    if (SettingStore* s = SettingStore::to()) map = s->customShortKeys;
    auto t = registerAll(map);
    co_await t;
  });
}
