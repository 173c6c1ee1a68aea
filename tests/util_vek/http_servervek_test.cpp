/*
 * Tests the HTTP server by writing raw request bytes to a localhost socket and parsing the replies
 * by hand, so framing, keep-alive and pipelining are visible byte for byte. The cases cover ranges
 * on files, pipelined order, HTTP/1.0 and HEAD, header and body limits, malformed requests, what
 * the handler sees, streamed devices, a large file, and dropped, missing and failing answers. They
 * also check that idle connections close. Server and client share one thread, so every wait spins
 * the event loop instead of blocking.
 */
#include "util_vek/http_servervek.h"

#include "support/run_task.h"

#include <QBuffer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RawReply {
  int status = 0;
  QMap<QByteArray, QByteArray> headers;  // lower-case names
  QByteArray body;
  // Set only when the connection ended before a complete head arrived.
  bool closed = false;  // the server closed the connection
};

// Reads one answer from a raw socket: head, then a body by length or chunks (or to the close).
RawReply httpvekReadOne(QTcpSocket& s, QByteArray& buf, bool headOnly = false) {
  RawReply r;
  // Waits up to 3 s for bytes or a disconnect, and gives false only when nothing came, which
  // callers treat as the end of the stream.
  auto fill = [&]() {
    // Spin the loop (not waitForReadyRead): the server lives on this thread too.
    tnrtest::spinUntil([&] { return s.bytesAvailable() > 0 || s.state() == QAbstractSocket::UnconnectedState; }, 3000);
    if (s.bytesAvailable() == 0) return false;
    buf += s.readAll();
    return true;
  };
  qsizetype end;
  // buf persists across calls on one socket, so bytes of a pipelined next reply left over from the
  // last read are parsed first.
  while ((end = buf.indexOf("\r\n\r\n")) < 0)
    if (!fill()) {
      r.closed = true;
      return r;
    }
  const QList<QByteArray> lines = buf.left(end).split('\n');
  buf.remove(0, end + 4);
  // The status is the second space-separated field of the first line, so "HTTP/1.1 206 Partial
  // Content" gives 206.
  r.status = lines[0].split(' ').value(1).toInt();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray l = lines[i].trimmed();
    const qsizetype c = l.indexOf(':');
    // Names are stored lower-cased, so lookups use lower-case keys, and a repeated name keeps its
    // last value.
    r.headers[l.left(c).toLower()] = l.mid(c + 1).trimmed();
  }
  // A HEAD reply announces a length that no body follows, so reading one here would swallow the
  // next reply.
  if (headOnly) return r;
  if (r.headers.contains("content-length")) {
    const qint64 n = r.headers["content-length"].toLongLong();
    while (buf.size() < n)
      if (!fill()) break;
    r.body = buf.left(n);
    buf.remove(0, n);
  } else if (r.headers.value("transfer-encoding") == "chunked") {
    for (;;) {
      qsizetype nl;
      while ((nl = buf.indexOf("\r\n")) < 0)
        if (!fill()) return r;
      // The chunk size is hexadecimal, so "a" means 10 bytes.
      const qint64 n = buf.left(nl).toLongLong(nullptr, 16);
      // A whole chunk is the size line, its CRLF, the data and a closing CRLF.
      while (buf.size() < nl + 2 + n + 2)
        if (!fill()) return r;
      r.body += buf.mid(nl + 2, n);
      buf.remove(0, nl + 2 + n + 2);
      // For the zero chunk this removes "0" and two CRLFs, so trailers from the server are not
      // expected.
      if (n == 0) break;
    }
  } else {
    // With neither a length nor chunking, the body runs until the server closes.
    while (fill()) {
    }
    r.body = buf;
    buf.clear();
  }
  return r;
}

bool httpvekWaitClosed(QTcpSocket& s) {
  if (s.state() == QAbstractSocket::UnconnectedState) return true;
  return tnrtest::spinUntil([&] {
    // Bytes still arriving are read and discarded while the test waits for the close.
    s.readAll();
    return s.state() == QAbstractSocket::UnconnectedState;
  }, 3000);
}

