/*
 * Drives a libmpv client as the player's engine. initPlayer creates the client with fixed options,
 * and wireEngine subscribes to engine properties, error log lines and file events. onProperty
 * turns those reports into the base player's handlers and observable values. Opening runs through
 * buildMedium, which turns a source type into an address, header lines and a network flag, and
 * then loadMedium, which resets per-file lists and options and issues loadfile. Three flags
 * (loadPending_, fileLoading_, pausedForCache_) are shared by the file events, onProperty and
 * loadMedium, and together they decide isLoading and isReadyPlay. Audio filters live as named
 * parts in mkProperty (equalizer, effect, pitch) and are sent to the engine as one "af" chain.
 */
#include "player/my_player_media_kit.h"

#include "manager/tnr_net_client.h"
#include "util/tnr_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <clocale>
#include <cmath>

namespace {

// The protocol whitelist for local media; network media get kNetworkProtocols instead, both in
// lavfOptions and in loadMedium's stream options.
constexpr const char* kLocalProtocols = "udp,rtp,tcp,tls,data,file,http,https,crypto";

bool isHttpUrl(const QString& text) {
  const QUrl u(text, QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty()) return false;
  const QString scheme = u.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// buildMedium's network step uses this to return nullopt for text without a scheme, before the
// stricter http(s) check logs a refusal.
bool hasScheme(const QString& text) {
  const QUrl u(text, QUrl::StrictMode);
  return u.isValid() && !u.scheme().isEmpty();
}

QStringList engineHeaderLines(const MyNetHeaders_c& h) { return MyPlayerMediaKit_c::headerLines(h); }

// Copies the source-header map entry by entry into MyNetHeaders_c, so both header kinds go through
// the same CR/LF and colon filter in headerLines.
QStringList engineHeaderLines(const SrcHeaders& h) {
  MyNetHeaders_c n;
  for (auto it = h.begin(); it != h.end(); ++it) n.appendRaw(it.key(), it.value());
  return MyPlayerMediaKit_c::headerLines(n);
}

// Demuxer options: five segment retries, experimental codecs allowed, and a protocol whitelist
// chosen by whether the medium came from the network.
Json lavfOptions(bool network) {
  Json o = Json::object();
  o["seg_max_retry"] = "5";
  o["strict"] = "experimental";
  o["protocol_whitelist"] = network ? MyPlayerMediaKit_c::kNetworkProtocols : kLocalProtocols;
  return o;
}

// Reads one entry of the engine's audio-device-list: an entry with no string "name" is dropped,
// and a missing or non-string description is left empty.
std::optional<MyAudioDevice_c> deviceFrom(const Json& j) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) return std::nullopt;
  MyAudioDevice_c d;
  d.name = QString::fromStdString(j["name"].get<std::string>());
  if (j.contains("description") && j["description"].is_string())
    d.description = QString::fromStdString(j["description"].get<std::string>());
  return d;
}

}  // namespace

// Produces "Name: value" lines in header order. A header with an empty name, a colon in its name,
// or CR/LF in its name or value is logged and left out, while the rest are still kept.
QStringList MyPlayerMediaKit_c::headerLines(const MyNetHeaders_c& h) {
  QStringList out;
  for (const auto& [name, value] : h.list()) {
    // The engine joins the lines with CR LF: a break inside one would forge another header.
    if (name.isEmpty() || name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('\r')) ||
        name.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) {
      log().warning("请求头无效", {name});
      continue;
    }
    out << name + QStringLiteral(": ") + value;
  }
  return out;
}

// ---- value tables ----

const QStringList& MyMpvProperty_hwdec_c::values() {
  // The hwdec values in display order; toName and toDepict give each its label and description,
  // and any other value gets a placeholder label and empty description.
  static const QStringList v{QStringLiteral("no"), QStringLiteral("auto"), QStringLiteral("auto-safe"),
                             QStringLiteral("auto-copy")};
  return v;
}

QString MyMpvProperty_hwdec_c::toName(const QString& value) {
  if (value == QLatin1String("no")) return QStringLiteral("关闭");
  if (value == QLatin1String("auto")) return QStringLiteral("自动（尽力尝试）");
  if (value == QLatin1String("auto-safe")) return QStringLiteral("自动（更安全）");
  if (value == QLatin1String("auto-copy")) return QStringLiteral("自动（注重质量）");
  return QStringLiteral("『未知』");
}

QString MyMpvProperty_hwdec_c::toDepict(const QString& value) {
  if (value == QLatin1String("no")) return QStringLiteral("只使用软件解码，稳定，但消耗性能！");
  if (value == QLatin1String("auto")) return QStringLiteral("会尝试使用任何能被找到的硬件加速方式中的第一种");
  if (value == QLatin1String("auto-safe")) return QStringLiteral("仅尝试被认为是'可靠'的硬件加速方式");
  if (value == QLatin1String("auto-copy")) return QStringLiteral("部分硬件加速可能导致质量损失，这个模式更注重质量");
  return QString();
}

