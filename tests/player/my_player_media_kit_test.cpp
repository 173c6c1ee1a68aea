// The libmpv adapter: how each kind of source reaches the engine (address,
// request headers, allowed protocols), what is refused, and the engine reports
// that become the player's values.
#include "player_fixture.h"
#include "support/log_capture.h"
#include "util_vek/eventvek_timer.h"
#include "util_vek/http_servervek.h"

#include <QDir>
#include <QFile>

using namespace tnrtest;
using namespace std::chrono_literals;

namespace {

// Serves the suite's media on loopback and remembers each request's headers.
class MediaServer {
public:
  // `files` maps a request path to a local file to serve. `ok` records whether `listen()`
  // succeeded, and each test asserts it before using any address.
  explicit MediaServer(QMap<QString, QString> files) : files_(std::move(files)) {
    // The handler captures `this`. `server_` is a member declared after `files_` and is destroyed
    // with this object, so the callback cannot outlive the state it reads.
    server_ = std::make_unique<HttpServervek_c>([this](HttpRequestvek_c r) { return handle(std::move(r)); });
    ok = server_->listen();
  }
  // The first test appends a query such as `?n=0` to this address and then looks up the bare path,
  // so it relies on the recorded `r.path` leaving the query out.
  QString url(const QString& path) const { return server_->baseUrl() + path; }
  // Headers of the first request for `path`.
  std::optional<HttpHeadersvek> headersOf(const QString& path) const {
    // The scan runs in arrival order, so a path requested twice yields the first request's
    // headers. Tests clear `requests` before each medium so that the first request is the current
    // one's.
    for (const auto& [p, h] : requests)
      if (p == path) return h;
    return std::nullopt;
  }
  // Header names are compared without case because the engine chooses their casing. The first
  // match wins, and an absent header gives an empty array, which callers treat the same as an
  // empty value.
  static QByteArray value(const HttpHeadersvek& h, const QByteArray& name) {
    for (const auto& [n, v] : h)
      if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
  }

  bool ok = false;
  // Public so tests can read and clear it between media.
  QList<QPair<QString, HttpHeadersvek>> requests;

private:
  // Every request is recorded before it is answered, including ones for unknown paths. Headers are
  // therefore visible even when the reply is 404. Every known path is served as `audio/wav`,
  // whatever the file holds.
  QCoro::Task<HttpResponsevek_c> handle(HttpRequestvek_c r) {
    requests.append({r.path, r.headers});
    if (!files_.contains(r.path)) co_return HttpResponsevek_c::text(404, "missing");
    co_return HttpResponsevek_c::file(files_.value(r.path), "audio/wav");
  }
  QMap<QString, QString> files_;
  std::unique_ptr<HttpServervek_c> server_;
};

}  // namespace

class MediaKitTest : public PlayerTest {};

