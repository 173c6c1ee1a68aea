/*
 * Finds the system ffprobe and ffmpeg in fixed folders and runs them as child processes inside
 * QCoro coroutines. initialize fills the user agent and any tool path not already set through
 * setToolPaths. A probe source passes through addHeader_defUA and then prepareInput, which may
 * move it behind the header relay; the lease stays in the FFMpegSourceInput until the probe
 * coroutine ends. runSync builds its arguments from an FFMpegCommand and inserts the protocol
 * whitelist before each input.
 */
#include "manager/ffmpeg_helper.h"

#include "manager/my_net_client.h"
#include "util_vek/log_redact.h"
#include "util_vek/loggervek.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <qcoro/qcoroprocess.h>

namespace {

// ffmpeg takes a protocol whitelist per input, so it goes before every "-i".
QStringList ffmpegWithWhitelist(const QStringList& args) {
  // Example: ["-i", "a.mp3", "-y"] becomes ["-protocol_whitelist", list, "-i", "a.mp3", "-y"].
  QStringList out;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == "-i") out << "-protocol_whitelist" << FFMpegHelper::kProtocolWhitelist;
    out << args[i];
  }
  return out;
}

bool ffmpegIsUsable(const QString& path) {
  const QFileInfo f(path);
  // An empty path is refused first; a relative path, a directory or a zero-byte file is also
  // unusable.
  return !path.isEmpty() && f.isAbsolute() && f.isFile() && f.isExecutable() && f.size() > 0;
}

}  // namespace

QStringList FFMpegCommand::toCli() const {
  QStringList out;
  for (const auto& i : inputs) out << i.args;
  for (const auto& a : arguments) out << a.args;
  return out;
}

FFMpegHelper& FFMpegHelper::to() {
  // Function-local static: one helper per process, built on first call.
  static FFMpegHelper helper;
  return helper;
}

QStringList FFMpegHelper::toolFolders() { return {"/usr/bin", "/usr/local/bin", "/bin"}; }

void FFMpegHelper::setToolPaths(QString ffprobe, QString ffmpeg) {
  ffprobe_ = std::move(ffprobe);
  ffmpeg_ = std::move(ffmpeg);
}

QCoro::Task<void> FFMpegHelper::initialize(QString privateDir) {
  userAgent = MyNetClient_c::kMobileUserAgent;
  installPath_ = QDir(privateDir).filePath("SonavelMusic/ffmpeg");
  // System folders only: a program picked up from PATH could be anyone's.
  if (ffprobe_.isEmpty()) ffprobe_ = QStandardPaths::findExecutable("ffprobe", toolFolders());
  if (ffmpeg_.isEmpty()) ffmpeg_ = QStandardPaths::findExecutable("ffmpeg", toolFolders());
  co_return;
}

QCoro::Task<bool> FFMpegHelper::isFFMpegPresent() {
  const bool ok = ffmpegIsUsable(ffprobe_) && ffmpegIsUsable(ffmpeg_);
  // The log names both paths, "(none)" for a missing one, and the folders searched.
  if (!ok)
    Loggervek::instance().severe("ffmpeg 未找到", {"ffprobe: " + (ffprobe_.isEmpty() ? QString("(none)") : ffprobe_),
                                                   "ffmpeg: " + (ffmpeg_.isEmpty() ? QString("(none)") : ffmpeg_),
                                                   "searched " + toolFolders().join(", ") + "; install the ffmpeg package"});
  co_return ok;
}

QCoro::Task<bool> FFMpegHelper::setupFFMpegOnWindows() {
  auto t = isFFMpegPresent();
  const bool present = co_await t;
  co_return present;
}

std::optional<QString> FFMpegHelper::getHeaderStr(const std::optional<MyNetHeaders_c>& headers) {
  // Without headers no "-headers" option is passed; each header becomes "Name:value\r\n", e.g.
  // "Referer:x\r\n".
  if (!headers || headers->isEmpty()) return std::nullopt;
  QString out;
  for (const auto& [k, v] : headers->list()) out += k + ":" + v + "\r\n";
  return out;
}

std::optional<QString> FFMpegHelper::findHeader(const std::optional<MyNetHeaders_c>& headers) {
  if (!headers) return std::nullopt;
  for (const auto& [k, v] : headers->list())
    if (k.size() == 10 && k.compare("User-Agent", Qt::CaseInsensitive) == 0) return v;
  return std::nullopt;
}

