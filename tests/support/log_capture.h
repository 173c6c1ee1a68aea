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
  };
  LogCapture() {
    id_ = LogvekRoot::subscribe([this](const LogvekRawRecord& r) {
      entries.append({r.level, r.loggerName, LogvekItem::fromJsonStr(r.message)});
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

  QList<Entry> entries;

private:
  int id_ = 0;
};

}  // namespace tnrtest
