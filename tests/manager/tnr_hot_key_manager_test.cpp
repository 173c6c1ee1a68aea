// Global hot keys on a real X server (Xvfb): grabbed keys reach their
// handlers when a key press is synthesised through the XTEST extension.

#include "manager/tnr_hot_key_manager.h"

#include "manager/tnr_global_shortcuts.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

// An X server of its own for the test's lifetime, on a display number it chose.
class XvfbServer {
public:
  // Leaves display_ empty when Xvfb is not on PATH, fails to start, or prints nothing within 15 s.
  // With -displayfd 1 the server writes the display number it picked to stdout, ending in a
  // newline, so output is gathered until a newline arrives and then trimmed, e.g. "42\n" gives
  // ":42". Tests skip on an empty display.
  XvfbServer() {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) return;
    proc_.start(xvfb, {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    if (!proc_.waitForStarted(10000)) return;
    tnrtest::spinUntil([&] {
      proc_.waitForReadyRead(50);
      out_ += proc_.readAllStandardOutput();
      return out_.contains('\n');
    }, 15000);
    const QByteArray n = out_.trimmed();
    if (!n.isEmpty()) display_ = ":" + n;
  }
  // Asks the server to stop and kills it if it has not exited within five seconds, so no server
  // outlives the test.
  ~XvfbServer() {
    if (proc_.state() != QProcess::NotRunning) {
      proc_.terminate();
      if (!proc_.waitForFinished(5000)) proc_.kill();
      proc_.waitForFinished(2000);
    }
  }
  QByteArray display() const { return display_; }

private:
  QProcess proc_;
  QByteArray out_;
  QByteArray display_;
};

// Presses and releases a key as a real keyboard would, with modifiers held.
class FakeKeyboard {
public:
  // Opens a separate X client connection to the display, plus the key-symbol table used to turn
  // keysyms into keycodes.
  explicit FakeKeyboard(const QByteArray& display) {
    conn_ = xcb_connect(display.constData(), nullptr);
    syms_ = xcb_key_symbols_alloc(conn_);
  }
  ~FakeKeyboard() {
    xcb_key_symbols_free(syms_);
    xcb_disconnect(conn_);
  }
  // Takes the first keycode that produces the keysym, or 0 when none does, and frees the array
  // xcb_key_symbols_get_keycode returned.
  xcb_keycode_t code(uint32_t sym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms_, sym);
    const xcb_keycode_t c = codes ? codes[0] : 0;
    std::free(codes);
    return c;
  }
  // Presses every modifier in order, then presses and releases the key, then releases the
  // modifiers, and flushes so the server has the whole sequence before the caller starts waiting.
  void tap(uint32_t sym, QList<uint32_t> modifiers = {}) {
    for (uint32_t m : modifiers) send(XCB_KEY_PRESS, code(m));
    send(XCB_KEY_PRESS, code(sym));
    send(XCB_KEY_RELEASE, code(sym));
    for (uint32_t m : modifiers) send(XCB_KEY_RELEASE, code(m));
    xcb_flush(conn_);
  }

private:
  // Injects one key event through XTEST at the current time with no target window, as if it had
  // been typed.
  void send(uint8_t type, xcb_keycode_t c) { xcb_test_fake_input(conn_, type, c, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0); }
  xcb_connection_t* conn_ = nullptr;
  xcb_key_symbols_t* syms_ = nullptr;
};

constexpr uint32_t kF5 = 0xffc2;
constexpr uint32_t kControlL = 0xffe3;
constexpr uint32_t kShiftL = 0xffe1;