class HttpServervekTest : public ::testing::Test {
protected:
  void SetUp() override {
    QByteArray data;
    // Byte i is 'a' + i % 26, so each slice's content depends on where it starts: byte 990 is 'c',
    // because 990 % 26 is 2.
    for (int i = 0; i < 1000; ++i) data.append(char('a' + i % 26));
    content_ = data;
    filePath_ = dir_.filePath("f.bin");
    QFile f(filePath_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content_);
  }

  // Starts a server with `handler`, connects a raw socket and sends `bytes`.
  void start(HttpServervek_c::Handler handler, HttpServervekOptions_c opts = {}) {
    server_ = std::make_unique<HttpServervek_c>(std::move(handler), opts);
    // listen() takes no port here; connectRaw reads it back through port().
    ASSERT_TRUE(server_->listen());
  }
  void connectRaw(QTcpSocket& s) {
    s.connectToHost(QHostAddress::LocalHost, server_->port());
    ASSERT_TRUE(tnrtest::spinUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }, 3000));
  }
  RawReply exchange(const QByteArray& bytes, bool headOnly = false) {
    // Each exchange uses a fresh socket that closes when the function returns.
    QTcpSocket s;
    connectRaw(s);
    s.write(bytes);
    QByteArray buf;
    return httpvekReadOne(s, buf, headOnly);
  }

  QTemporaryDir dir_;
  QString filePath_;
  QByteArray content_;
  std::unique_ptr<HttpServervek_c> server_;
};

HttpServervek_c::Handler httpvekFileHandler(QString path) {
  // Every request gets the same file, whatever its path.
  return [path](HttpRequestvek_c) -> QCoro::Task<HttpResponsevek_c> { co_return HttpResponsevek_c::file(path); };
}

TEST_F(HttpServervekTest, ByteRangesOnAFile) {
  start(httpvekFileHandler(filePath_));
  struct Case {
    const char* range;
    int status;
    qint64 from, to;  // expected slice, inclusive; from < 0: no body
    const char* contentRange;
  } cases[] = {
      {nullptr, 200, 0, 999, nullptr},
      {"bytes=0-99", 206, 0, 99, "bytes 0-99/1000"},
      {"bytes=900-5000", 206, 900, 999, "bytes 900-999/1000"},  // end past the size is clamped
      {"bytes=990-", 206, 990, 999, "bytes 990-999/1000"},
      {"bytes=-10", 206, 990, 999, "bytes 990-999/1000"},
      {"bytes=-5000", 206, 0, 999, "bytes 0-999/1000"},
      {"bytes=999-999", 206, 999, 999, "bytes 999-999/1000"},
      {"bytes=1000-", 416, -1, -1, "bytes */1000"},  // start past the end
      {"bytes=5000-6000", 416, -1, -1, "bytes */1000"},
      {"bytes=abc", 200, 0, 999, nullptr},  // unreadable: ignored
      {"bytes=0-1,5-6", 200, 0, 999, nullptr},  // several ranges: whole body
      {"bytes=50-10", 200, 0, 999, nullptr},
  };
  for (const auto& c : cases) {
    // Connection: close keeps each case to one reply on its own socket.
    QByteArray req = "GET /f HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    if (c.range) req += QByteArray("Range: ") + c.range + "\r\n";
    const RawReply r = exchange(req + "\r\n");
    const char* label = c.range ? c.range : "(none)";
    EXPECT_EQ(r.status, c.status) << label;
    // Accept-Ranges appears on every answer, including 416s and ignored ranges.
    EXPECT_EQ(r.headers.value("accept-ranges"), "bytes") << label;
    EXPECT_EQ(r.headers.value("content-range"), QByteArray(c.contentRange ? c.contentRange : "")) << label;
    if (c.from >= 0) EXPECT_EQ(r.body, content_.mid(c.from, c.to - c.from + 1)) << label;
    else EXPECT_TRUE(r.body.isEmpty()) << label;
  }
}

