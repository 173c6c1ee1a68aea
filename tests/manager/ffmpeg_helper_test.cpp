#include "manager/ffmpeg_helper.h"
#include "manager/my_net_client.h"

#include "fixtures/fake_server.h"
#include "fixtures/tone_media.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tnrtest::FakeReply;

namespace {

class FFMpegHelperTest : public ::testing::Test {
protected:
  void SetUp() override {
    helper_.setToolPaths({}, {});
    tnrtest::runTask(helper_.initialize(dir_.path()));
    ASSERT_FALSE(helper_.ffprobePath().isEmpty()) << "ffprobe is not installed";
    tone_ = dir_.filePath("tone.wav");
    ASSERT_TRUE(tnrtest::makeTone(tone_, 0.5, 440, {"-metadata", "title=Tone"}));
  }
  void TearDown() override {
    helper_.setToolPaths({}, {});
    tnrtest::runTask(helper_.initialize(dir_.path()));
  }
  // A stand-in program that records its arguments, then runs the real one.
  QString recorder(const QString& real) {
    const QString path = dir_.filePath("rec.sh");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir_.filePath("args.txt") + "'\nexec '" + real + "' \"$@\"\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  QString recordedArgs() {
    QFile f(dir_.filePath("args.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  FFMpegHelper& helper_ = FFMpegHelper::to();
  QTemporaryDir dir_;
  QString tone_;
};

TEST_F(FFMpegHelperTest, HeaderTextAndUserAgent) {
  EXPECT_EQ(FFMpegHelper::getHeaderStr(std::nullopt), std::nullopt);
  EXPECT_EQ(FFMpegHelper::getHeaderStr(MyNetHeaders_c{}), std::nullopt);
  EXPECT_EQ(FFMpegHelper::getHeaderStr(MyNetHeaders_c{{"Referer", "r"}, {"Cookie", "c=1"}}), "Referer:r\r\nCookie:c=1\r\n");
  const auto kept = helper_.addHeader_defUA(MyNetHeaders_c{{"user-agent", "mine"}});
  EXPECT_EQ(kept, (MyNetHeaders_c{{"user-agent", "mine"}}));
  EXPECT_EQ(helper_.addHeader_defUA(MyNetHeaders_c{})->get("User-Agent"), MyNetClient_c::kMobileUserAgent);
  EXPECT_EQ(helper_.addHeader_defUA(std::nullopt)->size(), 1);
  EXPECT_EQ(FFMpegHelper::findHeader(MyNetHeaders_c{{"X-User-Agent", "x"}}), std::nullopt);
  FFMpegCommand cmd{{{{"-i", "a", "-y"}}}, {{{"-frames:v", "1"}}, {{"out.png"}}}};
  EXPECT_EQ(cmd.toCli(), (QStringList{"-i", "a", "-y", "-frames:v", "1", "out.png"}));
}

TEST_F(FFMpegHelperTest, ProbeAndRunOnRealMedia) {
  const auto info = tnrtest::runTask(helper_.runProbe(tone_, std::nullopt));
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->contains("format"));
  EXPECT_EQ((*info)["streams"][0]["codec_type"], "audio");
  EXPECT_EQ((*info)["format"]["tags"]["title"], "Tone");

  EXPECT_EQ(tnrtest::runTask(helper_.runProbe(dir_.filePath("missing.wav"), std::nullopt)), std::nullopt);
  const QString png = dir_.filePath("wave.png");
  FFMpegCommand wave{{{{"-i", tone_, "-y"}}}, {{{"-lavfi", "showwavespic=s=50x512", "-frames:v", "1", png}}}};
  EXPECT_EQ(tnrtest::runTask(helper_.runSync(wave)), true);
  EXPECT_GT(QFileInfo(png).size(), 0);
  FFMpegCommand bad{{{{"-i", dir_.filePath("missing.wav"), "-y"}}}, {{{dir_.filePath("x.png")}}}};
  EXPECT_EQ(tnrtest::runTask(helper_.runSync(bad)), std::nullopt);

  // A tool that prints nothing, or fails, gives none.
  helper_.setToolPaths("/bin/true", "/bin/false");
  EXPECT_EQ(tnrtest::runTask(helper_.runProbe(tone_, std::nullopt)), std::nullopt);
  EXPECT_EQ(tnrtest::runTask(helper_.runSync(wave)), std::nullopt);
}

TEST_F(FFMpegHelperTest, MissingToolsAreReported) {
  EXPECT_TRUE(tnrtest::runTask(helper_.isFFMpegPresent()));
  helper_.setToolPaths(dir_.filePath("ffprobe"), "");
  tnrtest::LogCapture logs;
  EXPECT_FALSE(tnrtest::runTask(helper_.setupFFMpegOnWindows()));
  EXPECT_EQ(logs.severe("ffmpeg 未找到").size(), 1);
  EXPECT_EQ(tnrtest::runTask(helper_.runSync({})), std::nullopt);
}

TEST_F(FFMpegHelperTest, SecretHeadersGoThroughTheRelayNotTheCommandLine) {
  QFile f(tone_);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray media = f.readAll();
  tnrtest::FakeServer drive;
  drive.onHandler("/media.wav", [media](const tnrtest::FakeRequest& r) {
    return r.header("Authorization") == "Bearer s3cret" ? FakeReply::raw(media, 200, "audio/wav") : FakeReply::raw("no", 401);
  });
  helper_.setToolPaths(recorder(helper_.ffprobePath()), helper_.ffmpegPath());
  const auto info = tnrtest::runTask(
      helper_.runProbe(drive.url("/media.wav"), MyNetHeaders_c{{"Authorization", "Bearer s3cret"}, {"Referer", "r"}}));
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)["format"]["tags"]["title"], "Tone");
  const QString args = recordedArgs();
  EXPECT_FALSE(args.contains("s3cret"));
  EXPECT_TRUE(args.contains("/relay/"));
  EXPECT_TRUE(args.contains(FFMpegHelper::kProtocolWhitelist));
  ASSERT_GE(drive.count("/media.wav"), 1);
  EXPECT_EQ(drive.last("/media.wav").header("Referer"), "r");
  EXPECT_EQ(TnrHeaderRelay_c::to().activeCount(), 0);  // the address died with the probe

