#pragma once
// Whole messages of type T over a TCP socket, one length-prefixed UTF-8 frame
// each (MySocketFrame_c). Serves both ends: wrap an accepted socket, or
// connect(). The link between the main and overlay processes and the LAN
// event socket run on it.

#include "util_vek/loggervek.h"
#include "util_vek/my_socket_frame.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Untyped half: socket, buffer, delivery of texts.
class MySocketLinkvek_c {
public:
  // Takes ownership of the socket.
  explicit MySocketLinkvek_c(QTcpSocket* socket);
  ~MySocketLinkvek_c();
  MySocketLinkvek_c(const MySocketLinkvek_c&) = delete;
  MySocketLinkvek_c& operator=(const MySocketLinkvek_c&) = delete;

  // onText gets each frame's text (malformed UTF-8 replaced); answering false
  // drops that frame (logged) and goes on with the next. onDone runs once when
  // the stream ends. Bytes that arrived before listen are delivered too.
  void listen(std::function<bool(const QString&)> onText, std::function<void()> onDone);
  // One frame in one write; false (logged, nothing sent) above the frame cap or without a socket.
  bool sendUint8List(const QByteArray& bytes);
  void close();
  QTcpSocket* socket() const { return socket_; }

  // Connects within the timeout (none: no limit); null on any failure.
  static QCoro::Task<QTcpSocket*> connectSocket(quint16 port, QString host,
                                                std::optional<std::chrono::milliseconds> timeout);

private:
  struct State;
  void readAvailable();
  QPointer<QTcpSocket> socket_;
  std::shared_ptr<State> state_;
};

template <class T>
class MySocketPackge_c {
public:
  using Reader = std::function<std::optional<T>(const QString&)>;
  using Writer = std::function<QString(const T&)>;

  // Wraps an already connected socket (the accepting side); takes ownership.
  MySocketPackge_c(QTcpSocket* socket, Reader reader, Writer writer)
      : link_(socket), reader_(std::move(reader)), writer_(std::move(writer)) {}

  // None when the connection fails (refused, timed out, bad host). Never throws.
  static QCoro::Task<std::unique_ptr<MySocketPackge_c>> connect(
      quint16 port, QString host, Reader reader, Writer writer,
      std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
    auto connecting = MySocketLinkvek_c::connectSocket(port, std::move(host), timeout);
    QTcpSocket* s = co_await connecting;
    if (!s) co_return std::unique_ptr<MySocketPackge_c>();
    co_return std::make_unique<MySocketPackge_c>(s, std::move(reader), std::move(writer));
  }

  // onData gets every message in order; an exception it throws is caught and
  // ignored. A frame the reader rejects is dropped alone.
  void listen(std::function<void(const T&)> onData, std::function<void()> onDone) {
    link_.listen(
        [reader = reader_, onData = std::move(onData)](const QString& text) -> bool {
          std::optional<T> msg;
          try {
            msg = reader(text);
          } catch (...) {
            return false;
          }
          if (!msg) return false;
          if (onData) {
            try {
              onData(*msg);
            } catch (...) {
            }
          }
          return true;
        },
        std::move(onDone));
  }

  bool send(const T& message) { return sendString(writer_(message)); }
  bool sendString(const QString& text) { return sendUint8List(text.toUtf8()); }
  bool sendUint8List(const QByteArray& bytes) { return link_.sendUint8List(bytes); }
  void close() { link_.close(); }
  QTcpSocket* socket() const { return link_.socket(); }

private:
  MySocketLinkvek_c link_;
  Reader reader_;
  Writer writer_;
};