namespace {
// The shader names of each Anime4K mode, in the order toContent writes their files.
const QMap<QString, QStringList>& anime4kTable() {
  static const QMap<QString, QStringList> t{
      {"low1", {"Clamp_Highlights", "Restore_CNN_M", "Upscale_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
                "Upscale_CNN_x2_S"}},
      {"low2", {"Clamp_Highlights", "Restore_CNN_Soft_M", "Upscale_CNN_x2_M", "AutoDownscalePre_x2",
                "AutoDownscalePre_x4", "Upscale_CNN_x2_S"}},
      {"low3", {"Clamp_Highlights", "Upscale_Denoise_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
                "Upscale_CNN_x2_S"}},
      {"low4", {"Clamp_Highlights", "Restore_CNN_M", "Upscale_CNN_x2_M", "Restore_CNN_S", "AutoDownscalePre_x2",
                "AutoDownscalePre_x4", "Upscale_CNN_x2_S"}},
      {"low5", {"Clamp_Highlights", "Restore_CNN_Soft_M", "Upscale_CNN_x2_M", "AutoDownscalePre_x2",
                "AutoDownscalePre_x4", "Restore_CNN_Soft_S", "Upscale_CNN_x2_S"}},
      // The small-model counterpart of "high6".
      {"low6", {"Clamp_Highlights", "Upscale_Denoise_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
                "Restore_CNN_S", "Upscale_CNN_x2_S"}},
      {"high1", {"Clamp_Highlights", "Restore_CNN_VL", "Upscale_CNN_x2_VL", "AutoDownscalePre_x2",
                 "AutoDownscalePre_x4", "Upscale_CNN_x2_M"}},
      {"high2", {"Clamp_Highlights", "Restore_CNN_Soft_VL", "Upscale_CNN_x2_VL", "AutoDownscalePre_x2",
                 "AutoDownscalePre_x4", "Upscale_CNN_x2_M"}},
      {"high3", {"Clamp_Highlights", "Upscale_Denoise_CNN_x2_VL", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
                 "Upscale_CNN_x2_M"}},
      {"high4", {"Clamp_Highlights", "Restore_CNN_VL", "Upscale_CNN_x2_VL", "Restore_CNN_M", "AutoDownscalePre_x2",
                 "AutoDownscalePre_x4", "Upscale_CNN_x2_M"}},
      {"high5", {"Clamp_Highlights", "Restore_CNN_Soft_VL", "Upscale_CNN_x2_VL", "AutoDownscalePre_x2",
                 "AutoDownscalePre_x4", "Restore_CNN_Soft_M", "Upscale_CNN_x2_M"}},
      {"high6", {"Clamp_Highlights", "Upscale_Denoise_CNN_x2_VL", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
                 "Restore_CNN_M", "Upscale_CNN_x2_M"}},
  };
  return t;
}
}  // namespace

// The order availableModes keeps when it filters.
const QStringList& MyMpvProperty_Anime4K_c::modes() {
  static const QStringList m{"low1", "low2", "low3", "low4", "low5", "low6",
                             "high1", "high2", "high3", "high4", "high5", "high6"};
  return m;
}

// Each name becomes "{?}/<low|high>/Anime4K_<name>.glsl", with the folder taken from the mode's
// prefix, and the entries are joined by colons; an unknown mode gives empty text. For example,
// "low3" yields five entries, the first being "{?}/low/Anime4K_Clamp_Highlights.glsl".
QString MyMpvProperty_Anime4K_c::toContent(const QString& mode) {
  const auto it = anime4kTable().find(mode);
  if (it == anime4kTable().end()) return QString();
  const QString folder = mode.startsWith(QLatin1String("low")) ? QStringLiteral("low") : QStringLiteral("high");
  QStringList entries;
  for (const QString& name : *it)
    entries << QStringLiteral("{?}/") + folder + QStringLiteral("/Anime4K_") + name + QStringLiteral(".glsl");
  return entries.join(QLatin1Char(':'));
}

// Ends with a slash, because files() appends "windows" directly to it.
QString MyMpvProperty_Anime4K_c::shaderFolder() {
  return TnrPaths::privateDirectory() + QStringLiteral("/tunaria/anime4k/");
}

// An unknown mode yields an empty list. Example: folder "/p/anime4k/" and mode "high1" give first
// "/p/anime4k/windows/high/Anime4K_Clamp_Highlights.glsl".
QStringList MyMpvProperty_Anime4K_c::files(const QString& mode, const QString& folder) {
  const QString content = toContent(mode);
  if (content.isEmpty()) return {};
  QStringList out;
  // Split before the folder goes in, so a colon inside the folder stays.
  for (QString entry : content.split(QLatin1Char(':')))
    out << entry.replace(QStringLiteral("{?}"), folder + QStringLiteral("windows"));
  return out;
}

