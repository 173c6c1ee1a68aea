#pragma once
// Typed readers of the settings table: a row's stored text is parsed and,
// when that works, handed to a setter. A missing row applies nothing, so the
// store keeps its built-in default.
//
// Each reader takes the row's stored text (none for a missing row or a row
// without text), or the row itself as a pointer / optional of any row type
// whose stored text is the member `data` (QString or optional QString).

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

class TnrParse_c {
public:
  // Answers whether apply ran.
  template <class Parse, class Apply>
  static bool parseSingletionEntityDB(const std::optional<QString>& stored, Parse&& parse, Apply&& apply) {
    if (!stored) return false;
    auto value = parse(*stored);
    if (!value) return false;
    apply(std::move(*value));
    return true;
  }

  template <class Apply>
  static bool parseSingletionEntityDB_int(const std::optional<QString>& stored, Apply&& apply) {
    return parseSingletionEntityDB(stored, &TnrParse_c::toInt, std::forward<Apply>(apply));
  }

  template <class Apply>
  static bool parseSingletionEntityDB_double(const std::optional<QString>& stored, Apply&& apply) {
    return parseSingletionEntityDB(stored, &TnrParse_c::toDouble, std::forward<Apply>(apply));
  }

  // toEnum: integer code to an optional enum value.
  template <class ToEnum, class Apply>
  static bool parseSingletionEntityDB_fromInt(const std::optional<QString>& stored, ToEnum&& toEnum, Apply&& apply) {
    return parseSingletionEntityDB(
        stored,
        [&](const QString& s) -> decltype(toEnum(qint64{})) {
          auto code = toInt(s);
          if (!code) return std::nullopt;
          return toEnum(*code);
        },
        std::forward<Apply>(apply));
  }

  // "true" / "false" exactly; with onlyAvail only that value is applied.
  template <class Apply>
  static bool parseSingletionEntityDB_bool(const std::optional<QString>& stored, Apply&& apply,
                                           std::optional<bool> onlyAvail = std::nullopt) {
    return parseSingletionEntityDB(
        stored,
        [&](const QString& s) -> std::optional<bool> {
          std::optional<bool> v;
          if (s == QLatin1String("true")) v = true;
          else if (s == QLatin1String("false")) v = false;
          if (v && onlyAvail && *v != *onlyAvail) return std::nullopt;
          return v;
        },
        std::forward<Apply>(apply));
  }

  // Row forms.
  template <class Row>
  static std::optional<QString> storedText(const Row* row) {
    if (!row) return std::nullopt;
    return std::optional<QString>(row->data);
  }
  template <class Row>
  static std::optional<QString> storedText(const std::optional<Row>& row) {
    return row ? storedText(&*row) : std::nullopt;
  }
  template <class Row, class... A>
    requires(!std::is_same_v<std::decay_t<Row>, std::optional<QString>>)
  static bool parseSingletionEntityDB_int(const Row& row, A&&... a) {
    return parseSingletionEntityDB_int(storedText(row), std::forward<A>(a)...);
  }
  template <class Row, class... A>
    requires(!std::is_same_v<std::decay_t<Row>, std::optional<QString>>)
  static bool parseSingletionEntityDB_double(const Row& row, A&&... a) {
    return parseSingletionEntityDB_double(storedText(row), std::forward<A>(a)...);
  }
  template <class Row, class... A>
    requires(!std::is_same_v<std::decay_t<Row>, std::optional<QString>>)
  static bool parseSingletionEntityDB_fromInt(const Row& row, A&&... a) {
    return parseSingletionEntityDB_fromInt(storedText(row), std::forward<A>(a)...);
  }
  template <class Row, class... A>
    requires(!std::is_same_v<std::decay_t<Row>, std::optional<QString>>)
  static bool parseSingletionEntityDB_bool(const Row& row, A&&... a) {
    return parseSingletionEntityDB_bool(storedText(row), std::forward<A>(a)...);
  }

  static std::optional<qint64> toInt(const QString& s) {
    bool ok = false;
    const qint64 v = s.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
  }
  static std::optional<double> toDouble(const QString& s) {
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
  }
};
