#pragma once
// One owner per instance name. The owner listens on a user-only local socket;
// a later start hands its argument list to the owner as a JSON array of texts.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
#include <QLockFile>

class SingleInstancevek : public QObject {
  Q_OBJECT
public:
  using ArgsHandler = std::function<void(const QStringList&)>;

  // A message must fit in 16,383 bytes of UTF-8.
  static constexpr qsizetype kMaxMessage = 16383;
  // A connected client that says nothing for this long is dropped.
  static constexpr int kClientTimeoutMs = 3000;

  // Claims `name`. True: this process owns it and `onArgs` is called on the
  // event loop with every list a later start sends. False: another process
  // owns it and has been sent `args`.
  static QCoro::Task<bool> signSingleInstance(QStringList args, QString name, ArgsHandler onArgs);
  // The same, answered at once (blocks briefly while handing over).
  static bool signSingleInstanceSync(const QStringList& args, const QString& name, ArgsHandler onArgs);

  // The socket path for an instance name (in the user's runtime folder).
  static QString socketPath(const QString& name);
  // Decodes one message; answers nothing (and logs) when it is not a UTF-8 JSON list.
  static std::optional<QStringList> decodeMessage(const QByteArray& bytes);

  // Releases the owned name (tests).
  static void releaseAll();

private:
  SingleInstancevek(QString name, ArgsHandler onArgs);
  bool listen();
  void onNewConnection();
  void finishClient(QLocalSocket* socket);
  static bool sendArgs(const QString& path, const QStringList& args);

  QString name_;
  ArgsHandler onArgs_;
  QLocalServer* server_ = nullptr;
  std::unique_ptr<QLockFile> lock_;
};