// A mode counts as available only when every one of its files exists as a regular file; the loop
// stops at the first missing one.
QStringList MyMpvProperty_Anime4K_c::availableModes(const QString& folder) {
  QStringList out;
  for (const QString& mode : modes()) {
    bool all = true;
    for (const QString& f : files(mode, folder)) {
      if (!QFileInfo(f).isFile()) {
        all = false;
        break;
      }
    }
    if (all) out << mode;
  }
  return out;
}

// ---- construction ----

MyPlayerMediaKit_c::MyPlayerMediaKit_c(bool enableVideo_, QObject* parent) : MyMediaPlayer_c(enableVideo_, parent) {
  // Lets code holding the base player reach this subclass's engine-specific calls.
  toPlayerMk = this;
}

MyPlayerMediaKit_c::~MyPlayerMediaKit_c() {
  if (_mkPlayer) _mkPlayer->destroy();
}

// Returns false without change on a second call and also when client creation fails; in the latter
// case _mkPlayer stays null, so a later call can try again.
bool MyPlayerMediaKit_c::initPlayer(const TnrMpvClient_c::Options& extraPreInit) {
  if (_mkPlayer) {
    log().severe("播放器已创建", {QStringLiteral("MyPlayerMediaKit_c.initPlayer called twice")});
    return false;
  }
  // libmpv refuses to start under any numeric locale but C; whatever set it
  // since the application object was made (a dialog, a plug-in), undo it here.
  std::setlocale(LC_NUMERIC, "C");
  TnrMpvClient_c::Options pre{
      {"vid", "no"},
      {"title", kWindowTitle},
      {"vo", "null"},
      {"demuxer-max-bytes", "33554432"},
      {"demuxer-max-back-bytes", "33554432"},
      {"demuxer-lavf-o", "seg_max_retry=5,strict=experimental"},
      // The engine's web-page extractor would run an outside program on every
      // address that fails to open; sources are resolved by the program itself.
      {"ytdl", "no"},
  };
  // The caller's extra options are appended after the defaults.
  for (const auto& o : extraPreInit) pre.push_back(o);
  const TnrMpvClient_c::Options post{
      {"idle", "yes"},
      {"pause", "yes"},
      {"keep-open", "yes"},
      {"audio-display", "no"},
      {"network-timeout", "5"},
      {"scale", "bilinear"},
      {"dscale", "bilinear"},
      {"dither", "no"},
      {"cache", "yes"},
      {"cache-on-disk", "yes"},
      {"hr-seek", "yes"},
      {"hr-seek-framedrop", "no"},
      {"correct-downscaling", "no"},
      {"linear-downscaling", "no"},
      {"sigmoid-upscaling", "no"},
      {"hdr-compute-peak", "no"},
      {"subs-fallback", "yes"},
      {"subs-with-matching-audio", "yes"},
      {"osc", "no"},
      {"osd-level", "0"},
      {"title", kWindowTitle},
      {"vo", "null"},
      {"sub-ass", "no"},
      {"sub-visibility", "no"},
      {"secondary-sub-visibility", "no"},
  };
  // The on-disk cache needs a folder; ours, user-only.
  QString cacheDir;
  // If the folder cannot be made, the failure is logged and cache-dir is left unset rather than
  // aborting creation.
  try {
    cacheDir = TnrPaths::cacheBaseDirectory() + QStringLiteral("/tunaria/mpv");
    TnrPaths::ensurePrivateFolder(cacheDir);
  } catch (const std::exception& e) {
    log().warning("播放缓存目录创建失败", {QString::fromUtf8(e.what())});
    cacheDir.clear();
  }
  if (!cacheDir.isEmpty()) pre.push_back({"cache-dir", cacheDir.toUtf8()});
  auto client = std::make_unique<TnrMpvClient_c>(this);
  if (!client->create(pre, post)) return false;
  _mkPlayer = std::move(client);
  // Only error-level lines are requested, and onLog also drops every other level.
  _mkPlayer->requestLogMessages("error");
  // Must follow the move into _mkPlayer, because wireEngine reads the client from it.
  wireEngine();
  if (enableVideo) {
    // The video view attaches its own output later; until then frames go nowhere.
    _mkPlayer->setPropertyString("vid", "auto");
  }
  // These are set on the created client, after the pre and post option sets.
  _mkPlayer->setPropertyString("user-agent", kUserAgent);
  _mkPlayer->setPropertyString("audio-display", "no");
  _mkPlayer->setPropertyString("volume-max", "130");
  _mkPlayer->setPropertyString("sub", "no");
  _mkPlayer->setPropertyString("sub-auto", "no");
  _mkPlayer->setPropertyString("loop-file", "no");
  _mkPlayer->setPropertyString("loop-playlist", "no");
  return true;
}

