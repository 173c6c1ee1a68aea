#pragma once
// One libmpv core behind a QObject. Everything that could wait on the core is
// sent asynchronously; libmpv's wakeup callback (called on mpv's own threads)
// only queues a drain of the event queue onto the Qt loop, where the events
// become signals. Nothing here blocks the UI thread for longer than a request
// takes to enqueue, apart from the explicit synchronous read `getProperty`.

#include "util_vek/json.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <mpv/client.h>

#include <atomic>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class TnrMpvClient_c : public QObject {
  Q_OBJECT
public:
  using Options = std::vector<std::pair<QByteArray, QByteArray>>;

  explicit TnrMpvClient_c(QObject* parent = nullptr);
  ~TnrMpvClient_c() override;
  TnrMpvClient_c(const TnrMpvClient_c&) = delete;
  TnrMpvClient_c& operator=(const TnrMpvClient_c&) = delete;

  // Creates and initialises the core: `preInit` options are set before
  // mpv_initialize, `postInit` after it. A failed option is logged and skipped;
  // only a core that cannot be created or initialised answers false.
  bool create(const Options& preInit, const Options& postInit);
  bool isValid() const { return handle_ != nullptr; }
  // Stops the core and frees it; idempotent. No signal is emitted afterwards.
  void destroy();

  // Asynchronous requests. The answer is libmpv's queueing status (< 0: not
  // sent); a failing reply is logged when it arrives.
  int setPropertyString(const QByteArray& name, const QByteArray& value);
  int setPropertyNode(const QByteArray& name, const Json& value);
  int setPropertyDouble(const QByteArray& name, double value);
  int setPropertyFlag(const QByteArray& name, bool value);
  int command(const QList<QByteArray>& args);

  // Synchronous read; takes the core's lock for a moment. For the engine
  // console and for tests, never for the play path.
  std::optional<Json> getProperty(const QByteArray& name) const;

  void observe(const QByteArray& name, mpv_format format);
  void requestLogMessages(const char* minLevel);
  void addHook(const QByteArray& name, int priority);
  void continueHook(quint64 id);

  // Requests whose reply has not arrived yet.
  int pendingReplies() const { return int(pending_.size()); }
  // Splits a command line the way mpv's input parser does for plain
  // arguments: blanks separate, "double quotes" with \-escapes, 'single quotes'.
  static QList<QByteArray> splitCommandString(const QString& text);
  // The error text of a libmpv status code.
  static QString errorText(int code);

Q_SIGNALS:
  // `value` is null when the property is unavailable.
  void propertyChanged(const QByteArray& name, const Json& value);
  void logMessage(const QByteArray& prefix, const QByteArray& level, const QString& text);
  void startFile();
  void fileLoaded();
  void playbackRestart();
  // mpv_end_file_reason and, for MPV_END_FILE_REASON_ERROR, the libmpv error code.
  void endFile(int reason, int error);
  void hookRun(const QByteArray& name, quint64 id);
  // A reply to one of our requests; `error` < 0 on failure.
  void requestReplied(quint64 id, int error);
  void shutdown();

private:
  static void onWakeup(void* ctx);
  void drain();
  void handleEvent(const mpv_event& e);
  quint64 track(const QByteArray& what);

  mpv_handle* handle_ = nullptr;
  std::atomic<bool> wakeupQueued_{false};
  quint64 nextRequestId_ = 1;
  std::unordered_map<quint64, QByteArray> pending_;
};
