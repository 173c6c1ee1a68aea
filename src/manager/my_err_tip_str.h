#pragma once
// User texts for failed requests, by code. The global table holds the
// defaults; a request may bring its own table, which wins code by code.

#include <QMap>
#include <QString>

#include <optional>

class MyErrTipStr_c {
public:
  explicit MyErrTipStr_c(bool doInit = false);

  // The shared table with the default entries, built at first use.
  static const MyErrTipStr_c& global();

  // Adds entries; an entry replaces the text of the same code.
  MyErrTipStr_c& addAll(const QMap<int, QString>& entries);
  std::optional<QString> get(int code) const;
  // Own entry; the tip unchanged for 1777/2777/4777/5777; a non-empty tip; the entry for -1.
  std::optional<QString> tryGet(int code, const QString& tip) const;
  QString mustGet(int code, const QString& tip) const;
  const QMap<int, QString>& entries() const { return map_; }

private:
  QMap<int, QString> map_;
};