void MyPlayerMediaKit_c::wireEngine() {
  TnrMpvClient_c* c = _mkPlayer.get();
  connect(c, &TnrMpvClient_c::propertyChanged, this, &MyPlayerMediaKit_c::onProperty);
  connect(c, &TnrMpvClient_c::logMessage, this, &MyPlayerMediaKit_c::onLog);
  // The engine has taken up the loadfile, so "pending" gives way to "loading", and the file does
  // not count as open until fileLoaded.
  connect(c, &TnrMpvClient_c::startFile, this, [this] {
    loadPending_ = false;
    fileLoading_ = true;
    fileOpen_ = false;
    setBuffering();
  });
  connect(c, &TnrMpvClient_c::fileLoaded, this, [this] {
    fileLoading_ = false;
    fileOpen_ = true;
    setBuffering();
  });
  // Both flags are cleared whatever the end reason, so a failed or finished file no longer holds
  // isLoading true.
  connect(c, &TnrMpvClient_c::endFile, this, [this](int, int) {
    fileLoading_ = false;
    fileOpen_ = false;
    setBuffering();
  });
  // The facts in the order the player subscribes to them.
  const std::pair<const char*, mpv_format> observed[] = {
      {"pause", MPV_FORMAT_FLAG},          {"core-idle", MPV_FORMAT_FLAG},
      {"paused-for-cache", MPV_FORMAT_FLAG}, {"eof-reached", MPV_FORMAT_FLAG},
      {"idle-active", MPV_FORMAT_FLAG},    {"time-pos", MPV_FORMAT_DOUBLE},
      {"duration", MPV_FORMAT_DOUBLE},     {"demuxer-cache-time", MPV_FORMAT_DOUBLE},
      {"volume", MPV_FORMAT_DOUBLE},       {"speed", MPV_FORMAT_DOUBLE},
      {"cache-buffering-state", MPV_FORMAT_DOUBLE}, {"audio-bitrate", MPV_FORMAT_DOUBLE},
      {"playlist-playing-pos", MPV_FORMAT_INT64}, {"audio-params", MPV_FORMAT_NODE},
      // The list first, so the device's first report carries its description.
      {"audio-device-list", MPV_FORMAT_NODE}, {"audio-device", MPV_FORMAT_NODE},
      {"video-out-params", MPV_FORMAT_NODE}, {"track-list", MPV_FORMAT_NODE},
      {"sub-text", MPV_FORMAT_NODE},       {"secondary-sub-text", MPV_FORMAT_NODE},
  };
  // Each property is observed in the format that its branch in onProperty checks for.
  for (const auto& [name, format] : observed) c->observe(name, format);
}

// isLoading is true while a loadfile is sent but not started, while the file loads, or while the
// engine pauses for cache; for example, after fileLoaded with paused-for-cache set, it stays true.
void MyPlayerMediaKit_c::setBuffering() { isLoading.notify(loadPending_ || fileLoading_ || pausedForCache_); }

// ---- engine facts ----

void MyPlayerMediaKit_c::onProperty(const QByteArray& name, const Json& v) {
  // After dispose, late reports from the engine are ignored.
  if (disposed_) return;
  if (name == "pause") {
    // The engine's pause flag is inverted into "playing"; non-boolean reports are ignored.
    if (v.is_boolean()) _onPlayingChanged(!v.get<bool>());
  } else if (name == "eof-reached") {
    // Any non-boolean report counts as not completed.
    _onCompletedChanged(v.is_boolean() && v.get<bool>());
  } else if (name == "time-pos") {
    // Seconds are turned into rounded microseconds: 12.3456789 s becomes 12345679 µs.
    if (v.is_number())
      _onPosition(TnrDuration(qint64(std::llround(v.get<double>() * 1e6))));
  } else if (name == "duration") {
    // A non-numeric duration, as when no file is loaded, is passed on as nullopt so the base
    // player can clear it.
    if (v.is_number())
      _onUpdateDuration(TnrDuration(qint64(std::llround(v.get<double>() * 1e6))));
    else
      _onUpdateDuration(std::nullopt);
  } else if (name == "demuxer-cache-time") {
    if (v.is_number()) _onUpdateCacheLength(TnrDuration(qint64(std::llround(v.get<double>() * 1e6))));
  } else if (name == "paused-for-cache") {
    pausedForCache_ = v.is_boolean() && v.get<bool>();
    setBuffering();
  } else if (name == "volume") {
    // The engine reports a percentage and the store keeps a fraction, so 65 becomes 0.65, the
    // inverse of _setVolume.
    if (v.is_number()) volumeEvent.notify(v.get<double>() / 100.0);
  } else if (name == "speed") {
    if (v.is_number()) speedEvent.notify(v.get<double>());
  } else if (name == "audio-bitrate") {
    // A numeric bitrate is stored, and the audio quality is derived from it.
    if (!v.is_number()) return;
    audioBitrate = v.get<double>();
    update(QStringList{QStringLiteral("audioInfo")});
    audioQuality.notify(MyAudioQuality_c::getQuality_byBitrate(*audioBitrate));
  } else if (name == "audio-params") {
    // A non-object report resets the parameters to an empty object.
    audioParams = v.is_object() ? v : Json::object();
    update(QStringList{QStringLiteral("audioInfo")});
  } else if (name == "audio-device") {
    // A string name is looked up in the last device list for its description; a non-string report
    // sends nullopt.
    std::optional<MyAudioDevice_c> d;
    if (v.is_string()) {
      d = MyAudioDevice_c{QString::fromStdString(v.get<std::string>()), QString()};
      if (const auto& list = audioDeviceListEvent.value())
        for (const auto& e : *list)
          if (e.name == d->name) d->description = e.description;
    }
    audioDeviceEvent.notify(d, true);
    update(QStringList{QStringLiteral("audioInfo")});
  } else if (name == "audio-device-list") {
    // A non-array report sends nullopt, and an array keeps only the entries deviceFrom accepts.
    std::optional<QList<MyAudioDevice_c>> list;
    if (v.is_array()) {
      list.emplace();
      for (const auto& e : v)
        if (auto d = deviceFrom(e)) list->push_back(*d);
    }
    audioDeviceListEvent.notify(list, true);
    update(QStringList{QStringLiteral("audioInfo")});
  } else if (name == "video-out-params") {
    // A numeric height means video output. Otherwise the type is set to audio only, but only while
    // a file is open, so reports that arrive between files leave the type unchanged.
    if (v.is_object() && v.contains("h") && v["h"].is_number())
      mediaSrcType.notify(MyMediaSrcType_e::Video);
    else if (fileOpen_)
      mediaSrcType.notify(MyMediaSrcType_e::OnlyAudio);
  } else if (name == "track-list") {
    // Maps each selected track's type to its id; for example, a selected audio track with id 2
    // gives {"audio": 2}. A non-array report gives no tracks.
    tracks = v.is_array() ? v : Json::array();
    Json sel = Json::object();
    for (const auto& t : tracks)
      if (t.is_object() && t.value("selected", false) && t.contains("type") && t["type"].is_string())
        sel[t["type"].get<std::string>()] = t.value("id", Json());
    track = sel;
    update(QStringList{QStringLiteral("audioInfo")});
  }
}

