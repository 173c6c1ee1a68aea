/*
 * Starts and stops the lyric overlay child process and reports its exit through finished. start
 * checks that the path is absolute, then replaces any running child. stop asks the child to end
 * and falls back to kill. Both block the caller for bounded times.
 */
#include "manager/tnr_overlay_process.h"

#include "util_vek/loggervek.h"

#include <QCoreApplication>
#include <QFileInfo>

QStringList TnrOverlayProcess::overlayArguments(quint16 port) {
  return {"tunaria.exe", "overlayvek", QString::number(port)};
}

QString TnrOverlayProcess::ownExecutable() {
  return QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
}

bool TnrOverlayProcess::start(quint16 port, const QString& program) {
  // A relative path would be resolved against the working folder, so it is refused before any
  // process is touched.
  if (QFileInfo(program).isRelative()) {
    Loggervek::instance().severe("启动歌词进程失败", {"program path is not absolute", program});
    return false;
  }
  // Any earlier child is stopped first, so at most one overlay runs at a time.
  stop();
  process_ = new QProcess(this);
  process_->setProgram(program);
  process_->setArguments(overlayArguments(port));
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  connect(process_, &QProcess::finished, this, [this](int code) { Q_EMIT finished(code); });
  process_->start();
  // Blocks up to 5 seconds. On failure the object is deleted later and process_ is cleared, so
  // isRunning and pid report no child.
  if (!process_->waitForStarted(5000)) {
    Loggervek::instance().severe("启动歌词进程失败", {process_->errorString(), program});
    process_->deleteLater();
    process_ = nullptr;
    return false;
  }
  return true;
}

void TnrOverlayProcess::stop() {
  if (!process_) return;
  QProcess* p = process_;
  // Cleared first, so isRunning and pid report no child while this waits.
  process_ = nullptr;
  if (p->state() != QProcess::NotRunning) {
    // A polite stop with up to 2 seconds, then kill with 1 more, so stop blocks for at most about
    // 3 seconds.
    p->terminate();
    if (!p->waitForFinished(2000)) {
      p->kill();
      p->waitForFinished(1000);
    }
  }
  p->deleteLater();
}

bool TnrOverlayProcess::isRunning() const { return process_ && process_->state() != QProcess::NotRunning; }

// Answers 0 when no child exists.
qint64 TnrOverlayProcess::pid() const { return process_ ? process_->processId() : 0; }
