#pragma once
// The runner of the external ffprobe and ffmpeg programs. The system's
// programs are found by absolute path at start (nothing is installed); they
// run with argument lists, never through a shell, with network inputs limited
// to http(s) over tcp/tls, and never with a secret on their command line:
// media that needs a credential header is read through the loopback relay.

#include "manager/my_net_types.h"
#include "manager/tnr_header_relay.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

struct FFMpegInput {
  QStringList args;  // e.g. "-i", path, "-y"
};

struct CustomArgument {
  QStringList args;
};

struct FFMpegCommand {
  QList<FFMpegInput> inputs;
  QList<CustomArgument> arguments;
  // The inputs' arguments in order, then the other arguments in order.
  QStringList toCli() const;
};

// What a child is given to read one source.
struct FFMpegSourceInput {
  QString input;                     // the path or URL after "-i"
  std::optional<QString> headerText;  // the "-headers" value, none when nothing is to be sent
  std::optional<TnrHeaderRelay_c::Lease> lease;  // keeps a relayed address alive
};

class FFMpegHelper {
public:
  static constexpr const char* kProtocolWhitelist = "file,http,https,tcp,tls,crypto";

  static FFMpegHelper& to();

  std::optional<QString> userAgent;

  // Sets the user agent and finds the programs; touches no file.
  QCoro::Task<void> initialize(QString privateDir);
  // Both programs found and executable; a clear error is logged when not.
  QCoro::Task<bool> isFFMpegPresent();
  // Nothing is installed on this platform: answers whether the system programs are there.
  QCoro::Task<bool> setupFFMpegOnWindows();

  // The JSON object that ffprobe prints for the source, or none.
  QCoro::Task<std::optional<Json>> runProbe(QString source, std::optional<MyNetHeaders_c> headers);
  // Runs ffmpeg with the command; a value exactly when it exits with code 0.
  QCoro::Task<std::optional<bool>> runSync(FFMpegCommand command);

  // How a child reads `source` with `headers`: a credential header moves the
  // source behind the loopback relay and leaves the command line without it.
  FFMpegSourceInput prepareInput(const QString& source, const std::optional<MyNetHeaders_c>& headers);

  static std::optional<QString> getHeaderStr(const std::optional<MyNetHeaders_c>& headers);
  std::optional<MyNetHeaders_c> addHeader_defUA(std::optional<MyNetHeaders_c> headers) const;
  static bool hasHeader(const std::optional<MyNetHeaders_c>& headers) { return findHeader(headers).has_value(); }
  static std::optional<QString> findHeader(const std::optional<MyNetHeaders_c>& headers);

  QString ffprobePath() const { return ffprobe_; }
  QString ffmpegPath() const { return ffmpeg_; }
  // The folders searched for the programs, in order.
  static QStringList toolFolders();
  void setToolPaths(QString ffprobe, QString ffmpeg);  // tests and packagers

private:
  QString ffprobe_;
  QString ffmpeg_;
  QString installPath_;
};
