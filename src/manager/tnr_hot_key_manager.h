#pragma once
// System-wide hot keys on X11: passive key grabs on the root window through
// its own xcb connection, with the key presses read on the UI event loop.
// Where no X display can be reached the manager says so and registers nothing.

#include "store/custom_shortcut_key.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

struct xcb_connection_t;
struct _XCBKeySymbols;

class TnrHotKeyManager : public QObject {
  Q_OBJECT
public:
  static TnrHotKeyManager& instance();

  explicit TnrHotKeyManager(QObject* parent = nullptr);
  ~TnrHotKeyManager() override;

  // Connects to the X display (empty: $DISPLAY). False, and logged once, when
  // there is none: shortcuts are then unavailable.
  bool open(const QByteArray& displayName = {});
  void close();
  bool isAvailable() const { return conn_ != nullptr; }

  // Grabs the key system-wide; the handler runs on the UI loop for each press.
  // False when the key has no X key symbol, is not on the keyboard, or another
  // program holds it. A second record on the same key and modifiers replaces the first.
  QCoro::Task<bool> registerKey(MyHotKey_c key, std::function<void()> handler);
  QCoro::Task<void> unregisterAll();
  int registeredCount() const { return int(bindings_.size()); }
  QStringList registeredIdentifiers() const;

  // The X key symbol of a key name (Qt's names, as the shortcut records hold them).
  static std::optional<uint32_t> keySymOf(const QString& keyName);
  // X modifier mask of the record's modifier names.
  static uint16_t modifierMaskOf(const QStringList& modifiers);

Q_SIGNALS:
  void keyPressed(const QString& identifier);

private:
  void readEvents();
  struct Binding {
    MyHotKey_c key;
    std::function<void()> handler;
    QList<uint8_t> keycodes;
    uint16_t mods = 0;
  };
  xcb_connection_t* conn_ = nullptr;
  _XCBKeySymbols* syms_ = nullptr;
  uint32_t root_ = 0;
  QPointer<QSocketNotifier> notifier_;
  std::vector<Binding> bindings_;
  bool reportedUnavailable_ = false;
};
