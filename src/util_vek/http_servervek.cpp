/*
 * A small HTTP/1.0 and HTTP/1.1 server on QTcpServer. Each accepted socket becomes a connection
 * that moves through stages: the head is parsed, then a body framed by Content-Length or chunked
 * encoding, then the request goes to the server's coroutine handler. startAnswer frames the
 * handler's response and pump streams its source to the socket with backpressure; afterwards the
 * connection either returns to reading the next head (keep-alive, pipelined requests included) or
 * closes. The server keeps a list of live connections, from which each connection removes itself
 * when destroyed.
 */
#include "util_vek/http_servervek.h"

#include "util_vek/loggervek.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {

// Each read from the body source is at most 64 KiB, and pump stops reading while 256 KiB or more
// wait unsent in the socket, so a large file is never loaded whole; bytesWritten resumes it.
constexpr qint64 kHttpvekChunk = 64 * 1024;
constexpr qint64 kHttpvekHighWater = 256 * 1024;

Loggervek& httpvekLog() {
  static Loggervek log("HttpServervek");
  return log;
}

// Codes without an entry get a generic reason phrase; the number itself is still sent.
QByteArray httpvekReason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
  }
}

// Checks method and header names against the HTTP token characters; an empty name is rejected.
bool httpvekIsToken(const QByteArray& s) {
  if (s.isEmpty()) return false;
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    QByteArray("!#$%&'*+-.^_`|~").contains(c);
    if (!ok) return false;
  }
  return true;
}

// startAnswer drops the source for these statuses and writeHead then sends no Content-Length.
bool httpvekNoBodyStatus(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

// One "bytes=" range against a size. Answers {start, end} inclusive, {-1,-1} for
// "not satisfiable" and nothing when the header is to be ignored (bad or several ranges).
std::optional<std::pair<qint64, qint64>> httpvekParseRange(const QByteArray& value, qint64 size) {
  static const QRegularExpression re(R"(^\s*bytes\s*=\s*(\d*)\s*-\s*(\d*)\s*$)");
  const auto m = re.match(QString::fromLatin1(value));
  if (!m.hasMatch()) return std::nullopt;
  const QString a = m.captured(1), b = m.captured(2);
  // "bytes=-" names neither end and is ignored.
  if (a.isEmpty() && b.isEmpty()) return std::nullopt;
  bool ok1 = true, ok2 = true;
  // For size 1000, "bytes=-200" gives {800,999}, "bytes=-5000" clamps to {0,999}, and "bytes=-0"
  // or an empty resource is not satisfiable.
  if (a.isEmpty()) {  // suffix: the last N bytes
    const qint64 n = b.toLongLong(&ok2);
    if (!ok2) return std::nullopt;
    if (n == 0 || size == 0) return std::make_pair(qint64(-1), qint64(-1));
    return std::make_pair(std::max<qint64>(0, size - n), size - 1);
  }
  // For size 1000, "bytes=500-" gives {500,999}, "bytes=500-2000" clamps to {500,999},
  // "bytes=1000-" is not satisfiable and "bytes=9-3" is ignored, so the full body is sent.
  const qint64 start = a.toLongLong(&ok1);
  qint64 end = b.isEmpty() ? size - 1 : b.toLongLong(&ok2);
  if (!ok1 || !ok2) return std::nullopt;
  if (!b.isEmpty() && end < start) return std::nullopt;
  if (start >= size) return std::make_pair(qint64(-1), qint64(-1));
  end = std::min(end, size - 1);
  return std::make_pair(start, end);
}

}  // namespace

// ---- request / response ----------------------------------------------------