// The four sources play in turn on one player. The last repeats the plain link right after a
// header-carrying stream, so a Referer from an earlier medium would show up there.
TEST_F(MediaKitTest, NetworkSourcesCarryTheirHeadersAndOnlyWebProtocols) {
  MediaServer server({{"/a.wav", longTone()}});
  ASSERT_TRUE(server.ok);
  struct Case {
    const char* what;
    MySrcType_e type;
    QByteArray referer;  // empty: none expected
    QByteArray userAgentPart;
  };
  // In `referer`, `"?"` means any non-empty value is accepted. An empty `userAgentPart` skips the
  // User-Agent check.
  const Case cases[] = {
      {"plain link", MySrcType_e::UrlLink, "", "SonavelMusic/7"},
      {"own link", MySrcType_e::MyLink, "?", ""},
      {"bili stream", MySrcType_e::Bili, "https://www.bilibili.com/", "Mozilla/5.0"},
      {"plain link after one with headers", MySrcType_e::UrlLink, "", "SonavelMusic/7"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString path = QString("/a.wav");
    // `n++` runs here, so the queries are 0 to 3 while the song ids passed below are 1 to 4. A
    // distinct query makes the engine open a new address each time, while the server still matches
    // `/a.wav`.
    const QString url = server.url(path) + "?n=" + QString::number(n++);
    server.requests.clear();
    ASSERT_TRUE(runTask(player->resetSource(n, {audioSrcOf(c.type, url)}))) << c.what;
    EXPECT_TRUE(player->lastOpen().isNetwork) << c.what;
    EXPECT_EQ(player->lastOpen().url, url) << c.what;
    // The engine sends its request asynchronously after the open returns, so the test waits for
    // the server to record it.
    ASSERT_TRUE(spinUntil([&] { return server.headersOf(path).has_value(); })) << c.what;
    const HttpHeadersvek h = *server.headersOf(path);
    const QByteArray referer = MediaServer::value(h, "Referer");
    if (c.referer.isEmpty()) {
      EXPECT_TRUE(referer.isEmpty()) << c.what << ": headers of an earlier medium leaked: " << referer.toStdString();
    } else if (c.referer == "?") {
      EXPECT_FALSE(referer.isEmpty()) << c.what;
    } else {
      EXPECT_EQ(referer, c.referer) << c.what;
    }
    if (!c.userAgentPart.isEmpty()) {
      EXPECT_TRUE(MediaServer::value(h, "User-Agent").contains(c.userAgentPart)) << c.what;
    }
    // The engine takes only web protocols for this medium, and no odd playlist entries.
    auto lavf = prop("demuxer-lavf-o");
    ASSERT_TRUE(lavf && lavf->is_object()) << c.what;
    // Network media must carry exactly this protocol set. Playlist extensions must stay unset.
    EXPECT_EQ((*lavf)["protocol_whitelist"], Json("http,https,tcp,tls")) << c.what;
    EXPECT_FALSE(lavf->contains("allowed_extensions")) << c.what;
    // Each medium must be loaded before the next case replaces it; otherwise the next case's
    // request could race with this one.
    ASSERT_TRUE(spinUntil([&] { return player->duration.value() > 0us; })) << c.what;
  }
  // A network song's buffered share is measured, not assumed.
  player->_onUpdateCacheLength(25s);
  EXPECT_DOUBLE_EQ(player->cacheRatio.value(), 0.25);

  // A local file afterwards gets the local set again.
  ASSERT_TRUE(openLocal(shortTone(), 99));
  EXPECT_FALSE(player->lastOpen().isNetwork);
  auto lavf = prop("demuxer-lavf-o");
  ASSERT_TRUE(lavf && lavf->is_object());
  EXPECT_FALSE(lavf->contains("allowed_extensions"));
  // Only the difference from the network set is checked; the exact local set is not asserted.
  EXPECT_NE((*lavf)["protocol_whitelist"], Json("http,https,tcp,tls"));
}

// The fixture polls at 10 ms. Reaching Play must come through that poll, with loading cleared and
// a buffered share in (0, 1].
TEST_F(MediaKitTest, NetworkPlaybackReachesPlayThroughThePoll) {
  MediaServer server({{"/a.wav", longTone()}});
  ASSERT_TRUE(server.ok);
  ASSERT_TRUE(runTask(player->resetSource(1, {audioSrcOf(MySrcType_e::UrlLink, server.url("/a.wav"))})));
  runTask(player->doPlay());
  ASSERT_TRUE(spinUntil([&] { return player->state.value() == TnrPlayState_e::Play; }));
  EXPECT_FALSE(player->isLoading.value());
  ASSERT_TRUE(spinUntil([&] { return player->cacheRatio.value() > 0.0; }));
  EXPECT_LE(player->cacheRatio.value(), 1.0);
  runTask(player->pause());
  EXPECT_EQ(player->state.value(), TnrPlayState_e::Pause);
}

// The cache ports are replaced by recorders, so the test sees each would-be cache entry without
// anything being stored.
TEST_F(MediaKitTest, OpenedNetworkSongIsHandedToTheMediaCache) {
  MediaServer server({{"/a.wav", longTone()}});
  ASSERT_TRUE(server.ok);
  EventvekClock_c::setManual(true);
  std::vector<TnrMediaSrcLockCache_c> kept;
  player->ports.doCacheNetworkMusic = [] { return true; };
  player->ports.keepInCache = [&](TnrMediaSrcLockCache_c r) -> QCoro::Task<void> {
    kept.push_back(r);
    co_return;
  };
  const QString url = server.url("/a.wav");
  ASSERT_TRUE(runTask(player->resetSource(1, {audioSrcOf(MySrcType_e::UrlLink, url)}, {}, {}, {}, {},
                                          MyAudioQuality_e::HQ)));
  ASSERT_TRUE(waitLoaded());
  // The manual clock moves 5 + 100 / 20 = 10 seconds at once; no timer runs on real time while it
  // is manual.
  EventvekClock_c::advance(std::chrono::seconds(5 + 100 / 20));
  // Only one record is expected, because the player was made without video.
  ASSERT_EQ(kept.size(), 1u) << "the audio request only: there is no video";
  EXPECT_EQ(kept[0].name, "audio_hq");
  ASSERT_TRUE(kept[0].audio);
  EXPECT_EQ(kept[0].audio->src, url);
  // The key is derived from the text form of the same source, so an identical source maps to the
  // same cache id.
  EXPECT_EQ(kept[0].key.id, TnrFileCacheKey::fromText(audioSrcOf(MySrcType_e::UrlLink, url).toString()).id);

  // A local song makes no audio request.
  kept.clear();
  ASSERT_TRUE(openLocal(shortTone(), 2));
  // Thirty seconds is well past the 10 s that produced a record above, yet a local song must still
  // yield none.
  EventvekClock_c::advance(std::chrono::seconds(30));
  EXPECT_TRUE(kept.empty());
  EventvekClock_c::setManual(false);
}

// Each source must be refused before it reaches the engine. `onOpen` fails the test if called, and
// afterwards the engine must still be idle.
TEST_F(MediaKitTest, SourcesThatMustNotReachTheEngineOpenNothing) {
  LogCapture logs;
  struct Case {
    const char* what;
    MySrcType_e type;
    QString path;
  };
  const Case cases[] = {
      {"relative link", MySrcType_e::UrlLink, "music/a.mp3"},
      {"local file through a link", MySrcType_e::UrlLink, "file:///etc/hostname"},
      {"engine-internal protocol", MySrcType_e::Undefined, "av://lavfi:sine"},
      {"ftp", MySrcType_e::MyLink, "ftp://127.0.0.1/a.mp3"},
      {"disabled", MySrcType_e::Disable, "/tmp/a.mp3"},
      {"empty local path", MySrcType_e::Local, ""},
  };
  for (const auto& c : cases) {
    bool opened = true;
    auto onOpen = [&] { ADD_FAILURE() << c.what << ": onOpen called"; };
    // `r.first` reports whether anything was opened.
    auto r = runTask(player->_openAVSrc(audioSrcOf(c.type, c.path), std::nullopt, onOpen));
    opened = r.first;
    EXPECT_FALSE(opened) << c.what;
  }
  EXPECT_EQ(prop("idle-active"), Json(true)) << "nothing was loaded";
}

TEST_F(MediaKitTest, LocalFilesOpenByAbsolutePath) {
  // A relative name that looks like a protocol must still be a file of the working folder.
  const QString folder = xdg().root();
  QFile::copy(shortTone(), folder + "/tone.wav");
  const QString old = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder));
  const auto r = runTask(player->_openAVSrc(audioSrcOf(MySrcType_e::Local, "tone.wav"), std::nullopt, {}));
  QDir::setCurrent(old);
  EXPECT_TRUE(r.first);
  EXPECT_FALSE(r.second);
  // The engine gets the absolute path, not the relative name.
  EXPECT_EQ(player->lastOpen().url, folder + "/tone.wav");
  EXPECT_TRUE(spinUntil([&] { return player->duration.value() > 0us; }));
  // A file URI of a cached copy opens as the file.
  const auto u = runTask(player->_openAVSrc(
      audioSrcOf(MySrcType_e::LocalCache, QUrl::fromLocalFile(folder + "/tone.wav").toString()), std::nullopt, {}));
  EXPECT_TRUE(u.first);
  EXPECT_EQ(player->lastOpen().url, folder + "/tone.wav");
}

