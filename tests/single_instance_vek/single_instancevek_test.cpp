/*
 * These tests cover the single-instance channel. `decodeMessage` turns the raw bytes a client
 * sends into a string list and refuses anything other than a JSON array of UTF-8 text within the
 * size limit. A live owner, registered under the name `unit`, receives such lists over a local
 * socket. It must keep serving after clients that stay silent or send garbage, and each test's
 * tear-down releases every registration.
 */
#include "single_instance_vek/single_instancevek.h"

#include "support/run_task.h"
#include "support/test_env.h"

#include <QLocalSocket>

namespace {

// Non-string elements become their text, bytes after a zero byte are ignored, and objects, invalid
// UTF-8 or messages over the size limit give nothing.
TEST(SingleInstanceDecode, AcceptsOnlyUtf8JsonLists) {
  struct Case {
    QByteArray bytes;
    std::optional<QStringList> want;
  } cases[] = {
      {"[]", QStringList{}},
      {R"(["a.mp3","b c.flac"])", QStringList{"a.mp3", "b c.flac"}},
      {QByteArray("[\"x\"]\0trailing", 14), QStringList{"x"}},  // read up to the first zero byte
      {R"([1,null])", QStringList{"1", "null"}},
      {"not json", std::nullopt},
      {R"({"a":1})", std::nullopt},
      {"[\"\xff\xfe\"]", std::nullopt},
      {"\"" + QByteArray(SingleInstancevek::kMaxMessage, 'a') + "\"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SingleInstancevek::decodeMessage(c.bytes), c.want) << c.bytes.left(40).toStdString();
}

class SingleInstanceTest : public tnrtest::XdgTest {
protected:
  void TearDown() override {
    SingleInstancevek::releaseAll();
    XdgTest::TearDown();
  }
  // With `closeAfter` false, the socket stays open in `silent_` until the fixture ends, modelling
  // a client that connects and never finishes.
  void sendRaw(const QByteArray& bytes, bool closeAfter = true) {
    auto* s = new QLocalSocket;
    s->connectToServer(SingleInstancevek::socketPath("unit"));
    ASSERT_TRUE(s->waitForConnected(2000));
    s->write(bytes);
    s->flush();
    if (closeAfter) {
      s->disconnectFromServer();
      delete s;
    } else {
      silent_.reset(s);
    }
  }
  std::unique_ptr<QLocalSocket> silent_;
};

TEST_F(SingleInstanceTest, OwnerKeepsServingAfterHostileClients) {
  QList<QStringList> got;
  ASSERT_TRUE(tnrtest::runTask(SingleInstancevek::signSingleInstance({}, "unit", [&](const QStringList& l) { got << l; })));

  sendRaw("", false);  // connects and says nothing; must not block the next client
  sendRaw("\xff\xfe\xfd");
  sendRaw("{not json");
  sendRaw(R"({"a":1})");
  sendRaw(QByteArray(SingleInstancevek::kMaxMessage + 100, '['));
  sendRaw(R"(["a.mp3","b c.flac"])");
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !got.isEmpty(); }, 5000));
  // Of all the clients, only the well-formed list reaches the callback, exactly once.
  EXPECT_EQ(got.size(), 1);
  EXPECT_EQ(got[0], (QStringList{"a.mp3", "b c.flac"}));
}

}  // namespace