QByteArray HttpRequestvek_c::header(const QByteArray& name) const {
  // Names compare without case; the first match wins, and an absent header gives an empty array
  // (hasHeader tells the two apart).
  for (const auto& [k, v] : headers)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

bool HttpRequestvek_c::hasHeader(const QByteArray& name) const {
  for (const auto& h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void HttpResponsevek_c::setHeader(const QByteArray& name, const QByteArray& value) {
  // Every header of that name, in any case, is replaced by one entry at the end.
  headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
  headers.append({name, value});
}

QByteArray HttpResponsevek_c::header(const QByteArray& name) const {
  for (const auto& [k, v] : headers)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

HttpResponsevek_c HttpResponsevek_c::text(int status, const QByteArray& body, const QByteArray& contentType) {
  HttpResponsevek_c r;
  r.status = status;
  r.body = body;
  r.setHeader("Content-Type", contentType);
  return r;
}

HttpResponsevek_c HttpResponsevek_c::file(const QString& path, const QByteArray& contentType) {
  HttpResponsevek_c r;
  // Only the path is recorded; startAnswer opens the file and turns a failed open into a 404.
  r.filePath = path;
  r.setHeader("Content-Type", contentType);
  return r;
}

HttpResponsevek_c HttpResponsevek_c::stream(std::shared_ptr<QIODevice> device, qint64 size,
                                            const QByteArray& contentType) {
  HttpResponsevek_c r;
  r.device = std::move(device);
  // A negative size means unknown length: the answer is then sent chunked, or without a length
  // until the connection closes.
  r.deviceSize = size;
  r.setHeader("Content-Type", contentType);
  return r;
}

HttpResponsevek_c HttpResponsevek_c::dropped() {
  HttpResponsevek_c r;
  // startAnswer aborts the socket for such a response without writing anything.
  r.drop = true;
  return r;
}

// ---- server ------------------------------------------------------------------

HttpServervek_c::HttpServervek_c(Handler handler, HttpServervekOptions_c options, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), options_(options), server_(new QTcpServer(this)) {
  connect(server_, &QTcpServer::newConnection, this, &HttpServervek_c::onNewConnection);
}

HttpServervek_c::~HttpServervek_c() {
  // The list is taken out first because each deleted connection's destructor calls forget, which
  // must not change the list being iterated.
  const auto cs = std::exchange(connections_, {});
  for (auto* c : cs) delete c;
}

bool HttpServervek_c::listen(const QHostAddress& address, quint16 port) {
  if (server_->listen(address, port)) return true;
  httpvekLog().severe("HTTP 服务监听失败", {address.toString() + ":" + QString::number(port), server_->errorString()});
  return false;
}

void HttpServervek_c::close() { server_->close(); }
bool HttpServervek_c::isListening() const { return server_->isListening(); }
quint16 HttpServervek_c::port() const { return server_->serverPort(); }
QHostAddress HttpServervek_c::address() const { return server_->serverAddress(); }

QString HttpServervek_c::baseUrl() const {
  const QHostAddress a = address();
  const QString host = a.protocol() == QAbstractSocket::IPv6Protocol ? "[" + a.toString() + "]" : a.toString();
  return QString("http://%1:%2").arg(host).arg(port());
}

void HttpServervek_c::onNewConnection() {
  while (server_->hasPendingConnections()) {
    QTcpSocket* s = server_->nextPendingConnection();
    // Sockets beyond maxConnections are aborted at once, not queued.
    if (connections_.size() >= options_.maxConnections) {
      s->abort();
      s->deleteLater();
      continue;
    }
    connections_.append(new HttpConnectionvek_c(s, this));
  }
}

void HttpServervek_c::forget(HttpConnectionvek_c* c) { connections_.removeAll(c); }

// ---- connection --------------------------------------------------------------

HttpConnectionvek_c::HttpConnectionvek_c(QTcpSocket* socket, HttpServervek_c* server)
    : QObject(server), server_(server), socket_(socket) {
  // The socket dies with the connection; the idle timer aborts a connection that stays quiet for
  // idleTimeoutMs while a request is being read or between keep-alive requests.
  socket_->setParent(this);
  idle_.setSingleShot(true);
  connect(&idle_, &QTimer::timeout, this, [this] {
    stage_ = Stage::Closing;
    socket_->abort();
  });
  connect(socket_, &QTcpSocket::readyRead, this, &HttpConnectionvek_c::onReadyRead);
  // Each flush of the socket lets pump refill it while an answer is being written.
  connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
    if (stage_ == Stage::Writing) pump();
  });
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    stage_ = Stage::Closing;
    out_.reset();
    deleteLater();
  });
  armIdle();
  // Data may have arrived before readyRead was connected.
  if (socket_->bytesAvailable() > 0) onReadyRead();
}