// Error lines from these engine modules count as play errors, and ffmpeg lines count only when
// their text starts with "tcp:".
bool MyPlayerMediaKit_c::isPlayErrorLog(const QByteArray& prefix, const QString& text) {
  if (prefix == "file" || prefix == "vd" || prefix == "ad" || prefix == "cplayer" || prefix == "stream") return true;
  return prefix == "ffmpeg" && text.startsWith(QLatin1String("tcp:"));
}

void MyPlayerMediaKit_c::onLog(const QByteArray& prefix, const QByteArray& level, const QString& text) {
  if (disposed_ || level != "error") return;
  if (isPlayErrorLog(prefix, text)) _onEngineError(text);
}

// ---- opening ----

QCoro::Task<std::optional<MyPlayerMediaKit_c::Medium>> MyPlayerMediaKit_c::buildMedium(Src audio) {
  // Returns nullopt when the source cannot be opened. Network types pass through the lambda: text
  // without a scheme gives nullopt, and any scheme other than http(s) is logged and refused.
  const QString path = audio.src;
  Medium m;
  std::function<std::optional<Medium>(QStringList)> network = [&](QStringList headers) -> std::optional<Medium> {
    if (!hasScheme(path)) return std::nullopt;
    // Only web addresses reach the engine from the network; other schemes
    // (file://, lavf://, ...) could read this computer's files.
    if (!isHttpUrl(path)) {
      log().severe("音乐地址协议不支持", {QUrl(path).scheme()});
      return std::nullopt;
    }
    return Medium{path, std::move(headers), true};
  };
  switch (audio.info().type) {
    case MySrcType_e::Bili:
      co_return network(engineHeaderLines(TnrNetClient_c::getBiliSrcHeaders(path)));
    case MySrcType_e::UrlLink:
    case MySrcType_e::Undefined:
      co_return network({});
    // The headers are fetched asynchronously; if none arrive, the address is still opened, without
    // headers.
    case MySrcType_e::AliDrive: {
      auto t = TnrNetClient_c::getAliDriveHeaders();
      std::optional<MyNetHeaders_c> h = co_await t;
      co_return network(h ? engineHeaderLines(*h) : QStringList());
    }
    case MySrcType_e::BaiduPan:
    case MySrcType_e::Webdav: {
      // The path is first resolved to an address and headers; a missing address gives nullopt, and
      // the address must pass the same http(s) check.
      auto t = SongAudioSrcInfo_c::parsedAudioSrc2PathAndHeaders(audio, false, true);
      SongAudioSrcInfo_c::PathAndHeaders ph = co_await t;
      if (!ph.first) co_return std::nullopt;
      const QString url = *ph.first;
      if (!isHttpUrl(url)) {
        log().severe("音乐地址协议不支持", {QUrl(url).scheme()});
        co_return std::nullopt;
      }
      co_return Medium{url, ph.second ? engineHeaderLines(*ph.second) : QStringList(), true};
    }
    case MySrcType_e::MyLink:
    case MySrcType_e::MyId:
      co_return network(engineHeaderLines(TnrNetClient_c::getMySrcHeaders(path)));
    case MySrcType_e::Orvane:
      co_return network(engineHeaderLines(TnrNetClient_c::getOrvaneHeaders(path)));
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId: {
      // An empty local path cannot be opened.
      if (path.isEmpty()) co_return std::nullopt;
      QString file = path;
      // A file: URL is turned into a local path before it is made absolute.
      if (file.startsWith(QLatin1String("file:"))) file = QUrl(file).toLocalFile();
      // An absolute path: a relative name could be read as a protocol ("av://...").
      m.url = QFileInfo(file).absoluteFilePath();
      m.isNetwork = false;
      co_return m;
    }
    case MySrcType_e::Asset: {
      // Assets are read from the Qt resources under ":/"; an unreadable one gives nullopt, and a
      // readable one is handed over hex-encoded.
      QFile f(QStringLiteral(":/") + path);
      if (!f.open(QIODevice::ReadOnly)) co_return std::nullopt;
      // The engine's in-memory stream: it does not read data: addresses.
      m.url = QStringLiteral("hex://") + QString::fromLatin1(f.readAll().toHex());
      m.isNetwork = false;
      co_return m;
    }
    case MySrcType_e::Disable:
      co_return std::nullopt;
  }
  // Reached only for a type value outside the listed cases.
  co_return std::nullopt;
}

