/*
 * Tests length-prefixed framing and the JSON message link built on it. A frame is a four-byte
 * big-endian payload length followed by the payload; the decoder takes arbitrary chunks, calls
 * back once per complete payload and keeps the rest buffered. The package wraps a TCP socket with
 * reader and writer functions, and the loopback tests check delivery both ways, per-frame failure
 * isolation, the size cap and teardown.
 */
#include "util_vek/my_socket_packge.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QtEndian>

namespace {

// Writes n as four big-endian bytes, the length header of a frame.
QByteArray be32(quint32 n) {
  QByteArray b(4, '\0');
  qToBigEndian(n, b.data());
  return b;
}

// Builds a frame; an empty payload gives four zero bytes.
QByteArray frameOf(const QByteArray& payload) { return be32(payload.size()) + payload; }

// Feeds chunks in order and collects each payload the decoder completes; the callback returns true
// to go on, and last, when given, ends up holding the result of the final feed.
std::vector<QByteArray> feedAll(MySocketFrame_c& f, const std::vector<QByteArray>& chunks,
                                MySocketFrame_c::FeedResult* last = nullptr) {
  std::vector<QByteArray> got;
  for (const auto& c : chunks) {
    auto r = f.feed(c, [&](QByteArrayView p) {
      got.emplace_back(p.toByteArray());
      return true;
    });
    if (last) *last = r;
  }
  return got;
}

TEST(MySocketFrame, ReassemblesSplitAndJoinedFrames) {
  const QByteArray a = frameOf("hello"), b = frameOf("{\"k\":1}"), empty = frameOf("");
  EXPECT_EQ(empty, QByteArray("\0\0\0\0", 4));

  struct Case {
    const char* name;
    std::vector<QByteArray> chunks;
    std::vector<QByteArray> want;
  };
  const Case cases[] = {
      {"split 1,2,rest", {a.left(1), a.mid(1, 2), a.mid(3)}, {"hello"}},
      {"two in one chunk", {a + b}, {"hello", "{\"k\":1}"}},
      {"empty payload between", {a + empty + b.left(6), b.mid(6)}, {"hello", "", "{\"k\":1}"}},
      {"byte by byte", {}, {"hello"}},
  };
  for (const auto& c : cases) {
    MySocketFrame_c f;
    std::vector<QByteArray> chunks = c.chunks;
    // The byte-by-byte case lists no chunks, so frame a is cut here into nine one-byte chunks:
    // four header bytes and five payload bytes.
    if (chunks.empty())
      for (char ch : a) chunks.emplace_back(1, ch);
    EXPECT_EQ(feedAll(f, chunks), c.want) << c.name;
    // Every case ends on a frame boundary, so nothing may remain buffered.
    EXPECT_EQ(f.buffered(), 0) << c.name;
  }
}

TEST(MySocketFrame, OversizedHeaderIsRefusedBeforeBuffering) {
  MySocketFrame_c f;
  MySocketFrame_c::FeedResult r{};
  // The oversized header follows a good frame in the same chunk: the good payload still comes out,
  // the feed reports TooLarge, and the two trailing bytes are not kept.
  auto got = feedAll(f, {frameOf("ok") + be32(MySocketFrame_c::kMaxFrameBytes + 1) + "xx"}, &r);
  EXPECT_EQ(got, std::vector<QByteArray>{"ok"});
  EXPECT_EQ(r, MySocketFrame_c::FeedResult::TooLarge);
  EXPECT_EQ(f.buffered(), 0);
  // Exactly at the cap is still a frame (waits for its bytes).
  MySocketFrame_c g;
  feedAll(g, {be32(MySocketFrame_c::kMaxFrameBytes)}, &r);
  EXPECT_EQ(r, MySocketFrame_c::FeedResult::Ok);
}

// A connected pair on loopback: `server` is the raw accepted socket.
struct LoopbackPair {
  // Listening on port 0 lets the system pick a free port, read back through serverPort.
  QTcpServer listener;
  QTcpSocket* accepted = nullptr;
  LoopbackPair() {
    EXPECT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  }
  QTcpSocket* waitAccepted() {
    // Waits up to 5000 ms for the client's connection to be queued; accepted is null if none
    // arrives.
    tnrtest::spinUntil([&] { return listener.hasPendingConnections(); }, 5000);
    accepted = listener.nextPendingConnection();
    return accepted;
  }
};

using JsonPackge = MySocketPackge_c<Json>;

// Reader handed to the package: unparsable text becomes nullopt instead of an exception.
std::optional<Json> readJson(const QString& s) {
  try {
    return jsonvek::parse(s);
  } catch (...) {
    return std::nullopt;
  }
}
QString writeJson(const Json& j) { return jsonvek::dump(j); }

TEST(MySocketPackge, MessagesBothWaysOverLoopback) {
  LoopbackPair pair;
  auto client = tnrtest::runTask(JsonPackge::connect(pair.listener.serverPort(), "127.0.0.1", readJson, writeJson,
                                                     std::chrono::milliseconds(3000)));
  ASSERT_TRUE(client);
  JsonPackge server(pair.waitAccepted(), readJson, writeJson);
  ASSERT_TRUE(server.socket());

  std::vector<Json> atServer, atClient;
  bool serverDone = false;
  client->send(Json{{"cmd", 1}, {"text", "你好"}});  // sent before the other side listens
  server.listen([&](const Json& j) { atServer.push_back(j); }, [&] { serverDone = true; });
  client->listen([&](const Json& j) { atClient.push_back(j); }, nullptr);
  client->send(Json{{"cmd", 2}});
  server.send(Json::array({1, 2.5, "x"}));
  // Both client messages must reach the server in send order.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return atServer.size() == 2 && atClient.size() == 1; }, 5000));
  EXPECT_EQ(atServer[0].dump(), R"({"cmd":1,"text":"你好"})");
  EXPECT_EQ(atServer[1].dump(), R"({"cmd":2})");
  EXPECT_EQ(atClient[0].dump(), R"([1,2.5,"x"])");

  // Closing the client is what makes the server run its done callback.
  client->close();
  EXPECT_TRUE(tnrtest::spinUntil([&] { return serverDone; }, 5000));
}

TEST(MySocketPackge, FramesCountUtf8BytesOnTheWire) {
  LoopbackPair pair;
  auto client = tnrtest::runTask(JsonPackge::connect(pair.listener.serverPort(), "127.0.0.1", readJson, writeJson));
  ASSERT_TRUE(client);
  QTcpSocket* raw = pair.waitAccepted();
  client->sendString(QString::fromUtf8("歌a"));
  client->sendString(QString());
  // 歌 is three bytes in UTF-8, so with a the header says 4, not two characters; the empty string
  // sends a bare zero header.
  const QByteArray want = be32(4) + QByteArray("\xe6\xad\x8c" "a") + be32(0);
  QByteArray got;
  tnrtest::spinUntil([&] {
    got += raw->readAll();
    return got.size() >= want.size();
  }, 5000);
  EXPECT_EQ(got.toHex(), want.toHex());
}

TEST(MySocketPackge, RejectedFrameIsDroppedAloneAndOthersStillArrive) {
  LoopbackPair pair;
  auto client = tnrtest::runTask(JsonPackge::connect(pair.listener.serverPort(), "127.0.0.1", readJson, writeJson));
  ASSERT_TRUE(client);
  QTcpSocket* raw = pair.waitAccepted();
  std::vector<QString> got;
  int thrown = 0;
  client->listen(
      [&](const Json& j) {
        if (j.is_string() && j.get<std::string>() == "boom") {
          ++thrown;
          throw std::runtime_error("handler failure");
        }
        got.push_back(jsonvek::dump(j));
      },
      nullptr);
  // One chunk: good, unreadable, handler throws, invalid UTF-8 (decoded with U+FFFD, then unreadable), good.
  raw->write(frameOf("1") + frameOf("{not json") + frameOf("\"boom\"") + frameOf("\"\xff\"") + frameOf("[2]"));
  // Three frames come through from the first chunk: 1, the replacement-character string and [2];
  // the unreadable and throwing frames are each dropped alone.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return got.size() >= 3; }, 5000));
  // A later chunk is still read normally.
  raw->write(frameOf("3"));
  ASSERT_TRUE(tnrtest::spinUntil([&] { return got.size() >= 4; }, 5000));
  EXPECT_EQ(got, (std::vector<QString>{"1", QString::fromUtf8("\"\xef\xbf\xbd\""), "[2]", "3"}));
  EXPECT_EQ(thrown, 1);
}

TEST(MySocketPackge, OversizedFrameClosesTheLink) {
  LoopbackPair pair;
  auto client = tnrtest::runTask(JsonPackge::connect(pair.listener.serverPort(), "127.0.0.1", readJson, writeJson));
  ASSERT_TRUE(client);
  QTcpSocket* raw = pair.waitAccepted();
  int got = 0;
  bool done = false;
  client->listen([&](const Json&) { ++got; }, [&] { done = true; });
  // A good frame, then a header one byte over the cap, in one chunk.
  raw->write(frameOf("1") + be32(MySocketFrame_c::kMaxFrameBytes + 1) + "zz");
  ASSERT_TRUE(tnrtest::spinUntil([&] { return done; }, 5000));
  // Only the frame before the oversized header is delivered.
  EXPECT_EQ(got, 1);
  // The peer sees the link go down.
  EXPECT_TRUE(tnrtest::spinUntil([&] { return raw->state() == QAbstractSocket::UnconnectedState; }, 5000));
  // Sending above the cap is refused locally.
  EXPECT_FALSE(client->sendUint8List(QByteArray(MySocketFrame_c::kMaxFrameBytes + 1, 'x')));
}

TEST(MySocketPackge, ConnectFailuresGiveNone) {
  quint16 closedPort = 0;
  {
    // Letting the probe server go out of scope frees its port, which then refuses connections.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  EXPECT_FALSE(tnrtest::runTask(JsonPackge::connect(closedPort, "127.0.0.1", readJson, writeJson,
                                                    std::chrono::milliseconds(3000))));
  EXPECT_FALSE(tnrtest::runTask(JsonPackge::connect(closedPort, "", readJson, writeJson, std::chrono::milliseconds(3000))));
  // No time-out given: a refusal still answers at once.
  EXPECT_FALSE(tnrtest::runTask(JsonPackge::connect(closedPort, "127.0.0.1", readJson, writeJson), 5000));
}

TEST(MySocketPackge, DroppingThePackageInsideItsHandlerIsSafe) {
  LoopbackPair pair;
  auto client = tnrtest::runTask(JsonPackge::connect(pair.listener.serverPort(), "127.0.0.1", readJson, writeJson));
  ASSERT_TRUE(client);
  QTcpSocket* raw = pair.waitAccepted();
  int got = 0;
  client->listen(
      [&](const Json&) {
        ++got;
        // Resetting client destroys the package inside its own handler; the second frame, already
        // in the same chunk, must then not be delivered.
        client.reset();
      },
      nullptr);
  raw->write(frameOf("1") + frameOf("2"));
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !client; }, 5000));
  // A short extra spin gives any still-queued delivery a chance to run before the count is
  // checked.
  tnrtest::spinFor(20);
  EXPECT_EQ(got, 1);
}

}  // namespace
