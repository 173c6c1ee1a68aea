/*
 * Builds log records and sends them to subscribed sinks, and reads them back from stored text. A
 * Loggervek turns an item ({prefix, msg}) into JSON text and passes it to LogvekRoot::publish.
 * publish filters by a process-wide level, stamps the time and a sequence number, and calls every
 * listener under one lock. The record JSON stores that item text as a string under "content",
 * which LogvekRecord::fromJson parses again. Each parse path that fails falls back to keeping the
 * raw text rather than throwing to the caller.
 */
#include "util_vek/loggervek.h"

#include <QDateTime>

#include <map>
#include <mutex>

QString logvekLevelName(LogvekLevel level) {
  switch (level) {
    case LogvekLevel::Finest: return "FINEST";
    case LogvekLevel::Fine: return "FINE";
    case LogvekLevel::Config: return "CONFIG";
    case LogvekLevel::Info: return "INFO";
    case LogvekLevel::Warning: return "WARNING";
    case LogvekLevel::Severe: return "SEVERE";
  }
  // Reached only for values outside the enum.
  return "INFO";
}

Json LogvekItem::toJson() const {
  Json j = Json::object();
  // Absent fields are written as "" and [] rather than null. A round trip through fromJson
  // therefore yields a present but empty prefix.
  j["prefix"] = prefix.value_or(QString()).toStdString();
  j["msg"] = jsonvek::fromStringList(msg.value_or(QStringList()));
  return j;
}

QString LogvekItem::toJsonStr() const { return jsonvek::dump(toJson()); }

namespace {
// Keeps msg entries that are not strings as compact JSON text. Example: 42 gives "42" and true
// gives "true".
QString jsonValueText(const Json& v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return jsonvek::dump(v);
}
}  // namespace

LogvekItem LogvekItem::fromJson(const Json& j) {
  LogvekItem it;
  if (!j.is_object()) throw std::runtime_error("log entry is not an object");
  if (auto p = j.find("prefix"); p != j.end() && !p->is_null()) {
    if (!p->is_string()) throw std::runtime_error("prefix is not a text");
    it.prefix = QString::fromStdString(p->get<std::string>());
  }
  if (auto m = j.find("msg"); m != j.end() && !m->is_null()) {
    if (!m->is_array()) throw std::runtime_error("msg is not a list");
    QStringList l;
    for (const auto& e : *m) l << jsonValueText(e);
    it.msg = l;
  }
  return it;
}

// Any parse or shape error gives an item whose single msg line is the raw text and whose prefix is
// unset.
LogvekItem LogvekItem::fromJsonStr(const QString& text) {
  try {
    return fromJson(jsonvek::parse(text));
  } catch (...) {
    LogvekItem it;
    it.msg = QStringList{text};
    return it;
  }
}

QString LogvekItem::toString() const {
  return QString("{prefix: %1, msg: [%2]}").arg(prefix.value_or(QString()), msg.value_or(QStringList()).join(", "));
}

// The message goes under both "message" and "content". In log(), it is the item's JSON text, which
// fromJson later reads back as a LogvekItem.
QString LogvekRecord::getJsonStr(LogvekLevel level, const QString& loggerName, const QString& message,
                                 qint64 sequenceNumber, qint64 timeMs) {
  Json j = Json::object();
  j["levelValue"] = static_cast<int>(level);
  j["levelName"] = logvekLevelName(level).toStdString();
  j["message"] = message.toStdString();
  j["loggerName"] = loggerName.toStdString();
  j["time"] = timeMs;
  j["sequenceNumber"] = sequenceNumber;
  j["content"] = message.toStdString();
  return jsonvek::dump(j);
}

QString LogvekRecord::getJsonStrByLogRecord(const LogvekRawRecord& r) {
  return getJsonStr(r.level, r.loggerName, r.message, r.sequenceNumber, r.timeMs);
}

namespace {
// A missing or null key gives the default, and a wrong type throws. The integer branch accepts
// only JSON integers, so 1.5 throws.
template <typename T>
T readOr(const Json& j, const char* key, T def) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return def;
  if constexpr (std::is_same_v<T, QString>) {
    if (!it->is_string()) throw std::runtime_error(std::string(key) + " is not a text");
    return QString::fromStdString(it->get<std::string>());
  } else {
    if (!it->is_number_integer()) throw std::runtime_error(std::string(key) + " is not an integer");
    return it->get<T>();
  }
}
}  // namespace