// Needs _mkPlayer to be set. Both lists are cleared first so headers or an audio file from the
// previous medium do not carry over; the header list is then set only when this medium has
// headers.
void MyPlayerMediaKit_c::loadMedium(const Medium& m, const std::optional<QString>& audioFile) {
  TnrMpvClient_c* c = _mkPlayer.get();
  setMPVCommand(QStringLiteral("change-list audio-files clr \"\""));
  setMPVCommand(QStringLiteral("change-list http-header-fields clr \"\""));
  const Json lavf = lavfOptions(m.isNetwork);
  c->setPropertyNode("demuxer-lavf-o", lavf);
  Json streamOpts = Json::object();
  if (m.isNetwork) streamOpts["protocol_whitelist"] = kNetworkProtocols;
  // Set even when empty, so local media get no network whitelist here.
  c->setPropertyNode("stream-lavf-o", streamOpts);
  Json headers = Json::array();
  for (const QString& h : m.headers) headers.push_back(h.toStdString());
  if (!m.headers.isEmpty()) c->setPropertyNode("http-header-fields", headers);
  // A list value, so the ":" of an address is not taken for a path separator.
  if (audioFile) c->setPropertyNode("audio-files", Json::array({audioFile->toStdString()}));
  // Loading from now on: the engine's start-of-file event comes later.
  loadPending_ = c->command({"loadfile", m.url.toUtf8(), "replace"}) >= 0;
  // Records the address, headers, network flag and lavf options as JSON text for the last open.
  lastOpen_ = OpenInfo{m.url, m.headers, m.isNetwork, QString::fromStdString(lavf.dump())};
}

QCoro::Task<std::pair<bool, bool>> MyPlayerMediaKit_c::_openAVSrc(Src audio, std::optional<SongVideoSrc> video,
                                                                 std::function<void()> onOpen) {
  // The player can be destroyed while buildMedium is awaited; self is checked after the await
  // before any member is touched.
  QPointer<MyPlayerMediaKit_c> self(this);
  bool isNetwork = false;
  try {
    if (!_mkPlayer || disposed_) co_return std::pair<bool, bool>{false, false};
    auto t = buildMedium(audio);
    std::optional<Medium> m = co_await t;
    if (!self || !_mkPlayer) co_return std::pair<bool, bool>{false, false};
    // When no medium could be built, the second value is true for every type that isLocalType does
    // not list.
    if (!m) co_return std::pair<bool, bool>{false, !isLocalType(audio.info().type)};
    isNetwork = m->isNetwork;
    // onOpen runs after the medium exists and before the engine is asked to load anything.
    if (onOpen) onOpen();
    if (!video) {
      loadMedium(*m, std::nullopt);
    } else {
      // With video, the video address is what gets loaded, with Bili headers, and the audio
      // medium's address goes in as an external audio file; the video address must be http(s).
      const QString vpath = video->src;
      Medium vm{vpath, engineHeaderLines(TnrNetClient_c::getBiliSrcHeaders(vpath)), true};
      if (!isHttpUrl(vpath)) {
        log().severe("视频地址协议不支持", {QUrl(vpath).scheme()});
        co_return std::pair<bool, bool>{false, isNetwork};
      }
      loadMedium(vm, m->url);
    }
    co_return std::pair<bool, bool>{true, isNetwork};
  } catch (...) {
    // Any exception is logged, and (false, isNetwork) is returned with whatever isNetwork was set
    // before the throw.
    Loggervek::instance().severe("打开媒体失败", {streamvekErrorText(std::current_exception())});
  }
  co_return std::pair<bool, bool>{false, isNetwork};
}

