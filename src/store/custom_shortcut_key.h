#pragma once
// User-defined global shortcuts and their stored form (settings key 12000034):
// a JSON object from action code ("1".."5") to a text that is itself the JSON
// of one hot-key record.

#include "util_vek/json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

enum class CustomShortcutKey_e { Play, Puase, PrevSong, NextSong, SwitchFGBG };

enum class MyHotKeyScope_e { System, Inapp };

// A global hot key as the platform facility takes it. Key names are Qt key
// names ("F5", "A", "Space", "MediaPlay"); modifiers are "control", "shift",
// "alt" and "meta".
struct MyHotKey_c {
  QString keyCode;
  QStringList modifiers;
  QString identifier;
  MyHotKeyScope_e scope = MyHotKeyScope_e::System;

  // A record with a fresh version-4 identifier when none is given.
  static MyHotKey_c make(const QString& keyCode, const QStringList& modifiers = {},
                         const QString& identifier = {}, MyHotKeyScope_e scope = MyHotKeyScope_e::System);

  static bool isKnownKey(const QString& name);
  static bool isKnownModifier(const QString& name);

  Json toJson() const;
  // Throws std::runtime_error on anything that is not a valid record.
  static MyHotKey_c fromJson(const Json& j);

  bool operator==(const MyHotKey_c& o) const = default;
};

// Insertion-ordered map, one shortcut per action; replacing keeps the position.
class CustomShortKeyMap {
public:
  void set(CustomShortcutKey_e action, const MyHotKey_c& key);
  bool remove(CustomShortcutKey_e action);
  std::optional<MyHotKey_c> get(CustomShortcutKey_e action) const;
  bool isEmpty() const { return entries_.isEmpty(); }
  int size() const { return entries_.size(); }
  const QList<QPair<CustomShortcutKey_e, MyHotKey_c>>& entries() const { return entries_; }
  bool operator==(const CustomShortKeyMap& o) const = default;

private:
  QList<QPair<CustomShortcutKey_e, MyHotKey_c>> entries_;
};

class CustomShortcutKey_c {
public:
  // "1" for Play up to "5" for SwitchFGBG.
  static QString toCode(CustomShortcutKey_e action);
  static std::optional<CustomShortcutKey_e> fromCode(int code);

  static QString toJson(const CustomShortKeyMap& map);
  // An object's entries with codes outside 1..5 are skipped; a text that is not
  // JSON, a key that is not a number or a value that is not a record aborts the
  // whole read (logged on "SettingStore") and gives none. A non-object gives an empty map.
  static std::optional<CustomShortKeyMap> fromJson(const QString& text);

  // Replaces every global hot key of the application. The platform layer installs
  // the real registration at start; without it this does nothing.
  static QCoro::Task<void> registerKeys();
  using Registrar = std::function<QCoro::Task<void>()>;
  static void setRegistrar(Registrar r);
};