  // Without a secret the headers go on the command line as before.
  const auto plain = helper_.prepareInput(drive.url("/x"), MyNetHeaders_c{{"Referer", "r"}});
  EXPECT_EQ(plain.input, drive.url("/x"));
  EXPECT_EQ(plain.headerText, "Referer:r\r\n");
}

TEST(TnrHeaderRelay, RangesTokensAndLifetime) {
  tnrtest::FakeServer upstream;
  QByteArray body;
  for (int i = 0; i < 5000; ++i) body.append(char('a' + i % 26));
  upstream.onHandler("/m", [body](const tnrtest::FakeRequest& r) {
    return r.header("Cookie") == "k=v" ? FakeReply::raw(body, 200, "audio/mpeg") : FakeReply::raw("no", 403);
  });
  upstream.on("/hop", FakeReply::redirect(upstream.url("/m")));
  TnrHeaderRelay_c relay;
  QNetworkAccessManager nam;
  auto fetch = [&](const QString& url, const QByteArray& range = {}) {
    QNetworkRequest req{QUrl(url)};
    if (!range.isEmpty()) req.setRawHeader("Range", range);
    QNetworkReply* r = nam.get(req);
    tnrtest::spinUntil([&] { return r->isFinished(); });
    const auto out = std::make_pair(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll());
    r->deleteLater();
    return out;
  };
  std::optional<TnrHeaderRelay_c::Lease> lease = relay.registerSource(QUrl(upstream.url("/m")), {{"Cookie", "k=v"}});
  ASSERT_TRUE(lease);
  EXPECT_EQ(fetch(lease->url()), std::make_pair(200, body));
  const auto part = fetch(lease->url(), "bytes=100-199");
  EXPECT_EQ(part.first, 206);
  EXPECT_EQ(part.second, body.mid(100, 100));
  EXPECT_EQ(upstream.last("/m").header("Range"), "bytes=100-199");

  QString forged = lease->url();
  forged.replace(forged.indexOf("/relay/") + 7, 4, "0000");
  EXPECT_EQ(fetch(forged).first, 404);
  const QString old = lease->url();
  lease.reset();
  EXPECT_EQ(fetch(old).first, 404);

  // A same-origin redirect keeps the header.
  auto hop = relay.registerSource(QUrl(upstream.url("/hop")), {{"Cookie", "k=v"}});
  EXPECT_EQ(fetch(hop->url()).first, 200);
}

}  // namespace