HttpConnectionvek_c::~HttpConnectionvek_c() {
  if (server_) server_->forget(this);
}

void HttpConnectionvek_c::armIdle() {
  if (server_) idle_.start(server_->options().idleTimeoutMs);
}

void HttpConnectionvek_c::onReadyRead() {
  // Once closing, or with the server gone, input is read and discarded so it does not pile up.
  if (stage_ == Stage::Closing || !server_) {
    socket_->readAll();
    return;
  }
  buffer_ += socket_->readAll();
  const auto& o = server_->options();
  // Pipelined requests wait in the buffer; a peer that floods it is cut off.
  if (buffer_.size() > qint64(o.maxHeaderBytes) + o.maxBodyBytes + 4096) {
    stage_ = Stage::Closing;
    socket_->abort();
    return;
  }
  // The idle timer is only rearmed while a request is being read, so a slow handler or a long
  // write is not cut off.
  if (stage_ == Stage::Head || stage_ == Stage::Body) armIdle();
  parse();
}

void HttpConnectionvek_c::parse() {
  if (!server_) return;
  const auto& o = server_->options();
  for (;;) {
    switch (stage_) {
      case Stage::Head: {
        // Blank lines before a request line are skipped.
        while (buffer_.startsWith("\r\n") || buffer_.startsWith("\n"))
          buffer_.remove(0, buffer_.startsWith("\r\n") ? 2 : 1);
        // The head ends at the first blank line, CRLF or bare LF, whichever comes first; sep is
        // the terminator's length, e.g. "GET / HTTP/1.1\n\n" ends at 14 with sep 2.
        qsizetype end = buffer_.indexOf("\r\n\r\n");
        qsizetype sep = 4;
        const qsizetype lf = buffer_.indexOf("\n\n");
        if (lf >= 0 && (end < 0 || lf < end)) {
          end = lf;
          sep = 2;
        }
        if (end < 0) {
          if (buffer_.size() > o.maxHeaderBytes) fail(431, "header too large");
          return;
        }
        if (end + sep > o.maxHeaderBytes) {
          fail(431, "header too large");
          return;
        }
        // On failure fail has cleared the buffer and set Closing, so returning stops the loop; on
        // success the loop continues into the body stage parseHead chose, so a bodiless request is
        // dispatched in this same call.
        const bool ok = parseHead(end);
        buffer_.remove(0, end + sep);
        if (!ok) return;
        continue;
      }
      case Stage::Body:
        // Bytes past the body stay in the buffer as the next pipelined request, parsed again from
        // finishAnswer.
        if (buffer_.size() < bodyLeft_) return;
        request_.body = buffer_.left(bodyLeft_);
        buffer_.remove(0, bodyLeft_);
        dispatch();
        return;
      case Stage::ChunkSize:
      case Stage::ChunkData:
      case Stage::ChunkTrailer:
        if (parseChunks()) dispatch();
        return;
      // While a request is handled or answered, further pipelined bytes wait in the buffer.
      case Stage::Handling:
      case Stage::Writing:
      case Stage::Closing:
        return;
    }
  }
}

