#pragma once
// Structured logging: named loggers, levels, a process-wide record stream.
// An entry is a title (prefix) and detail lines (msg); its JSON text is the
// record's message.

#include "util_vek/json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum class LogvekLevel : int { Finest = 300, Fine = 500, Config = 700, Info = 800, Warning = 900, Severe = 1000 };

QString logvekLevelName(LogvekLevel level);

struct LogvekItem {
  std::optional<QString> prefix;
  std::optional<QStringList> msg;

  LogvekItem() = default;
  LogvekItem(QString p, QStringList m) : prefix(std::move(p)), msg(std::move(m)) {}

  Json toJson() const;
  QString toJsonStr() const;
  // "msg" when present must be a list; each element becomes its text form. Throws on a wrong type.
  static LogvekItem fromJson(const Json& j);
  // Never fails: a text that does not read gives {no prefix, msg [the text]}.
  static LogvekItem fromJsonStr(const QString& text);
  QString toString() const;
};

// What the facility hands to subscribers.
struct LogvekRawRecord {
  LogvekLevel level = LogvekLevel::Info;
  QString message;
  QString loggerName;
  qint64 timeMs = 0;
  qint64 sequenceNumber = 0;
};

// One record as stored in (and read back from) the log files.
struct LogvekRecord {
  QString levelName;
  int levelValue = -777;
  QString message;
  QString loggerName;
  qint64 timeMs = 0;
  qint64 sequenceNumber = -1;
  LogvekItem content;

  static QString getJsonStr(LogvekLevel level, const QString& loggerName, const QString& message,
                            qint64 sequenceNumber, qint64 timeMs);
  static QString getJsonStrByLogRecord(const LogvekRawRecord& r);
  // Present values of the wrong type throw.
  static LogvekRecord fromJson(const Json& j);
  // Never fails: unreadable text gives a record holding the raw text as message.
  static LogvekRecord fromJsonStr(const QString& text);
  Json toJson() const;
  QString toString() const;
};

// The hub every named logger reports to: one threshold, one sequence, subscribers.
class LogvekRoot {
public:
  using Listener = std::function<void(const LogvekRawRecord&)>;
  static void setLevel(LogvekLevel level);
  static LogvekLevel level();
  // Answers an id for unsubscribe.
  static int subscribe(Listener l);
  static void unsubscribe(int id);
  static void publish(LogvekLevel level, const QString& loggerName, const QString& message);
};

class Loggervek {
public:
  explicit Loggervek(QString name) : name_(std::move(name)) {}
  // The shared logger named "Global".
  static Loggervek& instance();

  const QString& name() const { return name_; }
  void log(LogvekLevel level, const LogvekItem& item) const;
  void config(const LogvekItem& item) const { log(LogvekLevel::Config, item); }
  void info(const LogvekItem& item) const { log(LogvekLevel::Info, item); }
  void warning(const LogvekItem& item) const { log(LogvekLevel::Warning, item); }
  void severe(const LogvekItem& item) const { log(LogvekLevel::Severe, item); }
  void config(const QString& prefix, const QStringList& msg = {}) const { config(LogvekItem(prefix, msg)); }
  void info(const QString& prefix, const QStringList& msg = {}) const { info(LogvekItem(prefix, msg)); }
  void warning(const QString& prefix, const QStringList& msg = {}) const { warning(LogvekItem(prefix, msg)); }
  void severe(const QString& prefix, const QStringList& msg = {}) const { severe(LogvekItem(prefix, msg)); }

private:
  QString name_;
};

// The separator written after every record in the log files.
inline constexpr const char* kLogvekSeparator = "\r\n\r\n----SonavelMusic----\r\n\r\n";

// Splits a log file's text into records, last first; damaged pieces become raw records.
QList<LogvekRecord> logvekReadRecords(const QString& fileText);
