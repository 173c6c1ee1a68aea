// The libmpv client wrapper on a real core (ao=null, vo=null): events arrive on
// the Qt loop as signals, requests are asynchronous, replies are tracked.
#include "player/tnr_mpv_client.h"

#include "fixtures/tone_media.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MpvClientTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    ASSERT_TRUE(tnrtest::makeTone(dir_->filePath("tone.wav"), 1.0));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static QString tone() { return dir_->filePath("tone.wav"); }

  // Video is off and both outputs are null. The untimed audio lets the 1 s tone end as fast as it
  // decodes. The core starts idle and paused, and `keep-open` holds the medium at its end.
  bool makeClient(TnrMpvClient_c& c) {
    return c.create({{"vid", "no"}, {"ao", "null"}, {"vo", "null"}, {"ao-null-untimed", "yes"}},
                    {{"idle", "yes"}, {"pause", "yes"}, {"keep-open", "yes"}});
  }

  static QTemporaryDir* dir_;
};
QTemporaryDir* MpvClientTest::dir_ = nullptr;

// Each observed property's latest value is kept by name from `propertyChanged`, so the checks see
// what the queued events delivered.
TEST_F(MpvClientTest, PlaysToEndThroughQueuedEvents) {
  TnrMpvClient_c c;
  ASSERT_TRUE(makeClient(c));
  std::map<std::string, Json> last;
  QObject::connect(&c, &TnrMpvClient_c::propertyChanged,
                   [&](const QByteArray& n, const Json& v) { last[n.toStdString()] = v; });
  QSignalSpy loaded(&c, &TnrMpvClient_c::fileLoaded);
  c.observe("pause", MPV_FORMAT_FLAG);
  c.observe("eof-reached", MPV_FORMAT_FLAG);
  c.observe("duration", MPV_FORMAT_DOUBLE);
  c.observe("audio-params", MPV_FORMAT_NODE);
  // A non-negative result means the request was queued; the file loads later, signalled by
  // `fileLoaded`.
  ASSERT_GE(c.command({"loadfile", tone().toUtf8()}), 0);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return loaded.count() == 1; }));
  ASSERT_TRUE(tnrtest::spinUntil([&] { return last.count("duration") && last["duration"].is_number(); }));
  EXPECT_NEAR(last["duration"].get<double>(), 1.0, 0.05);
  c.setPropertyFlag("pause", false);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return last["eof-reached"] == Json(true); }));
  // keep-open: the end pauses the core and keeps the medium loaded.
  EXPECT_EQ(last["pause"], Json(true));
  ASSERT_TRUE(last["audio-params"].is_object());
  EXPECT_EQ(last["audio-params"]["samplerate"], Json(44100));
  // Every asynchronous request has had its reply once playback ended.
  EXPECT_EQ(c.pendingReplies(), 0);
}

TEST_F(MpvClientTest, MissingFileEndsWithErrorReasonAndLogLines) {
  TnrMpvClient_c c;
  ASSERT_TRUE(makeClient(c));
  // Only log lines at error level or above are requested, which is enough to catch the failed
  // open.
  c.requestLogMessages("error");
  QSignalSpy ended(&c, &TnrMpvClient_c::endFile);
  QStringList prefixes;
  QObject::connect(&c, &TnrMpvClient_c::logMessage,
                   [&](const QByteArray& p, const QByteArray&, const QString&) { prefixes << QString(p); });
  c.command({"loadfile", dir_->filePath("absent.wav").toUtf8()});
  ASSERT_TRUE(tnrtest::spinUntil([&] { return ended.count() == 1; }));
  // `endFile` carries the end reason first and a negative error code second.
  EXPECT_EQ(ended[0][0].toInt(), int(MPV_END_FILE_REASON_ERROR));
  EXPECT_LT(ended[0][1].toInt(), 0);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !prefixes.isEmpty(); }));
  EXPECT_TRUE(prefixes.contains("file") || prefixes.contains("stream")) << prefixes.join(",").toStdString();
}

TEST_F(MpvClientTest, NodeAndStringPropertiesRoundTrip) {
  TnrMpvClient_c c;
  ASSERT_TRUE(makeClient(c));
  QSignalSpy replies(&c, &TnrMpvClient_c::requestReplied);
  c.setPropertyNode("http-header-fields", Json::array({"Referer: https://a.example/x,y", "X-A: 1"}));
  c.setPropertyString("af", "equalizer=f=60.00:g=3.00");
  c.setPropertyString("no-such-property", "1");  // fails in libmpv, only logged
  // Three requests yield three replies. The failing third reply carries a negative code in its
  // second argument.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return replies.count() == 3; }));
  EXPECT_EQ(c.pendingReplies(), 0);
  EXPECT_LT(replies[2][1].toInt(), 0);
  // The comma stays inside its header: a list set as a node is not re-split.
  EXPECT_EQ(*c.getProperty("http-header-fields"), Json::array({"Referer: https://a.example/x,y", "X-A: 1"}));
  // The filter string is read back as a list of filter objects, here one named `equalizer`.
  auto af = c.getProperty("af");
  ASSERT_TRUE(af && af->is_array() && af->size() == 1);
  EXPECT_EQ((*af)[0]["name"], Json("equalizer"));
}

TEST_F(MpvClientTest, DestroyedClientRefusesRequests) {
  TnrMpvClient_c c;
  ASSERT_TRUE(makeClient(c));
  // A client holds one core; a second `create` on a live client returns false.
  EXPECT_FALSE(c.create({}, {}));  // a second core is an error
  c.destroy();
  EXPECT_FALSE(c.isValid());
  // After destroy, every request returns a negative code and reads give nothing.
  EXPECT_LT(c.setPropertyString("pause", "no"), 0);
  EXPECT_LT(c.command({"stop"}), 0);
  EXPECT_FALSE(c.getProperty("pause").has_value());
  c.destroy();  // idempotent
}

// Single and double quotes group words, and an escaped quote inside double quotes stays literal. A
// bare `""` yields one empty argument, and surrounding spaces are trimmed, so blank text gives no
// arguments.
TEST(MpvClientCommandSplit, SplitsLikeMpvInput) {
  struct Case {
    QString text;
    QList<QByteArray> args;
  };
  const Case cases[] = {
      {"change-list audio-files clr \"\"", {"change-list", "audio-files", "clr", ""}},
      {"  frame-step  ", {"frame-step"}},
      {"set af 'a b'", {"set", "af", "a b"}},
      {R"(loadfile "x \"y\".mp3")", {"loadfile", "x \"y\".mp3"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TnrMpvClient_c::splitCommandString(c.text), c.args) << c.text.toStdString();
}

}  // namespace
