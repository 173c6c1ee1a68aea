#pragma once
// A plain mutable box: out-parameters a callee sets for its caller, or a value
// kept between calls.

#include "util_vek/json.h"

#include <QHash>
#include <QString>

#include <concepts>
#include <functional>
#include <optional>
#include <stdexcept>
#include <typeinfo>

// Readable name of a type, for error texts.
QString objvekTypeName(const std::type_info& t);

// The JSON form of a value: its own toJson, or the JSON type's conversion.
// Fails with "<type> has not method [toJson]" when there is none or it throws.
template <typename T>
Json objvekValueToJson(const T& v) {
  try {
    if constexpr (requires(const T& t) { { t.toJson() } -> std::convertible_to<Json>; }) {
      return v.toJson();
    } else if constexpr (requires(const T& t) { Json(t); }) {
      return Json(v);
    } else {
      throw std::logic_error("no JSON form");
    }
  } catch (const std::exception&) {
    throw std::runtime_error((objvekTypeName(typeid(T)) + " has not method [toJson]").toStdString());
  }
}

template <typename T>
class Objvek_c {
public:
  std::optional<T> value;

  Objvek_c() = default;
  explicit Objvek_c(std::optional<T> v) : value(std::move(v)) {}

  // None when empty; else the value's own JSON form.
  Json toJson() const {
    if (!value) return Json();
    return objvekValueToJson(*value);
  }

  // A record may be stored as JSON text or as a nested object; anything else is none.
  static std::optional<T> autoFromJson(const Json& stored, const std::function<T(const Json&)>& fromJson,
                                       const std::function<T(const QString&)>& fromJsonStr) {
    if (stored.is_string()) {
      const auto& s = stored.get_ref<const std::string&>();
      if (s.empty()) return std::nullopt;
      return fromJsonStr(QString::fromStdString(s));
    }
    if (stored.is_object()) return fromJson(stored);
    return std::nullopt;
  }

  size_t hashCode() const {
    if (!value) return 0;
    if constexpr (requires(const T& t) { qHash(t, size_t(0)); }) {
      return qHash(*value, size_t(0));
    } else {
      return std::hash<T>{}(*value);
    }
  }

  // A box equals the raw value it holds; it never equals none. Two boxes are
  // deliberately not comparable: the held value's equality does not know boxes.
  bool operator==(const T& other) const {
    if constexpr (std::equality_comparable<T>)
      return value.has_value() && *value == other;
    else
      return false;
  }
  bool operator==(std::nullopt_t) const { return false; }
};
