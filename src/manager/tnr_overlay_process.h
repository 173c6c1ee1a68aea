#pragma once
// Starts the lyric overlay as a child of this process: the same executable,
// run with "overlayvek" and the port it must connect back to.

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

class TnrOverlayProcess : public QObject {
  Q_OBJECT
public:
  // The child's argument list; the first item stands where the program name
  // stood on the original platform, so the port is the third item.
  static QStringList overlayArguments(quint16 port);
  // Our own executable, as an absolute path: never a name looked up in the working folder.
  static QString ownExecutable();

  // Starts the child; `program` defaults to our own executable and must be absolute.
  // Answers false when it is not absolute or the process does not start.
  bool start(quint16 port, const QString& program = ownExecutable());
  void stop();
  bool isRunning() const;
  qint64 pid() const;

Q_SIGNALS:
  void finished(int exitCode);

private:
  QPointer<QProcess> process_;
};