TEST(TnrHotKeyManager, KeyNamesMapToXKeySymbols) {
  struct Case {
    const char* name;
    std::optional<uint32_t> sym;
  };
  // Letters map to their lower-case symbol; "Media Play" and unknown names have no symbol and
  // yield std::nullopt.
  const Case cases[] = {{"A", 'a'},          {"5", '5'},          {"F5", kF5},     {"Space", ' '},
                        {"Media Next", 0x1008ff17u}, {"Toggle Media Play/Pause", 0x1008ff14u},
                        {"Media Play", std::nullopt}, {"NoSuchKey", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(TnrHotKeyManager::keySymOf(c.name), c.sym) << c.name;
  EXPECT_EQ(TnrHotKeyManager::modifierMaskOf({"control", "shift"}), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
}

TEST(TnrHotKeyManager, WithoutAnXDisplayShortcutsAreUnavailable) {
  TnrHotKeyManager m;
  // Opening a display with no server behind it fails, and registration on the unopened manager
  // then returns false.
  EXPECT_FALSE(m.open(":9999"));
  EXPECT_FALSE(m.isAvailable());
  EXPECT_FALSE(tnrtest::runTask(m.registerKey(MyHotKey_c::make("F5"), [] {})));
}

TEST(TnrHotKeyManager, GrabbedKeysRunTheirActionsUnderXvfb) {
  XvfbServer x;
  if (x.display().isEmpty()) GTEST_SKIP() << "Xvfb is missing (scripts/setup.sh installs it)";
  TnrHotKeyManager m;
  ASSERT_TRUE(m.open(x.display()));
  QStringList pressed;
  ASSERT_TRUE(tnrtest::runTask(m.registerKey(MyHotKey_c::make("F5", {"control"}), [&] { pressed << "ctrl+F5"; })));
  ASSERT_TRUE(tnrtest::runTask(m.registerKey(MyHotKey_c::make("A", {"control", "shift"}), [&] { pressed << "ctrl+shift+A"; })));
  // A name without a keysym cannot be grabbed, so only two registrations count.
  EXPECT_FALSE(tnrtest::runTask(m.registerKey(MyHotKey_c::make("Media Play"), [] {})));
  EXPECT_EQ(m.registeredCount(), 2);

  FakeKeyboard kb(x.display());
  kb.tap(kF5);  // without its modifier: not ours
  kb.tap(kF5, {kControlL});
  // Key events come back from the server asynchronously, so the event loop is spun until the
  // handler has run.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return pressed.size() >= 1; }, 5000));
  kb.tap('a', {kControlL, kShiftL});
  ASSERT_TRUE(tnrtest::spinUntil([&] { return pressed.size() >= 2; }, 5000));
  EXPECT_EQ(pressed, (QStringList{"ctrl+F5", "ctrl+shift+A"}));

  // After unregistering, the old key does nothing; a new one still works.
  tnrtest::runTask(m.unregisterAll());
  EXPECT_EQ(m.registeredCount(), 0);
  // After unregisterAll, the ctrl+F5 tap below must not fire; the size check of 3 shows that only
  // the new key's handler ran.
  ASSERT_TRUE(tnrtest::runTask(m.registerKey(MyHotKey_c::make("F6"), [&] { pressed << "F6"; })));
  kb.tap(kF5, {kControlL});
  kb.tap(0xffc3);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return pressed.size() >= 3; }, 5000));
  EXPECT_EQ(pressed.last(), "F6");
  EXPECT_EQ(pressed.size(), 3);

  // A key another program holds is refused.
  TnrHotKeyManager other;
  ASSERT_TRUE(other.open(x.display()));
  // A second manager on its own connection cannot grab a key the first one already holds.
  EXPECT_FALSE(tnrtest::runTask(other.registerKey(MyHotKey_c::make("F6"), [] {})));
}

TEST(TnrHotKeyManager, RegistrationHasTheSixMediaBindingsAndTheCustomShortcuts) {
  XvfbServer x;
  if (x.display().isEmpty()) GTEST_SKIP() << "Xvfb is missing (scripts/setup.sh installs it)";
  // The process-wide manager is closed first so that open points it at this test's server; it is
  // closed again at the end.
  auto& hk = TnrHotKeyManager::instance();
  hk.close();
  ASSERT_TRUE(hk.open(x.display()));
  QStringList ran;
  auto& a = TnrGlobalShortcuts_c::actions();
  a.playOrPause = [&] { ran << "playOrPause"; };
  a.next = [&] { ran << "next"; };
  a.switchGround = [&] { ran << "switchGround"; };
  CustomShortKeyMap custom;
  custom.set(CustomShortcutKey_e::SwitchFGBG, MyHotKey_c::make("F9", {"alt"}));
  tnrtest::runTask(TnrGlobalShortcuts_c::registerAll(custom));
  // "Media Play" has no key of its own here: the play/pause key serves it.
  EXPECT_EQ(hk.registeredCount(), 6);
  FakeKeyboard kb(x.display());
  kb.tap(0x1008ff14);  // the keyboard's play/pause key
  kb.tap(0x1008ff17);  // next
  kb.tap(0xffc6, {0xffe9});  // alt+F9
  ASSERT_TRUE(tnrtest::spinUntil([&] { return ran.size() >= 3; }, 5000));
  EXPECT_EQ(ran, (QStringList{"playOrPause", "next", "switchGround"}));
  // Registering again replaces everything instead of adding.
  tnrtest::runTask(TnrGlobalShortcuts_c::registerAll({}));
  EXPECT_EQ(hk.registeredCount(), 5);
  // Clears the shared actions, whose lambdas capture this test's locals by reference, before those
  // locals go out of scope.
  a = {};
  hk.close();
}

}  // namespace