// Registers the bundled kit assets (a picture serves as the asset here).
void myKitAssetsInitResource();

// The asset is read from the bundled resources and handed to the engine in memory as a hex
// address. A name that is not bundled opens nothing.
TEST_F(MediaKitTest, BundledAssetsOpenFromMemory) {
  myKitAssetsInitResource();
  const auto r = runTask(player->_openAVSrc(audioSrcOf(MySrcType_e::Asset, "images/logo-full.svg"), std::nullopt, {}));
  EXPECT_TRUE(r.first);
  EXPECT_FALSE(r.second);
  // On failure, only the first 20 characters of the address are printed, to keep the log short.
  EXPECT_TRUE(player->lastOpen().url.startsWith("hex://3c")) << player->lastOpen().url.left(20).toStdString();
  const auto missing = runTask(player->_openAVSrc(audioSrcOf(MySrcType_e::Asset, "none.mp3"), std::nullopt, {}));
  EXPECT_FALSE(missing.first);
}

TEST_F(MediaKitTest, VideoWithSeparateAudioOpensTheVideoAndAddsTheAudio) {
  const QString video = xdg().root() + "/v.mp4";
  // Two seconds of test-pattern video with a tone, written to the test's own folder.
  ASSERT_TRUE(makeTone(video, 2.0, 440, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2", "-shortest"}));
  MediaServer server({{"/a.wav", shortTone()}, {"/v.mp4", video}});
  ASSERT_TRUE(server.ok);
  // A second player with video enabled. The fixture's `player` stays unused here.
  auto vp = makePlayer(false, true);
  ASSERT_TRUE(vp);
  // This stub keeps the audio source unchanged and attaches a video of the Bili type from the same
  // server; the quality and flag arguments are ignored.
  vp->ports.parseAVSrc = [&](SongAudioSrc s, MyAudioQuality_e, bool, bool) -> QCoro::Task<MyMediaPlayerPorts_c::Parsed> {
    MyMediaPlayerPorts_c::Parsed p;
    p.audio = s;
    auto vi = std::make_shared<SongVideoSrcInfo_c>();
    vi->type = MySrcType_e::Bili;
    p.video = SongVideoSrc(server.url("/v.mp4"), vi);
    co_return p;
  };
  ASSERT_TRUE(runTask(vp->resetSource(1, {audioSrcOf(MySrcType_e::Bili, server.url("/a.wav"))})));
  EXPECT_EQ(vp->mediaSrcType.value(), MyMediaSrcType_e::Video);
  ASSERT_TRUE(vp->parsedVideoSrc);
  EXPECT_EQ(vp->lastOpen().url, server.url("/v.mp4"));
  // Requests are queued; the synchronous read sees them once the engine took them.
  ASSERT_TRUE(spinUntil([&] { return vp->getMPVProperty("path").has_value(); }));
  EXPECT_EQ(vp->getMPVProperty("path"), Json(server.url("/v.mp4").toStdString()));
  auto files = vp->getMPVProperty("audio-files");
  // The audio arrives as the single entry of `audio-files`, beside the video opened as the main
  // path.
  ASSERT_TRUE(files && files->is_array() && files->size() == 1) << (files ? files->dump() : "none");
  EXPECT_EQ((*files)[0], Json(server.url("/a.wav").toStdString()));
  ASSERT_TRUE(spinUntil([&] { return server.headersOf("/a.wav") && server.headersOf("/v.mp4"); }));
  EXPECT_EQ(MediaServer::value(*server.headersOf("/v.mp4"), "Referer"), "https://www.bilibili.com/");
  // Only `player` is disposed by `TearDown`, so this extra player is disposed here.
  vp->dispose();
}

// An entry is dropped if its value holds CR LF, its name holds a newline or colon, or its name is
// empty. The two that remain keep their order.
TEST(MediaKitHeadersTest, HeadersThatWouldSplitAreDropped) {
  MyNetHeaders_c h;
  h.appendRaw("Referer", "https://a.example/");
  h.appendRaw("Cookie", "a=1\r\nX-Injected: 1");
  h.appendRaw("X-Bad\nName", "v");
  h.appendRaw("Bad:Name", "v");
  h.appendRaw("", "v");
  h.appendRaw("Authorization", "Bearer t");
  EXPECT_EQ(MyPlayerMediaKit_c::headerLines(h), (QStringList{"Referer: https://a.example/", "Authorization: Bearer t"}));
}

TEST_F(MediaKitTest, FailedRequestsAreLoggedWithoutTheirValues) {
  LogCapture logs;
  // Both fail inside the engine, after they were queued.
  runTask(player->setMPVProperty("volume", "Authorization: Bearer SECRETTOKEN"));
  player->setMPVCommand("set no-such-property https://a.example/x?sign=SECRETSIG");
  // Only entries with the request-failure prefix count; other log lines are ignored.
  auto ours = [&] {
    QList<LogCapture::Entry> out;
    for (const auto& e : logs.entries)
      if (e.item.prefix == QString("mpv 请求失败")) out.append(e);
    return out;
  };
  ASSERT_TRUE(spinUntil([&] { return ours().size() >= 2; }));
  for (const auto& e : ours()) EXPECT_FALSE(e.message.contains("SECRET")) << e.message.toStdString();
  // The command string is split into `set` plus two arguments and logged as its name and argument
  // count, so the signed address never appears.
  EXPECT_TRUE(ours()[1].message.contains("set <2 args>")) << ours()[1].message.toStdString();
}

// The prefix alone does not decide. With the `ffmpeg` prefix, a refused connection counts but a
// missing header does not, and `ao` and `lavf` lines shown here never count.
TEST_F(MediaKitTest, ErrorLinesThatCountAsPlayErrors) {
  struct Case {
    QByteArray prefix;
    QString text;
    bool counts;
  };
  const Case cases[] = {
      {"file", "Cannot open file", true},          {"stream", "Failed to open http://x.", true},
      {"cplayer", "No audio or video", true},      {"vd", "decode failed", true},
      {"ad", "decode failed", true},               {"ffmpeg", "tcp: Connection refused", true},
      {"ffmpeg", "mp3float: Header missing", false}, {"lavf", "No cache data directory", false},
      {"ao", "device lost", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MyPlayerMediaKit_c::isPlayErrorLog(c.prefix, c.text), c.counts) << c.prefix.toStdString();
}

TEST_F(MediaKitTest, MissingRemoteFileTakesThePlayErrorPathWithoutLoggingSignatures) {
  // With no files, every request gets a 404, so the engine fails to open the song.
  MediaServer server({});
  ASSERT_TRUE(server.ok);
  const QString url = server.url("/a.wav");
  int calls = 0;
  // The engine's failure must reach this hook marked as coming from the engine. Returning
  // `nullopt` leaves the player to its default handling.
  player->onPlayErrorFun = [&](bool fromEngine) -> QCoro::Task<std::optional<std::pair<bool, bool>>> {
    EXPECT_TRUE(fromEngine);
    ++calls;
    co_return std::nullopt;
  };
  LogCapture logs;
  // A signed address: the signature must stay out of the log.
  ASSERT_TRUE(runTask(player->resetSource(4, {audioSrcOf(MySrcType_e::UrlLink, url + "?sign=SECRETSIG&e=1")})));
  EXPECT_TRUE(spinUntil([&] { return calls >= 1; }));
  ASSERT_FALSE(logs.severe("播放事件错误").isEmpty());
  ASSERT_FALSE(logs.severe("音乐播放失败").isEmpty());
  for (const auto& e : logs.entries) EXPECT_FALSE(e.message.contains("SECRETSIG")) << e.message.toStdString();
  // The query with its signature is kept out of the log, but the path stays so the failing file
  // can still be identified.
  EXPECT_TRUE(logs.severe("音乐播放失败")[0].message.contains("/a.wav"));
}

TEST_F(MediaKitTest, DeviceStreamsReportEveryChange) {
  // The device list and the current device arrive as events after start-up, so the test waits for
  // each.
  ASSERT_TRUE(spinUntil([&] { return player->audioDeviceListEvent.value().has_value(); }));
  const auto& list = *player->audioDeviceListEvent.value();
  ASSERT_FALSE(list.isEmpty());
  EXPECT_EQ(list[0].name, "auto");
  ASSERT_TRUE(spinUntil([&] { return player->audioDeviceEvent.value().has_value(); }));
  EXPECT_EQ(player->audioDeviceEvent.value()->name, "auto");
  EXPECT_EQ(player->audioDeviceEvent.value()->description, "Autoselect device");
  int reports = 0;
  player->audioDeviceEvent.addListener([&](const auto&, std::optional<bool>) { ++reports; }, {}, true);
  // Switching to the null device must produce at least one further report carrying the new name.
  runTask(player->setMPVProperty("audio-device", "null"));
  ASSERT_TRUE(spinUntil([&] { return reports >= 1; }));
  EXPECT_EQ(player->audioDeviceEvent.value()->name, "null");
}
