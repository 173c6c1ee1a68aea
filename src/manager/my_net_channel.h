#pragma once
// One HTTP channel of the request frame on QNetworkAccessManager: separate
// connect, send and receive time-outs (Qt 6.4 only has a transfer time-out),
// a redirect limit with our own redirect following, cancel tokens, and the
// three hooks (request, reply, transport error).

#include "manager/my_net_types.h"

#include <QObject>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

struct MyNetChannelOptions_c {
  int connectTimeoutMs = 8000;
  int receiveTimeoutMs = 16000;  // longest silence while the answer arrives
  int sendTimeoutMs = 16000;     // longest silence while the body goes out
  int maxRedirects = 3;
};

class MyNetChannel_c : public QObject {
  Q_OBJECT
public:
  using RequestHook = std::function<void(MyNetRequest_c&)>;
  using ReplyHook = std::function<QCoro::Task<MyNetResp>(MyNetResp)>;
  using ErrorHook = std::function<void(const MyNetRequest_c&, const MyNetError_c&)>;

  struct Outcome {
    MyNetResp resp;                      // also set for BadResponse
    std::optional<MyNetError_c> error;
  };

  explicit MyNetChannel_c(MyNetChannelOptions_c options, QObject* parent = nullptr);

  RequestHook onRequest;
  ReplyHook onReply;  // runs on answers with a 2xx status
  ErrorHook onError;

  // Request hook, exchange, then the reply hook or the error hook. An HTTP error
  // status completes with its reply (envelope code -1); other errors give the error.
  QCoro::Task<Outcome> sendFull(MyNetRequest_c request);
  // sendFull's reply, or null on an error without a reply.
  QCoro::Task<MyNetResp> send(MyNetRequest_c request);

  const MyNetChannelOptions_c& options() const { return options_; }
  void setOptions(const MyNetChannelOptions_c& o) { options_ = o; }

  // Same scheme, host and port (default ports filled in).
  static bool sameOrigin(const QUrl& a, const QUrl& b);
  // Header names that carry credentials or session identity; dropped on a redirect to another origin.
  static bool isCredentialHeader(const QString& name);

private:
  enum class Phase { Connect, Send, Receive };
  struct Once {
    MyNetResp resp;
    std::optional<MyNetError_c> error;
    std::optional<QUrl> redirectTo;
  };
  QCoro::Task<Outcome> perform(MyNetRequest_c request);
  QCoro::Task<Once> performOnce(const MyNetRequest_c& request);

  MyNetChannelOptions_c options_;
  QNetworkAccessManager* nam_;
};