bool HttpConnectionvek_c::parseHead(qsizetype end) {
  const auto& o = server_->options();
  // Splitting at LF and chopping a trailing CR accepts both line endings.
  QList<QByteArray> lines = buffer_.left(end).split('\n');
  for (auto& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  const QList<QByteArray> first = lines.value(0).split(' ');
  request_ = HttpRequestvek_c{};
  // The request line needs exactly three single-space-separated parts, e.g. "GET /a?b=1 HTTP/1.1";
  // a double space yields an empty part and a 400.
  if (first.size() != 3 || !httpvekIsToken(first[0]) || first[1].isEmpty()) {
    fail(400, "bad request line");
    return false;
  }
  request_.method = first[0];
  request_.target = first[1];
  request_.version = first[2];
  if (request_.version != "HTTP/1.1" && request_.version != "HTTP/1.0") {
    // E.g. "HTTP/2.0" gets 505 and "FOO/1.1" gets 400.
    fail(request_.version.startsWith("HTTP/") ? 505 : 400, "unsupported version");
    return false;
  }
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& l = lines[i];
    const qsizetype colon = l.indexOf(':');
    // A line starting with space or tab is a folded continuation and is refused like a line with
    // no name before its colon.
    if (colon <= 0 || l.startsWith(' ') || l.startsWith('\t') || !httpvekIsToken(l.left(colon))) {
      fail(400, "bad header line");
      return false;
    }
    request_.headers.append({l.left(colon), l.mid(colon + 1).trimmed()});
  }

  QByteArray rawPath = request_.target, rawQuery;
  // Absolute-form targets are reduced to path and query, origin-form splits at the first '?', and
  // otherwise only "*" is accepted.
  if (rawPath.startsWith("http://") || rawPath.startsWith("https://")) {
    const QUrl u = QUrl::fromEncoded(rawPath);
    rawPath = u.path(QUrl::FullyEncoded).toUtf8();
    if (rawPath.isEmpty()) rawPath = "/";
    rawQuery = u.query(QUrl::FullyEncoded).toUtf8();
  } else if (rawPath.startsWith('/')) {
    const qsizetype q = rawPath.indexOf('?');
    if (q >= 0) {
      rawQuery = rawPath.mid(q + 1);
      rawPath = rawPath.left(q);
    }
  } else if (rawPath != "*") {
    fail(400, "bad request target");
    return false;
  }
  // The path is percent-decoded only after the query is split off, so an encoded '?' stays part of
  // the path.
  request_.path = QUrl::fromPercentEncoding(rawPath);
  request_.query = QUrlQuery(QString::fromUtf8(rawQuery));
  request_.peerAddress = socket_->peerAddress();
  request_.peerPort = socket_->peerPort();
  request_.localPort = socket_->localPort();

  const QByteArray conn = request_.header("Connection").toLower();
  // HTTP/1.1 keeps the connection unless Connection contains close; HTTP/1.0 closes unless it
  // contains keep-alive (substring match on the lowered value).
  keepAlive_ = request_.version == "HTTP/1.1" ? !conn.contains("close") : conn.contains("keep-alive");

  // Framing of the body; both headers together are refused (request smuggling).
  QList<QByteArray> lengths;
  // Every Content-Length is collected so that differing duplicates can be refused.
  for (const auto& [k, v] : request_.headers)
    if (k.compare("Content-Length", Qt::CaseInsensitive) == 0) lengths << v;
  const QByteArray te = request_.header("Transfer-Encoding").trimmed().toLower();
  if (!te.isEmpty()) {
    if (!lengths.isEmpty()) {
      fail(400, "both content length and transfer encoding");
      return false;
    }
    if (te != "chunked") {
      fail(501, "unsupported transfer encoding");
      return false;
    }
    stage_ = Stage::ChunkSize;
    bodyLeft_ = 0;
  } else if (!lengths.isEmpty()) {
    bool ok = true;
    const qint64 n = lengths[0].toLongLong(&ok);
    // Duplicates must be byte-identical, and the digits-only check refuses anything beyond plain
    // digits, such as a sign or spaces.
    for (const auto& l : lengths)
      if (l != lengths[0]) ok = false;
    if (!ok || n < 0 || !QRegularExpression("^\\d+$").match(QString::fromLatin1(lengths[0])).hasMatch()) {
      fail(400, "bad content length");
      return false;
    }
    if (n > o.maxBodyBytes) {
      fail(413, "body too large");
      return false;
    }
    stage_ = Stage::Body;
    bodyLeft_ = n;
  } else {
    // Without framing headers the request has no body.
    stage_ = Stage::Body;
    bodyLeft_ = 0;
  }
  // 100 Continue is sent only when a body is expected.
  if (request_.header("Expect").toLower() == "100-continue" && (bodyLeft_ > 0 || stage_ == Stage::ChunkSize))
    socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
  return true;
}