LogvekRecord LogvekRecord::fromJson(const Json& j) {
  if (!j.is_object()) throw std::runtime_error("log record is not an object");
  LogvekRecord r;
  r.levelName = readOr<QString>(j, "levelName", QString());
  r.levelValue = readOr<int>(j, "levelValue", -777);
  r.message = readOr<QString>(j, "message", QString());
  r.timeMs = readOr<qint64>(j, "time", 0);
  // Content that is not item JSON still becomes an item, with the text as its one msg line.
  r.content = LogvekItem::fromJsonStr(readOr<QString>(j, "content", QString()));
  r.loggerName = readOr<QString>(j, "loggerName", QString());
  r.sequenceNumber = readOr<qint64>(j, "sequenceNumber", -1);
  return r;
}

LogvekRecord LogvekRecord::fromJsonStr(const QString& text) {
  try {
    return fromJson(jsonvek::parse(text));
  } catch (...) {
    // The other fields keep their member defaults.
    LogvekRecord r;
    r.message = text;
    r.content = LogvekItem();
    return r;
  }
}

Json LogvekRecord::toJson() const {
  Json j = Json::object();
  j["levelValue"] = levelValue;
  j["levelName"] = levelName.toStdString();
  j["message"] = message.toStdString();
  j["loggerName"] = loggerName.toStdString();
  j["time"] = timeMs;
  j["sequenceNumber"] = sequenceNumber;
  // Nested as a string, not an object, matching the form written by getJsonStr.
  j["content"] = content.toJsonStr().toStdString();
  return j;
}

QString LogvekRecord::toString() const { return jsonvek::dump(toJson()); }

namespace {
struct RootState {
  // Recursive because listeners run under this lock. A listener may then call publish, subscribe
  // or setLevel on the same thread without deadlocking.
  std::recursive_mutex mutex;
  LogvekLevel level = LogvekLevel::Config;
  qint64 sequence = 0;
  // Ids start at 1 and are never reused, even after unsubscribe.
  int nextId = 1;
  std::map<int, LogvekRoot::Listener> listeners;
};
RootState& rootState() {
  static RootState s;
  return s;
}
}  // namespace

void LogvekRoot::setLevel(LogvekLevel level) {
  std::lock_guard g(rootState().mutex);
  rootState().level = level;
}

LogvekLevel LogvekRoot::level() {
  std::lock_guard g(rootState().mutex);
  return rootState().level;
}

int LogvekRoot::subscribe(Listener l) {
  std::lock_guard g(rootState().mutex);
  int id = rootState().nextId++;
  rootState().listeners[id] = std::move(l);
  return id;
}

void LogvekRoot::unsubscribe(int id) {
  std::lock_guard g(rootState().mutex);
  rootState().listeners.erase(id);
}

void LogvekRoot::publish(LogvekLevel level, const QString& loggerName, const QString& message) {
  auto& s = rootState();
  std::lock_guard g(s.mutex);
  // Dropped records take no sequence number, so the numbers count only published records.
  if (static_cast<int>(level) < static_cast<int>(s.level)) return;
  LogvekRawRecord r{level, message, loggerName, QDateTime::currentMSecsSinceEpoch(), s.sequence++};
  // std::map calls listeners in id order, which is the order they subscribed.
  for (auto& [id, l] : s.listeners) {
    try {
      l(r);
    } catch (...) {
      // A broken sink must never break the caller.
    }
  }
}

Loggervek& Loggervek::instance() {
  static Loggervek global("Global");
  return global;
}

// Errors while serializing or publishing are swallowed, so logging never throws to the caller.
void Loggervek::log(LogvekLevel level, const LogvekItem& item) const {
  try {
    LogvekRoot::publish(level, name_, item.toJsonStr());
  } catch (...) {
  }
}

// Blank pieces between separators are skipped. prepend reverses the file order, so pieces A, B, C
// give [C, B, A].
QList<LogvekRecord> logvekReadRecords(const QString& fileText) {
  QList<LogvekRecord> out;
  const auto pieces = fileText.split(QString::fromLatin1(kLogvekSeparator));
  for (const auto& p : pieces) {
    if (p.trimmed().isEmpty()) continue;
    out.prepend(LogvekRecord::fromJsonStr(p));
  }
  return out;
}