TEST_F(HttpServervekTest, KeepAliveAndPipelinedRequestsAnswerInOrder) {
  // Echoes method, decoded path, the q value and the body, separated by spaces, so a missing part
  // shows up as a double space.
  start([](HttpRequestvek_c r) -> QCoro::Task<HttpResponsevek_c> {
    co_return HttpResponsevek_c::text(200, r.method + " " + r.path.toUtf8() + " " + r.query.queryItemValue("q").toUtf8() +
                                               " " + r.body);
  });
  QTcpSocket s;
  connectRaw(s);
  // Three requests in a single write. The second one's path holds %20 and it carries a 3-byte
  // body, and the third asks to close.
  s.write("GET /a?q=1 HTTP/1.1\r\nHost: x\r\n\r\n"
          "PROPFIND /b%20c HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nxyz"
          "DELETE /d HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  QByteArray buf;
  const RawReply a = httpvekReadOne(s, buf);
  const RawReply b = httpvekReadOne(s, buf);
  const RawReply c = httpvekReadOne(s, buf);
  EXPECT_EQ(a.body, "GET /a 1 ");
  EXPECT_EQ(a.headers.value("connection"), "keep-alive");
  // The %20 is decoded to a space, and the missing q leaves two spaces before the body.
  EXPECT_EQ(b.body, "PROPFIND /b c  xyz");
  EXPECT_EQ(c.body, "DELETE /d  ");
  EXPECT_EQ(c.headers.value("connection"), "close");
  EXPECT_TRUE(httpvekWaitClosed(s));
}

TEST_F(HttpServervekTest, Http10ClosesUnlessAskedToKeepAlive) {
  start(httpvekFileHandler(filePath_));
  QTcpSocket s;
  connectRaw(s);
  // HTTP/1.0 without a keep-alive header, so the server closes after answering.
  s.write("GET /f HTTP/1.0\r\n\r\n");
  QByteArray buf;
  EXPECT_EQ(httpvekReadOne(s, buf).body, content_);
  EXPECT_TRUE(httpvekWaitClosed(s));
}

TEST_F(HttpServervekTest, HeadAnswersLengthWithoutBody) {
  start(httpvekFileHandler(filePath_));
  QTcpSocket s;
  connectRaw(s);
  // HEAD and GET are pipelined, so any stray body after the HEAD would break how the GET is read.
  s.write("HEAD /f HTTP/1.1\r\nHost: x\r\n\r\nGET /f HTTP/1.1\r\nHost: x\r\nRange: bytes=0-3\r\n\r\n");
  QByteArray buf;
  const RawReply h = httpvekReadOne(s, buf, true);
  EXPECT_EQ(h.status, 200);
  EXPECT_EQ(h.headers.value("content-length"), "1000");
  const RawReply g = httpvekReadOne(s, buf);  // the HEAD left no body bytes behind
  EXPECT_EQ(g.status, 206);
  EXPECT_EQ(g.body, content_.left(4));
}

TEST_F(HttpServervekTest, LimitsAndMalformedRequests) {
  HttpServervekOptions_c o;
  // Small limits keep the cases cheap: a 2000-byte header exceeds 1024.
  o.maxHeaderBytes = 1024;
  o.maxBodyBytes = 100;
  int handled = 0;
  start([&handled](HttpRequestvek_c r) -> QCoro::Task<HttpResponsevek_c> {
    ++handled;
    co_return HttpResponsevek_c::text(200, "len " + QByteArray::number(r.body.size()) + " " + r.body);
  }, o);
  struct Case {
    const char* name;
    QByteArray request;
    int status;
  } cases[] = {
      {"header over the cap", "GET / HTTP/1.1\r\nX-Big: " + QByteArray(2000, 'a') + "\r\n\r\n", 431},
      {"body over the cap", "POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n", 413},
      {"chunked body over the cap", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n65\r\n" + QByteArray(101, 'x') + "\r\n0\r\n\r\n", 413},
      {"length and chunked together", "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"two different lengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
      {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"unknown transfer coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
      {"bad request line", "GARBAGE\r\n\r\n", 400},
      {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", 400},
      {"other version", "GET / HTTP/2.0\r\n\r\n", 505},
  };
  // Each case uses a new socket, and every rejection must both say close and actually close.
  for (const auto& c : cases) {
    QTcpSocket s;
    connectRaw(s);
    s.write(c.request);
    QByteArray buf;
    const RawReply r = httpvekReadOne(s, buf);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.headers.value("connection"), "close") << c.name;
    EXPECT_TRUE(httpvekWaitClosed(s)) << c.name;
  }
  // No malformed or oversized request may reach the handler.
  EXPECT_EQ(handled, 0);

  // A chunk extension and a trailer are accepted, and the two chunks give 3 + 2 = 5 bytes.
  const RawReply ok = exchange("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                               "3;ext=1\r\nabc\r\n2\r\nde\r\n0\r\nX-Trailer: 1\r\n\r\n");
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "len 5 abcde");
  // A body of exactly maxBodyBytes is accepted.
  const RawReply exact = exchange("POST / HTTP/1.1\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" + QByteArray(100, 'z'));
  EXPECT_EQ(exact.body, "len 100 " + QByteArray(100, 'z'));
}

TEST_F(HttpServervekTest, HandlerSeesPeerAndHeaders) {
  HttpRequestvek_c seen;
  start([&seen](HttpRequestvek_c r) -> QCoro::Task<HttpResponsevek_c> {
    seen = r;
    co_return HttpResponsevek_c::text(204, "");
  });
  // The header value is padded with spaces, the query holds %20, and the target is checked as
  // sent.
  const RawReply r = exchange("GET /p?a=1&b=x%20y HTTP/1.1\r\nHost: h\r\nX-Thing:  v  \r\nConnection: close\r\n\r\n");
  EXPECT_EQ(r.status, 204);
  EXPECT_EQ(seen.peerAddress, QHostAddress(QHostAddress::LocalHost));
  EXPECT_NE(seen.peerPort, 0);
  EXPECT_EQ(seen.header("x-thing"), "v");
  EXPECT_EQ(seen.query.queryItemValue("b"), "x y");
  EXPECT_EQ(seen.target, "/p?a=1&b=x%20y");
}

// A sequential source that hands out its data in pieces on the event loop.
class HttpvekDripDevice : public QIODevice {
public:
  // Opens itself and schedules the first part for a later loop pass, so the server finds no data
  // on its first read.
  explicit HttpvekDripDevice(QList<QByteArray> parts) : parts_(std::move(parts)) {
    open(QIODevice::ReadOnly);
    QTimer::singleShot(0, this, [this] { next(); });
  }
  // Sequential means no size and no seeking, so the server cannot serve a range from it.
  bool isSequential() const override { return true; }
  // Counts the parts not yet read plus QIODevice's own buffer.
  qint64 bytesAvailable() const override { return pending_.size() + QIODevice::bytesAvailable(); }

protected:
  qint64 readData(char* data, qint64 max) override {
    const qint64 n = std::min<qint64>(max, pending_.size());
    memcpy(data, pending_.constData(), n);
    pending_.remove(0, n);
    return n;
  }
  // The device is read-only; writes are refused.
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  // Adds one part every millisecond, signalling readyRead each time, and signals
  // readChannelFinished once the parts run out.
  void next() {
    if (parts_.isEmpty()) {
      emit readChannelFinished();
      return;
    }
    pending_ += parts_.takeFirst();
    emit readyRead();
    QTimer::singleShot(1, this, [this] { next(); });
  }
  QList<QByteArray> parts_;
  QByteArray pending_;
};

TEST_F(HttpServervekTest, StreamsDevicesOfUnknownAndKnownSize) {
  start([](HttpRequestvek_c r) -> QCoro::Task<HttpResponsevek_c> {
    // The device is deleted through deleteLater, so releasing the last reference destroys it on a
    // later loop pass.
    std::shared_ptr<QIODevice> dev(new HttpvekDripDevice({"one ", "two ", "three"}), [](QIODevice* d) { d->deleteLater(); });
    // 13 is the length of "one two three"; -1 means unknown size, and the reply is then chunked.
    co_return HttpResponsevek_c::stream(dev, r.path == "/known" ? 13 : -1);
  });
  QTcpSocket s;
  connectRaw(s);
  s.write("GET /unknown HTTP/1.1\r\nHost: x\r\n\r\nGET /known HTTP/1.1\r\nHost: x\r\nRange: bytes=0-1\r\n\r\n");
  QByteArray buf;
  const RawReply a = httpvekReadOne(s, buf);
  EXPECT_EQ(a.headers.value("transfer-encoding"), "chunked");
  EXPECT_EQ(a.body, "one two three");
  const RawReply b = httpvekReadOne(s, buf);
  EXPECT_EQ(b.status, 200);  // a sequential source is never ranged
  EXPECT_EQ(b.headers.value("content-length"), "13");
  EXPECT_EQ(b.body, "one two three");

  // A source that ends short of its announced size cuts the connection rather than hang.
  QTcpSocket t;
  connectRaw(t);
  // Replacing server_ destroys the first server.
  server_ = std::make_unique<HttpServervek_c>([](HttpRequestvek_c) -> QCoro::Task<HttpResponsevek_c> {
    std::shared_ptr<QIODevice> dev(new HttpvekDripDevice({"ab"}), [](QIODevice* d) { d->deleteLater(); });
    // 10 bytes are announced but only 2 arrive, so the server closes the connection rather than
    // wait.
    co_return HttpResponsevek_c::stream(dev, 10);
  });
  ASSERT_TRUE(server_->listen());
  QTcpSocket u;
  connectRaw(u);
  u.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(httpvekWaitClosed(u));
}

TEST_F(HttpServervekTest, LargeFileArrivesWhole) {
  // Just over 3 MiB. The pattern (i * 7919) % 251 repeats every 251 bytes, an odd period, so a
  // block placed at a wrong power-of-two offset shows different bytes.
  QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
  for (qsizetype i = 0; i < big.size(); ++i) big[i] = char((i * 7919) % 251);
  const QString path = dir_.filePath("big.bin");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(big);
  f.close();
  start(httpvekFileHandler(path));
  // The range starts at 1 MiB and runs to the end of the file.
  const RawReply r = exchange("GET / HTTP/1.1\r\nHost: x\r\nRange: bytes=1048576-\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(r.status, 206);
  // EXPECT_TRUE on the comparison keeps a mismatch from printing megabytes of data.
  EXPECT_TRUE(r.body == big.mid(1048576));
}

TEST_F(HttpServervekTest, DroppedAnswersMissingFilesAndFailingHandlers) {
  start([this](HttpRequestvek_c r) -> QCoro::Task<HttpResponsevek_c> {
    // A dropped answer closes the connection without sending a reply.
    if (r.path == "/drop") co_return HttpResponsevek_c::dropped();
    if (r.path == "/throw") throw std::runtime_error("boom");
    // A missing file gives 404, and the throwing path gives 500.
    co_return HttpResponsevek_c::file(dir_.filePath("missing"));
  });
  QTcpSocket s;
  connectRaw(s);
  s.write("GET /drop HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(httpvekWaitClosed(s));
  EXPECT_EQ(exchange("GET /missing HTTP/1.1\r\nConnection: close\r\n\r\n").status, 404);
  EXPECT_EQ(exchange("GET /throw HTTP/1.1\r\nConnection: close\r\n\r\n").status, 500);
}

TEST_F(HttpServervekTest, IdleConnectionsAreClosed) {
  HttpServervekOptions_c o;
  // With a 50 ms idle limit, a request head that never finishes closes the socket, and the
  // server's connection count falls back to 0.
  o.idleTimeoutMs = 50;
  start(httpvekFileHandler(filePath_), o);
  QTcpSocket s;
  connectRaw(s);
  s.write("GET / HTTP/1.1\r\nHost");  // never finished
  EXPECT_TRUE(httpvekWaitClosed(s));
  EXPECT_TRUE(tnrtest::spinUntil([&] { return server_->connectionCount() == 0; }, 2000));
}

}  // namespace
