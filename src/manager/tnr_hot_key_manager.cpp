/*
 * Registers X11 passive key grabs on the root window and turns matching key presses into handler
 * calls and keyPressed signals. open connects and finds the root window, and registerKey turns a
 * Qt key name and modifier names into a key symbol, its keycodes and a mask, then grabs each
 * keycode under all four Lock/NumLock combinations. readEvents runs from a socket notifier on the
 * connection's descriptor, strips those two modifiers from each press and runs the first binding
 * with the same mask and keycode. bindings_ is the shared record of what is grabbed, so close and
 * unregisterAll ungrab the same mask and keycode combinations.
 */
#include "manager/tnr_hot_key_manager.h"

#include "util_vek/loggervek.h"

#include <QKeySequence>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

// A function-local static, so the logger is built at first use rather than during static
// initialisation.
const Loggervek& hotKeyLog() {
  static const Loggervek log("HotKey");
  return log;
}

// Lock and NumLock must not stop a grab from matching: each grab is made for
// every combination of them.
constexpr uint16_t kNumLock = XCB_MOD_MASK_2;
// Every grab and ungrab loop repeats for each of these four entries, so one binding on two
// keycodes makes eight grabs.
constexpr uint16_t kIgnored[] = {0, XCB_MOD_MASK_LOCK, kNumLock, XCB_MOD_MASK_LOCK | kNumLock};

}  // namespace

TnrHotKeyManager& TnrHotKeyManager::instance() {
  // Allocated once and never deleted, so the destructor and its close do not run for the shared
  // instance at exit.
  static TnrHotKeyManager* m = new TnrHotKeyManager;
  return *m;
}

TnrHotKeyManager::TnrHotKeyManager(QObject* parent) : QObject(parent) {}

TnrHotKeyManager::~TnrHotKeyManager() { close(); }