bool MyPlayerMediaKit_c::isLocalType(MySrcType_e t) {
  return t == MySrcType_e::Local || t == MySrcType_e::LocalCache || t == MySrcType_e::LocalCacheId ||
         t == MySrcType_e::Asset || t == MySrcType_e::Disable;
}

// ---- primitives ----

QCoro::Task<bool> MyPlayerMediaKit_c::isReadyPlay() { co_return !loadPending_ && !fileLoading_ && !pausedForCache_; }

QCoro::Task<void> MyPlayerMediaKit_c::_doPlay() {
  if (_mkPlayer) _mkPlayer->setPropertyFlag("pause", false);
  co_return;
}

QCoro::Task<void> MyPlayerMediaKit_c::_doPause() {
  if (_mkPlayer) _mkPlayer->setPropertyFlag("pause", true);
  co_return;
}

// Both position streams are reset to zero before pausing; the file itself stays loaded.
QCoro::Task<void> MyPlayerMediaKit_c::_doStop() {
  currentThrottleEvent.notify(TnrDuration::zero());
  current.notify(TnrDuration::zero());
  if (_mkPlayer) _mkPlayer->setPropertyFlag("pause", true);
  co_return;
}

QCoro::Task<void> MyPlayerMediaKit_c::_setCurrent(TnrDuration position) {
  if (_mkPlayer) {
    // Microseconds become seconds with six decimals, so no precision is lost: 90,500,000 µs
    // becomes "90.500000".
    const double sec = double(position.count()) / 1e6;
    _mkPlayer->command({"seek", QByteArray::number(sec, 'f', 6), "absolute"});
  }
  co_return;
}

QCoro::Task<double> MyPlayerMediaKit_c::_setSpeed(double speed) {
  // Clamps to the range 0.25 to 3.0 and returns the applied speed; the negated test also turns NaN
  // into 0.25, and 5 becomes 3.0.
  if (!(speed >= 0.25)) speed = 0.25;
  if (speed > 3.0) speed = 3.0;
  if (_mkPlayer) _mkPlayer->setPropertyDouble("speed", speed);
  co_return speed;
}

QCoro::Task<double> MyPlayerMediaKit_c::_setVolume(double volume) {
  // The fraction becomes a percentage (0.8 becomes 80), with volume-max 130 allowing up to 1.3;
  // the input is returned as given.
  if (_mkPlayer) _mkPlayer->setPropertyDouble("volume", volume * 100.0);
  co_return volume;
}

QCoro::Task<double> MyPlayerMediaKit_c::_setPitch(double pitch) {
  // A pitch of 1.0 removes the rubberband part; any other value is rounded to two decimals, so
  // 1.08 gives "rubberband=pitch-scale=1.08". The chain is sent even when empty, so the removal
  // reaches the engine.
  if (pitch != 1.0)
    mkProperty.set(TnrKProperty_c::kRubberband, QStringLiteral("rubberband=pitch-scale=") + fixed2(pitch));
  else
    mkProperty.remove(TnrKProperty_c::kRubberband);
  auto t = setMPVProperty_af(true);
  co_await t;
  co_return pitch;
}

void MyPlayerMediaKit_c::dispose() {
  // Safe to repeat. disposed_ is set first so engine handlers stop at once, then the start poll is
  // removed and the client destroyed.
  if (disposed_) return;
  disposed_ = true;
  removeTimerDoPlay();
  if (_mkPlayer) _mkPlayer->destroy();
}

// ---- raw access ----

QCoro::Task<void> MyPlayerMediaKit_c::setMPVProperty(QString name, QString value) {
  // Does nothing when there is no valid client.
  if (_mkPlayer && _mkPlayer->isValid()) _mkPlayer->setPropertyString(name.toUtf8(), value.toUtf8());
  co_return;
}

std::optional<int> MyPlayerMediaKit_c::setMPVCommand(const QString& command) {
  // Returns nullopt without a valid client; otherwise it returns the engine's result code for the
  // split command.
  if (!_mkPlayer || !_mkPlayer->isValid()) return std::nullopt;
  return _mkPlayer->command(TnrMpvClient_c::splitCommandString(command));
}

std::optional<Json> MyPlayerMediaKit_c::getMPVProperty(const QString& name) const {
  if (!_mkPlayer) return std::nullopt;
  return _mkPlayer->getProperty(name.toUtf8());
}

// ---- filters ----

QString MyPlayerMediaKit_c::fixed2(double v) {
  // Always two decimals via QString::number, and NaN is spelled "NaN".
  if (std::isnan(v)) return QStringLiteral("NaN");
  // QString::number never follows the C locale's decimal separator.
  return QString::number(v, 'f', 2);
}

// Joins one equalizer filter per band with commas, skipping zero gains, frequencies outside (0,
// 20000] and non-finite gains. For example, {(1000, 3), (50, 0)} gives
// "equalizer=f=1000.00:g=3.00".
QString MyPlayerMediaKit_c::eqPart(const TnrEqBands& bands) {
  QStringList parts;
  for (const auto& [freq, gain] : bands) {
    if (gain == 0.0) continue;
    // One unusable band would make the engine reject the whole chain.
    if (!(freq > 0.0 && freq <= 20000.0) || !std::isfinite(gain)) continue;
    parts << QStringLiteral("equalizer=f=") + fixed2(freq) + QStringLiteral(":g=") + fixed2(gain);
  }
  return parts.join(QLatin1Char(','));
}