// Answers true when the whole chunked body has been read.
bool HttpConnectionvek_c::parseChunks() {
  // Each chunk is a hex size line (extensions after ';' dropped), the data, then CRLF; size 0
  // starts the trailer, which ends at an empty line, e.g. "5\r\nhello\r\n0\r\n\r\n" gives body
  // "hello". stage_ and bodyLeft_ keep the position, so a chunk split across reads resumes where
  // it stopped.
  const auto& o = server_->options();
  for (;;) {
    if (stage_ == Stage::ChunkSize) {
      const qsizetype nl = buffer_.indexOf("\r\n");
      if (nl < 0) {
        // A size line with no CRLF within 1024 bytes is refused.
        if (buffer_.size() > 1024) fail(400, "bad chunk");
        return false;
      }
      QByteArray line = buffer_.left(nl);
      buffer_.remove(0, nl + 2);
      const qsizetype semi = line.indexOf(';');
      if (semi >= 0) line.truncate(semi);
      bool ok = false;
      const qint64 n = line.trimmed().toLongLong(&ok, 16);
      if (!ok || n < 0) {
        fail(400, "bad chunk size");
        return false;
      }
      // The running total is checked before the chunk is buffered, so the body never exceeds
      // maxBodyBytes.
      if (request_.body.size() + n > o.maxBodyBytes) {
        fail(413, "body too large");
        return false;
      }
      bodyLeft_ = n;
      stage_ = n == 0 ? Stage::ChunkTrailer : Stage::ChunkData;
    } else if (stage_ == Stage::ChunkData) {
      if (buffer_.size() < bodyLeft_ + 2) return false;
      if (buffer_.mid(bodyLeft_, 2) != "\r\n") {
        fail(400, "bad chunk");
        return false;
      }
      request_.body += buffer_.left(bodyLeft_);
      buffer_.remove(0, bodyLeft_ + 2);
      stage_ = Stage::ChunkSize;
    } else if (stage_ == Stage::ChunkTrailer) {
      const qsizetype nl = buffer_.indexOf("\r\n");
      if (nl < 0) {
        if (buffer_.size() > o.maxHeaderBytes) fail(431, "trailer too large");
        return false;
      }
      // Trailer lines are discarded; only the empty line ends the body.
      const bool last = nl == 0;
      buffer_.remove(0, nl + 2);
      if (last) return true;
    } else {
      return false;
    }
  }
}

void HttpConnectionvek_c::dispatch() {
  // Fields startAnswer needs (HEAD, version, and Range for GET or HEAD only) are saved because the
  // request itself moves into the handler; the idle timer stops so a slow handler is not cut off.
  stage_ = Stage::Handling;
  idle_.stop();
  headOnly_ = request_.method == "HEAD";
  reqVersion_ = request_.version;
  reqRange_ = (request_.method == "GET" || headOnly_) ? request_.header("Range") : QByteArray();
  // The returned task is not kept; the coroutine proceeds on its own and calls startAnswer when
  // the handler answers.
  runHandler(std::exchange(request_, HttpRequestvek_c{}));
}

