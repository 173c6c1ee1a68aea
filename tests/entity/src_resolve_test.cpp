// How sources become addresses with headers, through the ports the engine installs.
#include "entity/song_audio_src_info.h"
#include "entity/webdav_src_info.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

class FakeDavClient : public WebdavClientPort {
public:
  FakeDavClient(QString base, WebdavAuthKind_e kind) : base_(std::move(base)), kind_(kind) {}
  QString baseUrl() const override { return base_; }
  WebdavAuthKind_e authKind() const override { return kind_; }
  QString username() const override { return "user"; }
  QString password() const override { return "pw"; }
  QString digestAuthorization(const QString& uri, const QString& method) override {
    lastUri = uri;
    return "Digest " + method + " " + uri;
  }
  QString lastUri;

private:
  QString base_;
  WebdavAuthKind_e kind_;
};

class SrcResolveTest : public ::testing::Test {
protected:
  void SetUp() override {
    WebdavSrcInfo_c::setClientLookup([this](qint64 id) -> QCoro::Task<std::shared_ptr<WebdavClientPort>> {
      asked.append(id);
      // QCoro moves from a co_returned lvalue: hand it a copy.
      if (id == 12) co_return std::shared_ptr<WebdavClientPort>(client);
      co_return std::shared_ptr<WebdavClientPort>();
    });
  }
  void TearDown() override {
    WebdavSrcInfo_c::setClientLookup(nullptr);
    SongAudioSrcInfo_c::setResolvePorts({});
  }
  SongAudioSrcInfo_c::PathAndHeaders headersOf(const QString& nested) {
    return tnrtest::runTask(WebdavSrcInfo_c::getHeaders(WebdavSrcInfo_c::parseNested(nested)));
  }
  std::shared_ptr<FakeDavClient> client = std::make_shared<FakeDavClient>("https://dav.example.invalid/root/", WebdavAuthKind_e::Basic);
  QList<qint64> asked;
};

TEST_F(SrcResolveTest, WebdavClientOnlyForMyIdWithIntegerText) {
  EXPECT_FALSE(tnrtest::runTask(WebdavSrcInfo_c::getClient(WebdavSrcInfo_c::parseNested(R"({"type":"local","path":"/a"}12)"))));
  EXPECT_FALSE(tnrtest::runTask(WebdavSrcInfo_c::getClient(WebdavSrcInfo_c::parseNested(R"({"type":"myid","path":"/a"}abc)"))));
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(tnrtest::runTask(WebdavSrcInfo_c::getClient(WebdavSrcInfo_c::parseNested(R"({"type":"myid","path":"/a"}12)"))));
  EXPECT_FALSE(tnrtest::runTask(WebdavSrcInfo_c::getClient(WebdavSrcInfo_c::parseNested(R"({"type":"myid","path":"/a"}13)"))));
}

