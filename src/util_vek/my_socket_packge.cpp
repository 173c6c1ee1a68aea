#include "util_vek/my_socket_packge.h"

#include <QStringDecoder>

struct MySocketLinkvek_c::State {
  bool alive = true;
  bool done = false;
  MySocketFrame_c frames;
  std::function<bool(const QString&)> onText;
  std::function<void()> onDone;
};

namespace {
const Loggervek& socketPackgeLog() {
  static const Loggervek log("MySocketPackge");
  return log;
}
}  // namespace

MySocketLinkvek_c::MySocketLinkvek_c(QTcpSocket* socket) : socket_(socket), state_(std::make_shared<State>()) {}

MySocketLinkvek_c::~MySocketLinkvek_c() {
  state_->alive = false;
  if (socket_) {
    QObject::disconnect(socket_, nullptr, nullptr, nullptr);
    socket_->abort();
    // May be inside one of the socket's own signals (a handler that drops its link).
    socket_->deleteLater();
  }
}

void MySocketLinkvek_c::listen(std::function<bool(const QString&)> onText, std::function<void()> onDone) {
  state_->onText = std::move(onText);
  state_->onDone = std::move(onDone);
  if (!socket_) return;
  std::shared_ptr<State> st = state_;
  auto finish = [st] {
    if (!st->alive || st->done) return;
    st->done = true;
    if (st->onDone) st->onDone();
  };
  QObject::connect(socket_, &QTcpSocket::readyRead, socket_, [this, st] {
    if (st->alive) readAvailable();
  });
  QObject::connect(socket_, &QTcpSocket::disconnected, socket_, finish);
  // What arrived before listen, and a stream that already ended, are handled
  // from the event loop like any later chunk.
  QTimer::singleShot(0, socket_, [this, st, finish] {
    if (!st->alive) return;
    if (socket_->bytesAvailable() > 0) readAvailable();
    if (st->alive && socket_ && socket_->state() == QAbstractSocket::UnconnectedState) finish();
  });
}

void MySocketLinkvek_c::readAvailable() {
  std::shared_ptr<State> st = state_;
  const QByteArray chunk = socket_->readAll();
  auto result = st->frames.feed(chunk, [&](QByteArrayView payload) {
    QStringDecoder utf8(QStringDecoder::Utf8);  // malformed sequences become U+FFFD
    const QString text = utf8.decode(payload);
    if (st->onText && !st->onText(text)) {
      socketPackgeLog().warning("丢弃无法解析的数据帧",
                                {QStringLiteral("bytes: %1").arg(payload.size())});
    }
    return st->alive && socket_ && socket_->state() != QAbstractSocket::UnconnectedState;
  });
  if (!st->alive) return;
  if (result == MySocketFrame_c::FeedResult::TooLarge) {
    socketPackgeLog().severe("数据帧过大，断开连接",
                             {QStringLiteral("limit: %1 bytes").arg(MySocketFrame_c::kMaxFrameBytes)});
    close();
  }
}

bool MySocketLinkvek_c::sendUint8List(const QByteArray& bytes) {
  if (!socket_) return false;
  if (bytes.size() > MySocketFrame_c::kMaxFrameBytes) {
    socketPackgeLog().severe("数据帧过大，未发送", {QStringLiteral("bytes: %1").arg(bytes.size())});
    return false;
  }
  socket_->write(MySocketFrame_c::encode(bytes));
  return true;
}

void MySocketLinkvek_c::close() {
  state_->frames.clear();
  if (socket_) socket_->close();
}

namespace mysocketpackge_detail {

// Waits for the end of a connection attempt: connected, failed or timed out.
// (QCoro's connectToHost waits out its whole time-out on a refusal.)
class SocketPackgeConnectAwaiter {
public:
  SocketPackgeConnectAwaiter(QTcpSocket* s, std::optional<std::chrono::milliseconds> timeout)
      : socket_(s), timeout_(timeout), timer_(std::make_unique<QTimer>()) {}
  // Moved only before it is awaited (the connections below capture `this`).
  SocketPackgeConnectAwaiter(SocketPackgeConnectAwaiter&&) = default;
  ~SocketPackgeConnectAwaiter() { disconnectAll(); }

  // What is awaited: a plain pointer to the named awaiter, free to copy (g++ 12
  // copies or destroys the object of a co_await expression more than once).
  struct Ref {
    SocketPackgeConnectAwaiter* a;
    bool await_ready() const noexcept { return a->await_ready(); }
    void await_suspend(std::coroutine_handle<> h) { a->await_suspend(h); }
    bool await_resume() const { return a->await_resume(); }
  };
  Ref ref() { return Ref{this}; }

  bool await_ready() const noexcept {
    // A bad host may fail inside connectToHost itself.
    return socket_->state() == QAbstractSocket::ConnectedState ||
           socket_->state() == QAbstractSocket::UnconnectedState;
  }
  void await_suspend(std::coroutine_handle<> h) {
    handle_ = h;
    conns_[0] = QObject::connect(socket_, &QAbstractSocket::connected, socket_, [this] { finish(); });
    conns_[1] = QObject::connect(socket_, &QAbstractSocket::errorOccurred, socket_, [this] { finish(); });
    conns_[2] = QObject::connect(socket_, &QAbstractSocket::stateChanged, socket_, [this](QAbstractSocket::SocketState st) {
      if (st == QAbstractSocket::UnconnectedState) finish();
    });
    if (timeout_) {
      timer_->setSingleShot(true);
      conns_[3] = QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { finish(); });
      timer_->start(*timeout_);
    }
  }
  bool await_resume() const { return socket_->state() == QAbstractSocket::ConnectedState; }

private:
  void finish() {
    if (finished_) return;
    finished_ = true;
    disconnectAll();
    timer_->stop();
    // Resume outside the socket's signal: the caller may delete the socket at once.
    QTimer::singleShot(0, [h = handle_] { h.resume(); });
  }
  void disconnectAll() {
    for (auto& c : conns_) QObject::disconnect(c);
  }

  QTcpSocket* socket_;
  std::optional<std::chrono::milliseconds> timeout_;
  std::coroutine_handle<> handle_;
  std::unique_ptr<QTimer> timer_;
  QMetaObject::Connection conns_[4];
  bool finished_ = false;
};

}  // namespace mysocketpackge_detail

QCoro::Task<QTcpSocket*> MySocketLinkvek_c::connectSocket(quint16 port, QString host,
                                                         std::optional<std::chrono::milliseconds> timeout) {
  auto socket = std::make_unique<QTcpSocket>();
  socket->connectToHost(host, port);
  mysocketpackge_detail::SocketPackgeConnectAwaiter connecting(socket.get(), timeout);
  auto connected = connecting.ref();
  const bool ok = co_await connected;
  if (!ok) {
    socket->abort();
    co_return nullptr;
  }
  co_return socket.release();
}