QCoro::Task<void> HttpConnectionvek_c::runHandler(HttpRequestvek_c request) {
  // The guard notices when the connection was deleted while the handler was awaited, e.g. after
  // the peer disconnected.
  QPointer<HttpConnectionvek_c> self(this);
  HttpResponsevek_c response;
  // A copy keeps a lambda handler's captures alive while it runs.
  HttpServervek_c::Handler handler = server_ ? server_->handler() : HttpServervek_c::Handler{};
  try {
    // A missing handler, as after the server is gone, is answered like a failing one, with 500.
    if (!handler) throw std::runtime_error("no handler");
    auto handled = handler(std::move(request));
    response = co_await handled;
  } catch (const std::exception& e) {
    httpvekLog().severe("HTTP 处理错误", {QString::fromUtf8(e.what())});
    response = HttpResponsevek_c::text(500, "internal error");
  } catch (...) {
    httpvekLog().severe("HTTP 处理错误", {"unknown exception"});
    response = HttpResponsevek_c::text(500, "internal error");
  }
  // The answer is discarded when the connection is gone or has left Handling, e.g. for Closing.
  if (!self || stage_ != Stage::Handling) co_return;
  startAnswer(std::move(response));
}

void HttpConnectionvek_c::startAnswer(HttpResponsevek_c r) {
  if (r.drop) {
    stage_ = Stage::Closing;
    socket_->abort();
    return;
  }
  // Our own framing replaces whatever the handler set.
  const QByteArray range = reqRange_;
  HttpHeadersvek headers;
  for (const auto& h : r.headers) {
    if (h.first.compare("Content-Length", Qt::CaseInsensitive) != 0 &&
             h.first.compare("Transfer-Encoding", Qt::CaseInsensitive) != 0 &&
             h.first.compare("Connection", Qt::CaseInsensitive) != 0)
      headers.append(h);
  }

  std::shared_ptr<QIODevice> dev;
  qint64 size = -1;
  if (!r.filePath.isEmpty()) {
    auto f = std::make_shared<QFile>(r.filePath);
    // A file that cannot be opened becomes a plain 404 whose headers replace the handler's.
    if (!f->open(QIODevice::ReadOnly)) {
      r = HttpResponsevek_c::text(404, "not found");
      headers = r.headers;
      auto b = std::make_shared<QBuffer>();
      b->setData(r.body);
      b->open(QIODevice::ReadOnly);
      dev = b;
      size = r.body.size();
    } else {
      size = f->size();
      dev = f;
    }
  } else if (r.device) {
    dev = r.device;
    size = r.deviceSize;
  } else {
    auto b = std::make_shared<QBuffer>();
    b->setData(r.body);
    b->open(QIODevice::ReadOnly);
    dev = b;
    size = r.body.size();
  }

  int status = r.status;
  qint64 length = size;
  // Ranges apply only to a 200 answer from a seekable source of known size, and only when the
  // response allows them.
  const bool rangeable = r.ranges && status == 200 && dev && !dev->isSequential() && size >= 0;
  if (rangeable) headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
  if (rangeable && !range.isEmpty()) {
    if (const auto rg = httpvekParseRange(range, size)) {
      if (rg->first < 0) {
        headers.append({QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)});
        status = 416;
        dev.reset();
        length = 0;
      } else {
        status = 206;
        dev->seek(rg->first);
        length = rg->second - rg->first + 1;
        headers.append({QByteArray("Content-Range"), "bytes " + QByteArray::number(rg->first) + "-" +
                                             QByteArray::number(rg->second) + "/" + QByteArray::number(size)});
      }
    }
  }
  if (httpvekNoBodyStatus(status)) {
    dev.reset();
    length = 0;
  }
  // Unknown length is sent chunked only to an HTTP/1.1 keep-alive request; otherwise the
  // connection closes after the body.
  const bool chunked = length < 0 && reqVersion_ != "HTTP/1.0" && keepAlive_;
  if (length < 0 && !chunked) keepAlive_ = false;  // the end of the body is the end of the connection
  // -2 sends no Content-Length for bodiless statuses; a HEAD answer still announces the full
  // length without sending the body.
  writeHead(status, headers, httpvekNoBodyStatus(status) ? -2 : length, chunked);
  if (headOnly_ || !dev || length == 0) {
    finishAnswer();
    return;
  }
  out_ = dev;
  outLeft_ = length;
  outChunked_ = chunked;
  outEnded_ = false;
  stage_ = Stage::Writing;
  // These signals resume pump when a sequential source has nothing to read yet; a QNetworkReply
  // that is already finished is marked ended here, since its end signals have already passed.
  connect(dev.get(), &QIODevice::readyRead, this, &HttpConnectionvek_c::pump);
  connect(dev.get(), &QIODevice::readChannelFinished, this, [this] {
    outEnded_ = true;
    pump();
  });
  if (auto* reply = qobject_cast<QNetworkReply*>(dev.get())) {
    if (reply->isFinished()) outEnded_ = true;
    connect(reply, &QNetworkReply::finished, this, [this] {
      outEnded_ = true;
      pump();
    });
  }
  pump();
}