// Returns at once while connected. reportedUnavailable_ keeps repeated failing calls to a single
// warning; a display without the requested screen fails with no log.
bool TnrHotKeyManager::open(const QByteArray& displayName) {
  if (conn_) return true;
  const QByteArray name = displayName.isEmpty() ? qgetenv("DISPLAY") : displayName;
  if (name.isEmpty()) {
    if (!reportedUnavailable_) hotKeyLog().warning("全局快捷键不可用", {"no X11 display"});
    reportedUnavailable_ = true;
    return false;
  }
  int screenNum = 0;
  // xcb_connect also reports which screen the display name selects; that screen's root window is
  // where the grabs go.
  xcb_connection_t* c = xcb_connect(name.constData(), &screenNum);
  if (!c || xcb_connection_has_error(c)) {
    // A connection that has an error must still be disconnected to free it.
    if (c) xcb_disconnect(c);
    if (!reportedUnavailable_) hotKeyLog().warning("全局快捷键不可用", {"cannot connect to X11 display", QString::fromLocal8Bit(name)});
    reportedUnavailable_ = true;
    return false;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Walks the roots list to the screen number: for screen 1 the iterator advances once. If the
  // list runs out first, rem is 0 and the connection is dropped.
  for (int i = 0; i < screenNum && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(c);
    return false;
  }
  conn_ = c;
  root_ = it.data->root;
  // The key symbol table registerKey uses to find the keycodes that produce a symbol.
  syms_ = xcb_key_symbols_alloc(conn_);
  // The notifier fires when the X socket has data, so key events are read on the Qt event loop
  // without a separate thread.
  notifier_ = new QSocketNotifier(xcb_get_file_descriptor(conn_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
  return true;
}

// Ungrabs every grab recorded in bindings_ before disconnecting. Afterwards isAvailable is false,
// and registerKey would reopen using $DISPLAY.
void TnrHotKeyManager::close() {
  if (!conn_) return;
  for (const Binding& b : bindings_)
    for (uint8_t kc : b.keycodes)
      for (uint16_t ign : kIgnored) xcb_ungrab_key(conn_, kc, root_, b.mods | ign);
  bindings_.clear();
  delete notifier_;
  if (syms_) xcb_key_symbols_free(syms_);
  syms_ = nullptr;
  xcb_disconnect(conn_);
  conn_ = nullptr;
}

std::optional<uint32_t> TnrHotKeyManager::keySymOf(const QString& keyName) {
  // PortableText parses Qt's English key names. A text that gives no key, or more than one, has no
  // single symbol.
  const QKeySequence seq = QKeySequence::fromString(keyName, QKeySequence::PortableText);
  if (seq.count() != 1) return std::nullopt;
  // key() drops any modifiers written in the name; modifiers come only from the record's separate
  // list.
  const int key = seq[0].key();
  // Letters map to lower-case symbols: Key_C gives 'a' + 2 = 'c'.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint32_t('a' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint32_t(key);
  // Function keys are consecutive: F3 gives 0xffbe + 2 = 0xffc0.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return uint32_t(0xffbe + (key - Qt::Key_F1));
  // Reached only after letters and digits, so this range covers the remaining printable
  // characters.
  if (key >= 0x20 && key <= 0x7e) return uint32_t(key);  // printable Latin-1 symbols share their codes
  switch (key) {
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Pause: return 0xff13;
    case Qt::Key_Print: return 0xff61;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    // The play/pause key of a keyboard sends XF86AudioPlay; X has no separate
    // play-only key, so "Media Play" has no symbol of its own here.
    case Qt::Key_MediaTogglePlayPause: return 0x1008ff14;
    case Qt::Key_MediaPause: return 0x1008ff31;
    case Qt::Key_MediaStop: return 0x1008ff15;
    case Qt::Key_MediaPrevious: return 0x1008ff16;
    case Qt::Key_MediaNext: return 0x1008ff17;
    case Qt::Key_VolumeUp: return 0x1008ff13;
    case Qt::Key_VolumeDown: return 0x1008ff11;
    case Qt::Key_VolumeMute: return 0x1008ff12;
    default: return std::nullopt;
  }
}

// Unknown names are skipped and repeated names change nothing, so an empty or unrecognised list
// gives 0, a grab with no modifiers.
uint16_t TnrHotKeyManager::modifierMaskOf(const QStringList& modifiers) {
  uint16_t m = 0;
  for (const QString& name : modifiers) {
    if (name == "control") m |= XCB_MOD_MASK_CONTROL;
    else if (name == "shift") m |= XCB_MOD_MASK_SHIFT;
    else if (name == "alt") m |= XCB_MOD_MASK_1;
    else if (name == "meta") m |= XCB_MOD_MASK_4;
  }
  return m;
}

QStringList TnrHotKeyManager::registeredIdentifiers() const {
  QStringList out;
  for (const Binding& b : bindings_) out << b.key.identifier;
  return out;
}

// Opens the display on demand. It is a coroutine, but nothing in it suspends.
QCoro::Task<bool> TnrHotKeyManager::registerKey(MyHotKey_c key, std::function<void()> handler) {
  if (!conn_ && !open()) co_return false;
  const auto sym = keySymOf(key.keyCode);
  if (!sym) {
    hotKeyLog().config("全局快捷键无对应按键", {key.keyCode});
    co_return false;
  }
  Binding b{key, std::move(handler), {}, modifierMaskOf(key.modifiers)};
  // The answer is a zero-terminated array allocated with malloc, so it is released with std::free.
  // A null answer leaves keycodes empty.
  if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms_, *sym)) {
    for (xcb_keycode_t* k = codes; *k != XCB_NO_SYMBOL; ++k)
      if (!b.keycodes.contains(*k)) b.keycodes.append(*k);
    std::free(codes);
  }
  if (b.keycodes.isEmpty()) {
    hotKeyLog().config("全局快捷键不在键盘上", {key.keyCode});
    co_return false;
  }
  // The same key and modifiers again: the newer record takes over the grab.
  for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
    // QList equality also compares order, so a match needs the same keycodes in the same order.
    // The replacing record reuses the existing X grabs and sends no new request.
    if (it->mods == b.mods && it->keycodes == b.keycodes) {
      *it = std::move(b);
      co_return true;
    }
  }
  bool ok = true;
  for (uint8_t kc : b.keycodes) {
    for (uint16_t ign : kIgnored) {
      // owner_events is 1. The checked request, together with xcb_request_check, waits for each
      // reply, so a key another program already holds shows up here.
      xcb_void_cookie_t ck = xcb_grab_key_checked(conn_, 1, root_, b.mods | ign, kc, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
      // Each error is freed and the loops go on, so every combination is still attempted.
      if (xcb_generic_error_t* err = xcb_request_check(conn_, ck)) {
        ok = false;
        std::free(err);
      }
    }
  }
  if (!ok) {
    // Any single failure undoes every grab for this binding, including the ones that succeeded, so
    // a key is never left half-grabbed.
    for (uint8_t kc : b.keycodes)
      for (uint16_t ign : kIgnored) xcb_ungrab_key(conn_, kc, root_, b.mods | ign);
    xcb_flush(conn_);
    hotKeyLog().warning("全局快捷键注册失败", {key.keyCode, "held by another program"});
    co_return false;
  }
  // Sends the grabs now; without a flush they could stay in xcb's output buffer.
  xcb_flush(conn_);
  // Added only after all grabs succeed, so bindings_ holds only keys that are actually grabbed.
  bindings_.push_back(std::move(b));
  co_return true;
}

// The records are cleared even when there is no connection.
QCoro::Task<void> TnrHotKeyManager::unregisterAll() {
  if (conn_) {
    for (const Binding& b : bindings_)
      for (uint8_t kc : b.keycodes)
        for (uint16_t ign : kIgnored) xcb_ungrab_key(conn_, kc, root_, b.mods | ign);
    xcb_flush(conn_);
  }
  bindings_.clear();
  co_return;
}

void TnrHotKeyManager::readEvents() {
  if (!conn_) return;
  // Drains every queued event on each notification, since one readable signal can carry several.
  while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
    // The top bit of response_type marks an event sent by another client, so it is masked off
    // before comparing.
    if ((ev->response_type & 0x7f) == XCB_KEY_PRESS) {
      const auto* kp = reinterpret_cast<xcb_key_press_event_t*>(ev);
      // Example: Control with NumLock on gives state 0x14. Removing Lock and NumLock leaves 0x04,
      // which matches a binding whose mask is Control alone. The & 0xff drops the mouse-button
      // bits.
      const uint16_t mods = kp->state & ~(XCB_MOD_MASK_LOCK | kNumLock) & 0xff;
      // Copy first: a handler may change the bindings.
      std::function<void()> handler;
      QString id;
      // The first binding with the same mask whose keycode list holds the pressed keycode wins.
      for (const Binding& b : bindings_) {
        if (b.mods == mods && b.keycodes.contains(kp->detail)) {
          handler = b.handler;
          id = b.key.identifier;
          break;
        }
      }
      if (handler) {
        try {
          // An exception is logged, and keyPressed is still emitted for the identifier.
          handler();
        } catch (const std::exception& e) {
          hotKeyLog().severe("全局快捷键动作失败", {id, QString::fromUtf8(e.what())});
        }
        Q_EMIT keyPressed(id);
      }
    }
    std::free(ev);
  }
  // After an error the connection delivers no more events. Deleting the notifier stops further
  // calls, while conn_ stays set.
  if (xcb_connection_has_error(conn_)) {
    hotKeyLog().warning("全局快捷键连接断开", {});
    delete notifier_;
  }
}
