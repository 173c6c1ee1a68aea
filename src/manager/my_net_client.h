#pragma once
// The request frame: one client with a server channel (the account server:
// envelope checks, session renewal on code 4000, session headers) and a
// general channel (plain HTTP of media, drives and sites). Failures become a
// toast through the UI port and a log record on "MyNet_c"; nothing throws.

#include "manager/my_net_channel.h"
#include "util_vek/eventvek_completer.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

// Named options of the request operations; each operation reads the ones it lists.
struct MyNetOpt_c {
  MyCancelToken cancelToken{};
  QString contentType{};            // empty: the operation's default
  Json data{};                      // null: no body; a text is sent as is; a map is form- or JSON-encoded
  QByteArray rawData{};             // bytes sent as they are (wins over data)
  std::optional<bool> doErrTip{};   // unset: the operation's default
  bool doFlushJwt = true;
  std::optional<MyErrTipStr_c> errTipObj{};
  MyNetHeaders_c header{};
  MyNetProgress onReceiveProgress{};
  MyNetProgress onSendProgress{};
  std::optional<QString> prefix{};  // myGet: replaces the server prefix
  Json queryParameters{};           // an object; arrays repeat the key
  MyResponseType_e responseType = MyResponseType_e::Json;
  std::optional<bool> writeErrorLog{};
};

class MyNetClient_c : public QObject {
  Q_OBJECT
public:
  static constexpr const char* kServerUserAgent = "SonavelMusic App";
  static constexpr const char* kMobileUserAgent =
      "Mozilla/5.0 (Linux; Android 14; arm64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/119.0.6045.160 Mobile Safari/537.36 SonavelMusic/7";

  static MyNetChannelOptions_c serverDefaults() { return {8000, 16000, 16000, 3}; }
  static MyNetChannelOptions_c generalDefaults() { return {8000, 60000, 16000, 3}; }

  MyNetClient_c(QString host, QString origin, QString prefix, QString referer, QString clientInfo,
                MyNetChannelOptions_c serverOptions = serverDefaults(),
                MyNetChannelOptions_c generalOptions = generalDefaults(), QObject* parent = nullptr);
  ~MyNetClient_c() override;

  QString jwtUser;
  QString prefix;
  QString referer;
  QString origin;
  QString host;
  QString clientInfo;

  MyNetChannel_c& serverChannel() { return *server_; }
  MyNetChannel_c& generalChannel() { return *general_; }

  // ---- account server (server channel) ----
  QCoro::Task<MyNetResp> myGet(QString path, bool doErrTip, MyNetOpt_c opt = {});
  QCoro::Task<MyNetResp> myPost(QString path, MyNetOpt_c opt = {});
  QCoro::Task<MyNetResp> myPost_json(QString path, MyNetOpt_c opt = {});

  // ---- plain requests (general channel) ----
  QCoro::Task<MyNetResp> get(QString url, MyNetHeaders_c header, MyNetOpt_c opt = {});
  QCoro::Task<MyNetResp> post(QString url, MyNetOpt_c opt = {});
  QCoro::Task<MyNetResp> put(QString url, QString contentType, QByteArray data, MyNetProgress onSendProgress,
                             int sendTimeoutMs, MyNetOpt_c opt = {});
  QCoro::Task<MyNetResp> download(QString url, QString savePath, bool doErrTip, MyNetProgress onReceiveProgress,
                                  MyNetHeaders_c header = {});
  // HEAD with the headers, following at most 3 redirects; the final address, or none on any failure.
  QCoro::Task<std::optional<QString>> handleHttpRedirect(QString url, MyNetHeaders_c headers);

  // Renews the session; true when `jwtUser` now holds a new token. The base has no session.
  virtual QCoro::Task<bool> flushSignIn();

  // The text shown for a failure: the request's table, else the global one.
  static QString getErrTip(int code, const QString& tip, const std::optional<MyErrTipStr_c>& table);

  // Whether a URL is the account server's origin (scheme, host and port of `prefix`).
  bool isAccountOrigin(const QUrl& url) const;

  static std::optional<QString> getUrlHost(const QString& url);
  static std::optional<QString> getUrlOrigin(const QString& url);
  static QString urlLtrim(const QString& text);
  static QString urlRtrim(const QString& text);
  static QString urlJoinPath(const QString& base, const QString& path);
  static QString listToUrlParams(const QList<qint64>& ids);

  // The body bytes for a data value: texts unchanged, maps as a form or JSON by the content type.
  static QByteArray encodeBody(const Json& data, const QString& contentType);

signals:
  void renewFinished(bool renewed);

private:
  QCoro::Task<MyNetResp> runSafe(MyNetChannel_c* channel, MyNetRequest_c request);
  QCoro::Task<MyNetResp> serverReplyHook(MyNetResp resp);
  QCoro::Task<bool> sharedFlushSignIn();
  void serverRequestHook(MyNetRequest_c& r);
  void errorHook(const MyNetRequest_c& r, const MyNetError_c& e);
  void toast(const QString& text);
  MyNetRequest_c buildServerRequest(QByteArray method, const QString& address, MyNetOpt_c& opt);

  MyNetChannel_c* server_;
  MyNetChannel_c* general_;
  // The renewal in flight; later 4000 replies wait on its result, which they
  // share, so they hear its end also when the client goes down before it.
  std::shared_ptr<EventvekCompleter_c<bool>> renewal_;
};
