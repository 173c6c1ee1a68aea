/*
 * Builds, validates and serialises global hot-key records and the per-action shortcut map stored
 * in settings. A record's JSON is checked field by field on read and throws on anything invalid;
 * the map's JSON nests each record's JSON as a text value under the action code, and its reader
 * turns any throw into none. Registration of the keys goes through a replaceable registrar that
 * the platform layer installs.
 */
#include "store/custom_shortcut_key.h"

#include "util_vek/loggervek.h"

#include <QKeySequence>
#include <QUuid>

#include <stdexcept>

MyHotKey_c MyHotKey_c::make(const QString& keyCode, const QStringList& modifiers, const QString& identifier,
                            MyHotKeyScope_e scope) {
  MyHotKey_c k;
  k.keyCode = keyCode;
  k.modifiers = modifiers;
  // A fresh identifier is a UUID without braces.
  k.identifier = identifier.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : identifier;
  k.scope = scope;
  return k;
}

bool MyHotKey_c::isKnownKey(const QString& name) {
  // In Qt's portable text a '+' joins modifiers to a key and a ',' separates keys of a sequence,
  // so names with either are rejected before parsing.
  if (name.isEmpty() || name.contains('+') || name.contains(',')) return false;
  const QKeySequence seq = QKeySequence::fromString(name, QKeySequence::PortableText);
  // Exactly one key with no modifiers folded in; "Ctrl+A" never gets here, and an unrecognised
  // name parses as unknown.
  return seq.count() == 1 && seq[0].keyboardModifiers() == Qt::NoModifier && seq[0].key() != Qt::Key_unknown;
}

bool MyHotKey_c::isKnownModifier(const QString& name) {
  // Matched case-sensitively, so "Control" is not accepted.
  static const QStringList known = {"control", "shift", "alt", "meta"};
  return known.contains(name);
}

Json MyHotKey_c::toJson() const {
  Json j = Json::object();
  j["keyCode"] = keyCode.toStdString();
  j["modifiers"] = jsonvek::fromStringList(modifiers);
  j["identifier"] = identifier.toStdString();
  j["scope"] = scope == MyHotKeyScope_e::Inapp ? "inapp" : "system";
  return j;
}

MyHotKey_c MyHotKey_c::fromJson(const Json& j) {
  if (!j.is_object()) throw std::runtime_error("hot key is not an object");
  MyHotKey_c k;
  auto key = j.find("keyCode");
  if (key == j.end() || !key->is_string()) throw std::runtime_error("hot key without keyCode");
  k.keyCode = QString::fromStdString(key->get<std::string>());
  if (!isKnownKey(k.keyCode)) throw std::runtime_error("unknown key name: " + key->get<std::string>());
  // A missing or null modifiers field gives an empty list; repeated modifiers are kept as given.
  if (auto m = j.find("modifiers"); m != j.end() && !m->is_null()) {
    if (!m->is_array()) throw std::runtime_error("modifiers is not a list");
    for (const auto& e : *m) {
      if (!e.is_string() || !isKnownModifier(QString::fromStdString(e.get<std::string>())))
        throw std::runtime_error("unknown modifier: " + e.dump());
      k.modifiers << QString::fromStdString(e.get<std::string>());
    }
  }
  if (auto id = j.find("identifier"); id != j.end() && id->is_string())
    k.identifier = QString::fromStdString(id->get<std::string>());
  // An absent, non-text or empty identifier gets a fresh UUID, so a read record always has one.
  if (k.identifier.isEmpty()) k.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
  k.scope = MyHotKeyScope_e::System;
  // Only the exact text "inapp" selects Inapp; any other or missing scope reads as System.
  if (auto s = j.find("scope"); s != j.end() && s->is_string() && s->get<std::string>() == "inapp")
    k.scope = MyHotKeyScope_e::Inapp;
  return k;
}

void CustomShortKeyMap::set(CustomShortcutKey_e action, const MyHotKey_c& key) {
  // Replaces in place, keeping the action's position, else appends; so each action appears at most
  // once.
  for (auto& e : entries_) {
    if (e.first == action) {
      e.second = key;
      return;
    }
  }
  entries_.append({action, key});
}

bool CustomShortKeyMap::remove(CustomShortcutKey_e action) {
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    if (entries_[i].first == action) {
      entries_.removeAt(i);
      return true;
    }
  }
  return false;
}

std::optional<MyHotKey_c> CustomShortKeyMap::get(CustomShortcutKey_e action) const {
  for (const auto& e : entries_)
    if (e.first == action) return e.second;
  return std::nullopt;
}

QString CustomShortcutKey_c::toCode(CustomShortcutKey_e action) {
  // The code is the enum's index plus one: Play gives "1", SwitchFGBG "5".
  return QString::number(static_cast<int>(action) + 1);
}

std::optional<CustomShortcutKey_e> CustomShortcutKey_c::fromCode(int code) {
  if (code < 1 || code > 5) return std::nullopt;
  return static_cast<CustomShortcutKey_e>(code - 1);
}

QString CustomShortcutKey_c::toJson(const CustomShortKeyMap& map) {
  Json o = Json::object();
  // Each value is the record's JSON dumped to a text, so the stored object holds JSON strings, not
  // nested objects.
  for (const auto& [action, key] : map.entries()) o[toCode(action).toStdString()] = key.toJson().dump();
  return jsonvek::dump(o);
}

std::optional<CustomShortKeyMap> CustomShortcutKey_c::fromJson(const QString& text) {
  try {
    const Json j = jsonvek::parse(text);
    CustomShortKeyMap map;
    // Valid JSON that is not an object reads as an empty map, not as a failure.
    if (!j.is_object()) return map;
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      const int code = QString::fromStdString(it.key()).toInt(&ok);
      if (!ok) throw std::runtime_error("shortcut key is not a number: " + it.key());
      const auto action = fromCode(code);
      // Codes outside 1..5 are skipped before their value is looked at, so a malformed value under
      // such a code does not fail the read.
      if (!action) continue;
      if (!it.value().is_string()) throw std::runtime_error("shortcut value is not a text");
      map.set(*action, MyHotKey_c::fromJson(Json::parse(it.value().get<std::string>())));
    }
    return map;
  } catch (const std::exception& e) {
    Loggervek("SettingStore").severe("CustomShortcutKey.fromJson 失败", {QString::fromUtf8(e.what())});
    return std::nullopt;
  }
}

namespace {
// Function-local static, so setRegistrar works before any other use of this file.
CustomShortcutKey_c::Registrar& customShortcutRegistrar() {
  static CustomShortcutKey_c::Registrar r;
  return r;
}
}  // namespace

void CustomShortcutKey_c::setRegistrar(Registrar r) { customShortcutRegistrar() = std::move(r); }

QCoro::Task<void> CustomShortcutKey_c::registerKeys() {
  // A copy, so the running registrar survives a setRegistrar issued while its task is awaited.
  auto r = customShortcutRegistrar();
  if (!r) co_return;
  try {
    auto t = r();
    co_await t;
  } catch (const std::exception& e) {
    // A throwing registrar is logged and the task still completes normally.
    Loggervek("SettingStore").severe("registerKeys", {QString::fromUtf8(e.what())});
  }
}