// Sends the whole assembled chain; an empty chain is sent only when doSetWhenEmpty is true, which
// is what clears a removed last part.
QCoro::Task<void> MyPlayerMediaKit_c::setMPVProperty_af(bool doSetWhenEmpty) {
  const QString af = mkProperty.toAf();
  if (!af.isEmpty() || doSetWhenEmpty) {
    auto t = setMPVProperty(QStringLiteral("af"), af);
    co_await t;
  }
}

QCoro::Task<void> MyPlayerMediaKit_c::setEQlist(TnrEqBands bands, bool doSetWhenEmpty) {
  // The equalizer part is replaced even with empty text, leaving the other parts as they are.
  mkProperty.set(TnrKProperty_c::kEqualizer, eqPart(bands));
  auto t = setMPVProperty_af(doSetWhenEmpty);
  co_await t;
}

// Effect codes 1 to 3 map to filter texts, and every other code maps to empty text.
QString MyPlayerMediaKit_c::audioEffectFilter(int effect) {
  switch (effect) {
    case 1:
      return QStringLiteral("aecho=0.8:0.88:50:0.3");
    case 2:
      return QStringLiteral("aecho=0.8:0.88:500|800:0.3|0.2");
    case 3:
      return QStringLiteral("bass=f=100:g=1.5:w=10");
    default:
      return QString();
  }
}

// Nullopt clears the effect part and resends the chain. Codes 1 to 3 set the effect part; codes 4
// and 5 work through setPitch instead, with no save, tip or effect reset. Any other code changes
// nothing.
QCoro::Task<void> MyPlayerMediaKit_c::setAudioEffect(std::optional<int> effect) {
  if (!effect) {
    audioEffect_.reset();
    mkProperty.remove(TnrKProperty_c::kEffect);
    auto t = setMPVProperty_af(true);
    co_await t;
    co_return;
  }
  const int e = *effect;
  if (e >= 1 && e <= 3) {
    audioEffect_ = e;
    // Its own part: the equalizer and the pitch stay in force beside it.
    mkProperty.set(TnrKProperty_c::kEffect, audioEffectFilter(e));
    auto t = setMPVProperty_af(true);
    co_await t;
  } else if (e == 4 || e == 5) {
    audioEffect_ = e;
    auto t = setPitch(e == 4 ? 1.08 : 0.92, false, false, false);
    co_await t;
  }
}

QCoro::Task<void> MyPlayerMediaKit_c::setEnableAudioExclusive(bool on) {
  // The flag is stored before the engine is told, even when no client exists.
  enableAudioExclusive = on;
  auto t = setMPVProperty(QStringLiteral("audio-exclusive"), on ? QStringLiteral("yes") : QStringLiteral("no"));
  co_await t;
}

QCoro::Task<void> MyPlayerMediaKit_c::setEnableLoudnessEnhancer(bool on) {
  // On means track-level replay gain in the engine, and off means none.
  enableLoudnessEnhancer = on;
  auto t = setMPVProperty(QStringLiteral("replaygain"), on ? QStringLiteral("track") : QStringLiteral("no"));
  co_await t;
}

QCoro::Task<void> MyPlayerMediaKit_c::setVideoAnime4KMode(QString mode) {
  // If any shader file is missing, the whole list is cleared, so an empty list is set and every
  // shader is removed.
  QStringList files = MyMpvProperty_Anime4K_c::files(mode, MyMpvProperty_Anime4K_c::shaderFolder());
  for (const QString& f : files) {
    if (!QFileInfo(f).isFile()) {
      // No shader files are shipped; a missing one would fail every video frame.
      log().warning("超分着色器文件缺失", {mode, f});
      files.clear();
      break;
    }
  }
  // The files are checked and logged even when there is no valid client to receive them.
  if (!_mkPlayer || !_mkPlayer->isValid()) co_return;
  Json list = Json::array();
  for (const QString& f : files) list.push_back(f.toStdString());
  _mkPlayer->setPropertyNode("glsl-shaders", list);
}

QCoro::Task<void> MyPlayerMediaKit_c::videoframeStepBack() {
  // Steps one video frame back; the command's result is not used.
  setMPVCommand(QStringLiteral("frame-back-step"));
  co_return;
}

QCoro::Task<void> MyPlayerMediaKit_c::videoframeStepForward() {
  // Steps one video frame forward; the command's result is not used.
  setMPVCommand(QStringLiteral("frame-step"));
  co_return;
}

QCoro::Task<void> MyPlayerMediaKit_c::setAudioTrack(QString trackId) {
  // Selects the audio track by its id as text, with no check on the id.
  auto t = setMPVProperty(QStringLiteral("aid"), trackId);
  co_await t;
}
