#pragma once
// A small HTTP/1.1 server on QTcpServer: any method, keep-alive, byte ranges,
// bodies streamed from a file or a device, and caps on header and body size.
// Qt 6.4's QHttpServer buffers whole files and ignores ranges, hence this one.
//
// A handler is a coroutine that gets a copy of the request and answers a
// response; it runs on the event loop, one request at a time per connection.

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QIODevice;

using HttpHeadersvek = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequestvek_c {
  QByteArray method;   // as sent, e.g. "GET"
  QByteArray target;   // the request target as sent, e.g. "/a%20b?x=1"
  QByteArray version;  // "HTTP/1.1" or "HTTP/1.0"
  QString path;        // the target's path, percent-decoded
  QUrlQuery query;
  HttpHeadersvek headers;  // in order received
  QByteArray body;
  QHostAddress peerAddress;
  quint16 peerPort = 0;
  quint16 localPort = 0;

  // The first value of a header, by name without regard to case; empty when absent.
  QByteArray header(const QByteArray& name) const;
  bool hasHeader(const QByteArray& name) const;
};

struct HttpResponsevek_c {
  int status = 200;
  HttpHeadersvek headers;
  QByteArray body;  // used when neither filePath nor device is set
  // Streamed from this file (opened when the answer is written).
  QString filePath;
  // Streamed from this device, already open for reading. A sequential device is
  // read as data arrives, until it reports the end of its read channel.
  std::shared_ptr<QIODevice> device;
  qint64 deviceSize = -1;  // -1: unknown, sent chunked
  // Answer "Range" requests with 206 on files and seekable devices of known size.
  bool ranges = true;
  // Close the connection without answering (fault injection in tests, refused peers).
  bool drop = false;

  void setHeader(const QByteArray& name, const QByteArray& value);  // replaces the same name
  QByteArray header(const QByteArray& name) const;

  static HttpResponsevek_c text(int status, const QByteArray& body,
                                const QByteArray& contentType = "text/plain; charset=utf-8");
  static HttpResponsevek_c file(const QString& path, const QByteArray& contentType = "application/octet-stream");
  static HttpResponsevek_c stream(std::shared_ptr<QIODevice> device, qint64 size,
                                  const QByteArray& contentType = "application/octet-stream");
  static HttpResponsevek_c dropped();
};

struct HttpServervekOptions_c {
  int maxHeaderBytes = 32 * 1024;         // request line and headers; more gives 431
  qint64 maxBodyBytes = 8 * 1024 * 1024;  // more gives 413
  int idleTimeoutMs = 60000;              // an idle keep-alive connection is closed after this
  int maxConnections = 256;               // further connections are closed at once
};

class HttpConnectionvek_c;

class HttpServervek_c : public QObject {
  Q_OBJECT
public:
  using Handler = std::function<QCoro::Task<HttpResponsevek_c>(HttpRequestvek_c)>;

  explicit HttpServervek_c(Handler handler, HttpServervekOptions_c options = {}, QObject* parent = nullptr);
  ~HttpServervek_c() override;

  // Port 0 picks a free port. False (and logged) when the address cannot be bound.
  bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
  void close();
  bool isListening() const;
  quint16 port() const;
  QHostAddress address() const;
  // "http://127.0.0.1:<port>" (no trailing "/").
  QString baseUrl() const;

  const HttpServervekOptions_c& options() const { return options_; }
  const Handler& handler() const { return handler_; }
  int connectionCount() const { return connections_.size(); }

private:
  void onNewConnection();
  friend class HttpConnectionvek_c;
  void forget(HttpConnectionvek_c* c);

  Handler handler_;
  HttpServervekOptions_c options_;
  QTcpServer* server_ = nullptr;
  QList<HttpConnectionvek_c*> connections_;
};

// One client connection: parses requests in turn and writes their answers.
class HttpConnectionvek_c : public QObject {
  Q_OBJECT
public:
  HttpConnectionvek_c(QTcpSocket* socket, HttpServervek_c* server);
  ~HttpConnectionvek_c() override;

private:
  enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkTrailer, Handling, Writing, Closing };

  void onReadyRead();
  void parse();
  bool parseHead(qsizetype end);
  bool parseChunks();
  void dispatch();
  QCoro::Task<void> runHandler(HttpRequestvek_c request);
  void startAnswer(HttpResponsevek_c response);
  void fail(int status, const QByteArray& text);
  void writeHead(int status, const HttpHeadersvek& headers, qint64 length, bool chunked);
  void pump();
  void finishAnswer();
  void closeSoon();
  void armIdle();

  QPointer<HttpServervek_c> server_;
  QTcpSocket* socket_;
  QByteArray buffer_;
  Stage stage_ = Stage::Head;
  HttpRequestvek_c request_;
  qint64 bodyLeft_ = 0;
  bool keepAlive_ = true;
  bool headOnly_ = false;
  QByteArray reqVersion_;
  QByteArray reqRange_;
  QTimer idle_;

  // Body being written.
  std::shared_ptr<QIODevice> out_;
  qint64 outLeft_ = 0;  // -1: until the device ends
  bool outChunked_ = false;
  bool outEnded_ = false;
};
