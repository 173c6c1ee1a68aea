#pragma once
// Records what is logged while it lives, for tests that check log entries.

#include "util_vek/loggervek.h"

#include <QList>

namespace tnrtest {

class LogCapture {
public:
  struct Entry {
    LogvekLevel level;
    QString logger;
    LogvekItem item;
    QString message;  // the raw record text
  };
  LogCapture() {
    id_ = LogvekRoot::subscribe([this](const LogvekRawRecord& r) {
      entries.append({r.level, r.loggerName, LogvekItem::fromJsonStr(r.message), r.message});
    });
  }
  ~LogCapture() { LogvekRoot::unsubscribe(id_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Entries at level severe whose prefix is `prefix`.
  QList<Entry> severe(const QString& prefix) const {
    QList<Entry> out;
    for (const auto& e : entries)
      if (e.level == LogvekLevel::Severe && e.item.prefix.value_or(QString()) == prefix) out.append(e);
    return out;
  }
  // The decoded entries at a level.
  QList<LogvekItem> items(LogvekLevel level = LogvekLevel::Severe) const {
    QList<LogvekItem> out;
    for (const auto& e : entries)
      if (e.level == level) out.append(e.item);
    return out;
  }
  int count(LogvekLevel level = LogvekLevel::Severe) const { return items(level).size(); }
  // Severe entries with this prefix on this logger (any logger when empty).
  int countPrefix(const QString& prefix, const QString& logger = QString()) const {
    int n = 0;
    for (const auto& e : severe(prefix))
      if (logger.isEmpty() || e.logger == logger) ++n;
    return n;
  }
  void clear() { entries.clear(); }

  QList<Entry> entries;

private:
  int id_ = 0;
};

}  // namespace tnrtest