void HttpConnectionvek_c::writeHead(int status, const HttpHeadersvek& headers, qint64 length, bool chunked) {
  // The status line always says HTTP/1.1, also to HTTP/1.0 clients; a negative length sends no
  // Content-Length.
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + httpvekReason(status) + "\r\n";
  for (const auto& [k, v] : headers) head += k + ": " + v + "\r\n";
  if (chunked) head += "Transfer-Encoding: chunked\r\n";
  else if (length >= 0) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  head += keepAlive_ ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  head += "\r\n";
  socket_->write(head);
}

void HttpConnectionvek_c::pump() {
  if (stage_ != Stage::Writing || !out_) return;
  // A negative outLeft_ means unknown length, read in 64 KiB pieces until the source ends.
  while (socket_->bytesToWrite() < kHttpvekHighWater && outLeft_ != 0) {
    const qint64 want = outLeft_ > 0 ? std::min(kHttpvekChunk, outLeft_) : kHttpvekChunk;
    const QByteArray part = out_->read(want);
    if (part.isEmpty()) {
      // An empty read ends the body only for a random-access source, a closed one, or one that
      // signalled its end; otherwise pump waits.
      const bool ended = !out_->isSequential() || outEnded_ || !out_->isOpen();
      if (!ended) return;  // more will come with readyRead
      if (outLeft_ > 0) {  // the source ended short of what the head announced
        httpvekLog().warning("HTTP 响应体提前结束", {QString::number(outLeft_) + " bytes missing"});
        stage_ = Stage::Closing;
        out_.reset();
        socket_->abort();
        return;
      }
      break;
    }
    // In chunked mode each piece carries its hex size, e.g. 4096 bytes as "1000\r\n...\r\n".
    if (outChunked_) socket_->write(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
    else socket_->write(part);
    if (outLeft_ > 0) outLeft_ -= part.size();
  }
  // Unknown-length output finishes only when the source has ended and nothing is left to read;
  // chunked output then gets the zero-size terminating chunk.
  if (outLeft_ == 0 || (outLeft_ < 0 && (outEnded_ || !out_->isSequential()) && out_->bytesAvailable() == 0 &&
                        (out_->isSequential() ? true : out_->atEnd()))) {
    if (outChunked_) socket_->write("0\r\n\r\n");
    finishAnswer();
  }
}

void HttpConnectionvek_c::finishAnswer() {
  // Cutting the finished source's signals keeps a late readyRead from calling pump during the next
  // answer.
  if (out_) disconnect(out_.get(), nullptr, this, nullptr);
  out_.reset();
  if (!keepAlive_) {
    closeSoon();
    return;
  }
  stage_ = Stage::Head;
  armIdle();
  // An already buffered pipelined request is parsed now, since no readyRead will announce it.
  if (!buffer_.isEmpty()) parse();
}

void HttpConnectionvek_c::closeSoon() {
  stage_ = Stage::Closing;
  socket_->disconnectFromHost();  // sends what is buffered first
}

void HttpConnectionvek_c::fail(int status, const QByteArray& text) {
  // keepAlive_ is cleared before writeHead so the head says close, and the rest of the input is
  // discarded.
  keepAlive_ = false;
  writeHead(status, {{"Content-Type", "text/plain; charset=utf-8"}}, text.size(), false);
  socket_->write(text);
  buffer_.clear();
  closeSoon();
}
