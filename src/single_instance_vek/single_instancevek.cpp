/*
 * Lets one process per instance name own that name and receive the argument lists of later starts.
 * `signSingleInstanceSync` tries a lock file in the runtime folder. When it gets the lock, it
 * creates an owner that listens on a user-only local socket and records it in the `owned` map.
 * When another process holds the lock, it connects to that socket and writes the arguments as a
 * JSON array of strings. The owner buffers each client until it disconnects, enforces the size and
 * time limits, decodes the message and passes it to `onArgs`. `releaseAll` closes and deletes
 * every owner in the map.
 */
#include "single_instance_vek/single_instancevek.h"

#include "util_vek/json.h"
#include "util_vek/loggervek.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <map>

namespace {
// Owners by instance name. Entries are added only on a successful claim and removed only by
// `releaseAll`.
std::map<QString, SingleInstancevek*>& owned() {
  static std::map<QString, SingleInstancevek*> m;
  return m;
}

void reportError(const QString& what) {
  std::fprintf(stderr, "[MultiInstanceHandler]: ERROR: %s\n", what.toUtf8().constData());
  Loggervek::instance().warning("单实例消息错误", {what});
}

QString runtimeFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // Falls back to a per-user folder under the temp directory when the platform has no runtime
  // location. The permissions below restrict it to the owner.
  if (dir.isEmpty()) dir = QDir::tempPath() + "/tunaria-runtime-" + qEnvironmentVariable("USER");
  QDir().mkpath(dir);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir;
}
}  // namespace

SingleInstancevek::SingleInstancevek(QString name, ArgsHandler onArgs)
    : name_(std::move(name)), onArgs_(std::move(onArgs)) {}

QString SingleInstancevek::socketPath(const QString& name) { return runtimeFolder() + "/" + name + ".sock"; }

std::optional<QStringList> SingleInstancevek::decodeMessage(const QByteArray& bytes) {
  if (bytes.size() > kMaxMessage) {
    reportError(QString("message of %1 bytes is over the limit").arg(bytes.size()));
    return std::nullopt;
  }
  QByteArray body = bytes;
  // Everything from the first NUL byte on is ignored.
  if (int z = body.indexOf('\0'); z >= 0) body.truncate(z);
  // A stateless decoder judges this buffer alone, so `hasError` reports invalid UTF-8 in just this
  // message.
  QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = dec.decode(body);
  if (dec.hasError()) {
    reportError("message is not UTF-8");
    return std::nullopt;
  }
  Json j;
  try {
    j = jsonvek::parse(text);
  } catch (const std::exception& e) {
    reportError(QString("message is not JSON: ") + e.what());
    return std::nullopt;
  }
  if (!j.is_array()) {
    reportError("message is not a list");
    return std::nullopt;
  }
  QStringList out;
  // Non-string elements are kept as their JSON text, so [1,"a"] gives ["1", "a"].
  for (const auto& e : j) out << (e.is_string() ? QString::fromStdString(e.get<std::string>()) : jsonvek::dump(e));
  return out;
}

bool SingleInstancevek::listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString path = socketPath(name_);
  // The lock is ours, so a socket file left behind is from a process that died.
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    reportError("cannot listen on " + path + ": " + server_->errorString());
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstancevek::onNewConnection);
  return true;
}

void SingleInstancevek::onNewConnection() {
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    // The buffer is heap-allocated because the lambdas below share it; it is deleted when the
    // socket is destroyed. The timer is a child of the socket, so it also dies with the socket.
    auto* buffer = new QByteArray;
    auto* timer = new QTimer(s);
    timer->setSingleShot(true);
    timer->start(kClientTimeoutMs);
    connect(s, &QObject::destroyed, [buffer] { delete buffer; });
    connect(timer, &QTimer::timeout, s, [s] {
      reportError("client sent no complete message in time");
      s->abort();
      s->deleteLater();
    });
    connect(s, &QLocalSocket::readyRead, s, [s, buffer] {
      // The buffer is checked after each read, so a client that keeps sending past the limit is
      // cut off at once instead of being buffered.
      buffer->append(s->readAll());
      if (buffer->size() > kMaxMessage) {
        reportError(QString("message over %1 bytes").arg(kMaxMessage));
        s->abort();
        s->deleteLater();
      }
    });
    // A message counts as complete only when the client disconnects. The final `readAll` picks up
    // bytes that arrived with the close. An oversized buffer reaching here is dropped without
    // decoding.
    connect(s, &QLocalSocket::disconnected, s, [this, s, buffer] {
      buffer->append(s->readAll());
      if (!buffer->isEmpty() && buffer->size() <= kMaxMessage) {
        if (auto list = decodeMessage(*buffer); list && onArgs_) {
          try {
            onArgs_(*list);
          } catch (const std::exception& e) {
            reportError(e.what());
          }
        }
      } else if (buffer->isEmpty()) {
        reportError("client closed without a message");
      }
      s->deleteLater();
    });
  }
}

bool SingleInstancevek::sendArgs(const QString& path, const QStringList& args) {
  const QByteArray bytes = QByteArray::fromStdString(jsonvek::fromStringList(args).dump());
  QLocalSocket sock;
  // The owner may hold the lock but not listen yet: give it a moment.
  QElapsedTimer t;
  t.start();
  // Retries about every 50 ms plus up to 500 ms of waiting per attempt, and gives up once more
  // than 3000 ms have passed.
  while (true) {
    sock.connectToServer(path, QIODevice::WriteOnly);
    if (sock.waitForConnected(500)) break;
    if (t.elapsed() > 3000) {
      reportError("cannot reach the running instance: " + sock.errorString());
      return false;
    }
    QThread::msleep(50);
  }
  sock.write(bytes);
  // The write counts as successful if it was flushed within two seconds or nothing is left to
  // write.
  bool ok = sock.waitForBytesWritten(2000) || sock.bytesToWrite() == 0;
  sock.disconnectFromServer();
  if (sock.state() != QLocalSocket::UnconnectedState) sock.waitForDisconnected(1000);
  return ok;
}

// A name already owned in this process answers true at once. With `tryLock(0)` the call does not
// wait for the lock. LockFailedError means another process holds it, and the answer is false even
// if handing the arguments over failed.
bool SingleInstancevek::signSingleInstanceSync(const QStringList& args, const QString& name, ArgsHandler onArgs) {
  if (owned().count(name)) return true;
  auto lock = std::make_unique<QLockFile>(runtimeFolder() + "/" + name + ".lock");
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    if (lock->error() == QLockFile::LockFailedError) {
      sendArgs(socketPath(name), args);
      return false;
    }
    reportError("cannot take the instance lock for " + name);
    return true;  // run anyway rather than refuse to start
  }
  auto* self = new SingleInstancevek(name, std::move(onArgs));
  self->lock_ = std::move(lock);
  self->listen();
  owned()[name] = self;
  return true;
}

// `args` and `name` are taken by value so the coroutine owns its copies. The answer comes from the
// blocking call.
QCoro::Task<bool> SingleInstancevek::signSingleInstance(QStringList args, QString name, ArgsHandler onArgs) {
  co_return signSingleInstanceSync(args, name, std::move(onArgs));
}

void SingleInstancevek::releaseAll() {
  // The server is closed before the owner is deleted; the owner's lock file is released when
  // `lock_` is destroyed with it.
  for (auto& [n, s] : owned()) {
    if (s->server_) s->server_->close();
    delete s;
  }
  owned().clear();
}