std::optional<MyNetHeaders_c> FFMpegHelper::addHeader_defUA(std::optional<MyNetHeaders_c> headers) const {
  // With no configured user agent the headers pass through unchanged; otherwise none becomes a set
  // holding only the User-Agent.
  if (!userAgent) return headers;
  MyNetHeaders_c h = headers.value_or(MyNetHeaders_c{});
  if (!hasHeader(h)) h.appendRaw("User-Agent", *userAgent);
  return h;
}

FFMpegSourceInput FFMpegHelper::prepareInput(const QString& source, const std::optional<MyNetHeaders_c>& headers) {
  FFMpegSourceInput in{source, getHeaderStr(headers), std::nullopt};
  if (!headers) return in;
  bool secret = false;
  for (const auto& [k, v] : headers->list())
    if (LogRedact::isSecretHeader(k) || MyNetChannel_c::isCredentialHeader(k)) secret = true;
  const QUrl url(source);
  // Sources that are not http(s), and requests without a secret, are returned as built above.
  if (!secret || (url.scheme() != "http" && url.scheme() != "https")) return in;
  auto lease = TnrHeaderRelay_c::to().registerSource(url, *headers);
  if (!lease) {
    // Better no media than a secret in the process list.
    in.input.clear();
    // The empty input makes runProbe answer none without starting ffprobe.
    in.headerText.reset();
    return in;
  }
  in.input = lease->url();
  in.headerText.reset();  // the relay sends them all
  in.lease = std::move(lease);
  return in;
}

QCoro::Task<std::optional<Json>> FFMpegHelper::runProbe(QString source, std::optional<MyNetHeaders_c> headers) {
  FFMpegSourceInput in = prepareInput(source, addHeader_defUA(std::move(headers)));
  // An empty input means the relay refused the source; an empty tool path means initialize found
  // no program.
  if (in.input.isEmpty() || ffprobe_.isEmpty()) co_return std::nullopt;
  QStringList args{"-v", "quiet", "-print_format", "json", "-show_format", "-show_streams", "-show_chapters"};
  if (in.headerText) args << "-headers" << *in.headerText;
  // The whitelist is placed before "-i" so that it applies to that input.
  args << "-protocol_whitelist" << kProtocolWhitelist << "-i" << in.input;
  QProcess p;
  p.setProgram(ffprobe_);
  p.setArguments(args);
  // Stdin reads the null device and stderr is discarded, so only the JSON on stdout is read.
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start();
  auto proc = qCoro(p);
  auto started = proc.waitForStarted();
  if (!co_await started) co_return std::nullopt;
  // A timeout of -1 waits without limit, so a stalled source keeps this coroutine waiting.
  auto finished = proc.waitForFinished(std::chrono::milliseconds(-1));
  co_await finished;
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  // A crash, a non-zero exit or blank output all count as failure.
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || out.trimmed().isEmpty()) co_return std::nullopt;
  try {
    // Parse errors and JSON that is not an object both end in none.
    Json j = jsonvek::parse(out);
    if (j.is_object()) co_return j;
  } catch (...) {
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> FFMpegHelper::runSync(FFMpegCommand command) {
  if (ffmpeg_.isEmpty()) co_return std::nullopt;
  QProcess p;
  p.setProgram(ffmpeg_);
  p.setArguments(ffmpegWithWhitelist(command.toCli()));
  p.setStandardInputFile(QProcess::nullDevice());
  // Output is read and dropped so that a chatty run never blocks on a full pipe.
  QObject::connect(&p, &QProcess::readyReadStandardOutput, &p, [&p] { p.readAllStandardOutput(); });
  QObject::connect(&p, &QProcess::readyReadStandardError, &p, [&p] { p.readAllStandardError(); });
  p.start();
  auto proc = qCoro(p);
  auto started = proc.waitForStarted();
  if (!co_await started) co_return std::nullopt;
  auto finished = proc.waitForFinished(std::chrono::milliseconds(-1));
  co_await finished;
  // Failing to start, a crash or a non-zero exit give none; otherwise true, so false is never
  // returned.
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) co_return std::nullopt;
  co_return true;
}