TEST_F(SrcResolveTest, WebdavAddressesAndCredentials) {
  auto rel = headersOf(R"({"type":"myid","path":"//music/a.mp3"}12)");
  EXPECT_EQ(rel.first.value_or(""), "https://dav.example.invalid/root/music/a.mp3");
  ASSERT_TRUE(rel.second.has_value());
  EXPECT_EQ(rel.second->value("Authorization"), "Basic " + QByteArray("user:pw").toBase64());

  auto caps = headersOf(R"({"type":"myid","path":"HTTP://dav.example.invalid/x"}12)");
  EXPECT_EQ(caps.first.value_or(""), "https://dav.example.invalid/root/HTTP://dav.example.invalid/x");

  auto absSame = headersOf(R"({"type":"myid","path":"https://dav.example.invalid/other/b.mp3"}12)");
  EXPECT_EQ(absSame.first.value_or(""), "https://dav.example.invalid/other/b.mp3");
  EXPECT_TRUE(absSame.second.has_value());

  // The connection's credentials never travel to another origin or downgrade to http.
  for (const char* foreign : {R"({"type":"myid","path":"https://elsewhere.invalid/b.mp3"}12)",
                              R"({"type":"myid","path":"http://dav.example.invalid/b.mp3"}12)",
                              R"({"type":"myid","path":"https://dav.example.invalid:8443/b.mp3"}12)"}) {
    auto r = headersOf(foreign);
    EXPECT_TRUE(r.first.has_value()) << foreign;
    EXPECT_FALSE(r.second.has_value()) << foreign;
  }

  auto none = headersOf(R"({"type":"myid","path":"/a"}99)");
  EXPECT_FALSE(none.first.has_value());
  EXPECT_FALSE(none.second.has_value());
}

TEST_F(SrcResolveTest, WebdavDigestAndNoAuth) {
  client = std::make_shared<FakeDavClient>("http://127.0.0.1:8080/dav", WebdavAuthKind_e::Digest);
  auto d = headersOf(R"({"type":"myid","path":"/m/a b 晴.mp3"}12)");
  EXPECT_EQ(d.first.value_or(""), "http://127.0.0.1:8080/dav/m/a%20b%20%E6%99%B4.mp3");
  // The digest is over the request target, base folder included.
  EXPECT_EQ(client->lastUri, "/dav/m/a%20b%20%E6%99%B4.mp3");
  EXPECT_EQ(d.second->value("Authorization"), "Digest GET /dav/m/a%20b%20%E6%99%B4.mp3");
  auto kept = headersOf(R"({"type":"myid","path":"/m/%E6%99%B4.mp3"}12)");
  EXPECT_EQ(kept.first.value_or(""), "http://127.0.0.1:8080/dav/m/%E6%99%B4.mp3");

  client = std::make_shared<FakeDavClient>("http://127.0.0.1:8080/", WebdavAuthKind_e::None);
  auto n = headersOf(R"({"type":"myid","path":"a.mp3"}12)");
  EXPECT_EQ(n.first.value_or(""), "http://127.0.0.1:8080/a.mp3");
  EXPECT_FALSE(n.second.has_value());
}

TEST_F(SrcResolveTest, AudioSourcesByKind) {
  SongAudioSrcInfo_c::ResolvePorts ports;
  QStringList redirects;
  ports.aliDriveHeaders = []() -> QCoro::Task<std::optional<SrcHeaders>> { co_return SrcHeaders{{"Authorization", "Bearer t"}}; };
  ports.baiduPanHeaders = []() -> QCoro::Task<std::optional<SrcHeaders>> { co_return SrcHeaders{{"User-Agent", "pan"}}; };
  ports.mySrcHeaders = [](const QString&) { return std::optional<SrcHeaders>(SrcHeaders{{"Host", "my"}}); };
  ports.orvaneHeaders = [](const QString&) { return std::optional<SrcHeaders>(SrcHeaders{{"Host", "orv"}}); };
  ports.handleHttpRedirect = [&redirects](QString url, SrcHeaders h) -> QCoro::Task<std::optional<QString>> {
    redirects << url + "|" + h.value("User-Agent");
    if (url.endsWith("lost")) co_return std::nullopt;
    co_return QString("https://final.invalid/f");
  };
  ports.lanServerSrcUrl = [](const SongAudioSrc& s) { return std::optional<QString>("http://127.0.0.1:1/src?" + s.info().typeStr()); };
  SongAudioSrcInfo_c::setResolvePorts(ports);

  auto run = [](const QString& s, bool bili = false, bool redirect = true) {
    return tnrtest::runTask(SongAudioSrcInfo_c::parsedAudioSrc2PathAndHeaders(SongAudioSrc::fromString(s), bili, redirect));
  };
  EXPECT_FALSE(run(R"({"type":"bili"}BV)").first.has_value());
  EXPECT_EQ(run(R"({"type":"bili"}BV)", true).first.value_or(""), "BV");
  EXPECT_EQ(run("/plain/file.mp3").first.value_or(""), "/plain/file.mp3");
  EXPECT_FALSE(run("/plain/file.mp3").second.has_value());
  EXPECT_EQ(run(R"({"type":"aliDrive"}fid)").second->value("Authorization"), "Bearer t");
  EXPECT_EQ(run(R"({"type":"baiduPan"}https://pan.invalid/x)").first.value_or(""), "https://final.invalid/f");
  EXPECT_EQ(run(R"({"type":"baiduPan"}https://pan.invalid/lost)").first.value_or(""), "https://pan.invalid/lost");
  EXPECT_EQ(run(R"({"type":"baiduPan"}https://pan.invalid/x)", false, false).first.value_or(""), "https://pan.invalid/x");
  EXPECT_EQ(redirects, (QStringList{"https://pan.invalid/x|pan", "https://pan.invalid/lost|pan"}));
  auto emptyPan = run(R"({"type":"baiduPan"})");
  EXPECT_FALSE(emptyPan.first.has_value());
  EXPECT_FALSE(emptyPan.second.has_value());
  EXPECT_EQ(run(R"({"type":"mylink"}https://m.invalid/a)").second->value("Host"), "my");
  EXPECT_EQ(run(R"({"type":"orvane"}https://o.invalid/a)").second->value("Host"), "orv");
  EXPECT_EQ(run(R"({"type":"myid"}abc)").second->value("Host"), "orv");
  EXPECT_FALSE(run(R"({"type":"disable"}x)").first.has_value());
  const QString dav = R"({"type":"webdav"}{"type":"myid","path":"/m/a.mp3"}12)";
  EXPECT_EQ(run(dav).first.value_or(""), "http://127.0.0.1:1/src?webdav");
  auto direct = run(dav, false, false);
  EXPECT_EQ(direct.first.value_or(""), "https://dav.example.invalid/root/m/a.mp3");
  EXPECT_TRUE(direct.second.has_value());
}

TEST_F(SrcResolveTest, MissingPortsGiveNothingRatherThanFail) {
  auto r = tnrtest::runTask(SongAudioSrcInfo_c::parsedAudioSrc2PathAndHeaders(SongAudioSrc::fromString(R"({"type":"aliDrive"}fid)")));
  EXPECT_EQ(r.first.value_or(""), "fid");
  EXPECT_FALSE(r.second.has_value());
  auto w = tnrtest::runTask(SongAudioSrcInfo_c::parsedAudioSrc2PathAndHeaders(SongAudioSrc::fromString(R"({"type":"webdav"}x)")));
  EXPECT_FALSE(w.first.has_value());
}

}  // namespace
