/*
 * Opens the two log files and subscribes a callback that writes each log record as one JSON line
 * followed by the separator. It also installs a Qt message handler that forwards critical and
 * fatal messages into the log. File handles and paths live in one static, guarded by a mutex and
 * shared by the callback, close and the path getters. initDo may run again: it reopens the files
 * and replaces the earlier subscription.
 */
#include "util/tnr_logger.h"

#include "util/tnr_paths.h"
#include "util_vek/loggervek.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {
// The mutex guards the paths and files. subscription is changed outside it, only by initDo and
// close.
struct LogFiles {
  std::mutex mutex;
  QString errPath, infoPath;
  std::unique_ptr<QFile> err, info;
  int subscription = 0;
};
LogFiles& files() {
  static LogFiles f;
  return f;
}

std::unique_ptr<QFile> prepare(const QString& path) {
  QFileInfo fi(path);
  TnrPaths::ensurePrivateFolder(fi.path());
  auto f = std::make_unique<QFile>(path);
  // A directory at the log path throws here instead of failing later at open.
  if (fi.exists() && !fi.isFile()) throw std::runtime_error(("log file is not a file: " + path).toStdString());
  QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
  // Example: a 7340032-byte file is emptied, while a 7340031-byte file is appended to.
  if (fi.exists() && fi.size() > TnrLogger::kMaxStartSize) mode = QIODevice::WriteOnly | QIODevice::Truncate;
  if (!f->open(mode)) throw std::runtime_error(("cannot open log file: " + path + ": " + f->errorString()).toStdString());
  // Owner-only read and write, set after opening so a newly created file gets it too.
  f->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  return f;
}
}  // namespace

QString TnrLogger::logFolder() { return TnrPaths::privateDirectory() + "/" + "/tunaria/" + "/log/"; }

void TnrLogger::initDo() {
  LogvekRoot::setLevel(LogvekLevel::Config);
  const QString base = TnrPaths::privateDirectory() + "/" + "/tunaria/";
  const QString errPath = base + "/log/error.log";
  const QString infoPath = base + "/log/info.log";
  // Both files are opened before any shared state changes, so a throw leaves the previous files
  // and subscription in place.
  auto err = prepare(errPath);
  auto info = prepare(infoPath);

  auto& f = files();
  {
    std::lock_guard g(f.mutex);
    f.errPath = errPath;
    f.infoPath = infoPath;
    f.err = std::move(err);
    f.info = std::move(info);
  }
  // Dropping the earlier callback keeps a repeated initDo from writing each record twice.
  if (f.subscription) LogvekRoot::unsubscribe(f.subscription);
  f.subscription = LogvekRoot::subscribe([](const LogvekRawRecord& r) {
    auto& lf = files();
    std::lock_guard g(lf.mutex);
    // Records with a level value of 900 or more go to the error file.
    QFile* out = static_cast<int>(r.level) >= 900 ? lf.err.get() : lf.info.get();
    // After close the handles are null, so a late record is dropped.
    if (!out) return;
    const QByteArray line = (LogvekRecord::getJsonStrByLogRecord(r) + kLogvekSeparator + "\n").toUtf8();
    out->write(line);
    // Flushed after every record, so the file is current if the process dies.
    out->flush();
  });
}

void TnrLogger::close() {
  auto& f = files();
  // The lock is taken before the handles are reset, so a callback already writing finishes before
  // its file is closed.
  if (f.subscription) LogvekRoot::unsubscribe(f.subscription);
  f.subscription = 0;
  std::lock_guard g(f.mutex);
  f.err.reset();
  f.info.reset();
}

QString TnrLogger::errLogFile() {
  std::lock_guard g(files().mutex);
  return files().errPath;
}

QString TnrLogger::infoLogFile() {
  std::lock_guard g(files().mutex);
  return files().infoPath;
}

namespace {
QtMessageHandler g_previousHandler = nullptr;

void qtMessageToLog(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  // Every message still reaches the previous handler or stderr below; only critical and fatal ones
  // are also logged.
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    const QString where = QString("%1:%2 %3")
                              .arg(QString::fromUtf8(ctx.file ? ctx.file : ""))
                              .arg(ctx.line)
                              .arg(QString::fromUtf8(ctx.function ? ctx.function : ""));
    Loggervek::instance().severe("Qt 运行错误",
                                 {QString::fromUtf8(ctx.category ? ctx.category : "Qt"), msg, where, QString()});
  }
  if (g_previousHandler)
    g_previousHandler(type, ctx, msg);
  else
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, ctx, msg).toLocal8Bit().constData());
}
}  // namespace

void tnrRouteQtMessagesToLog() {
  // Installing twice would make this handler its own predecessor and recurse without end.
  static bool installed = false;
  if (installed) return;
  installed = true;
  g_previousHandler = qInstallMessageHandler(qtMessageToLog);
}
