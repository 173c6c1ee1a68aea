/*
 * Sends HTTP requests through Qt's network manager inside QCoro coroutines and follows redirects
 * by hand. send returns only the response; sendFull runs the onRequest, onError and onReply hooks
 * around perform. perform loops over performOnce, one call per redirect hop, and stamps the
 * caller's request back onto the result. performOnce sends a single request, runs one timer
 * through the connect, send and receive phases, streams a 2xx body into a QSaveFile when a save
 * path is set, and sorts the outcome into a response, a redirect target or a typed error.
 */
#include "manager/my_net_channel.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

MyNetChannel_c::MyNetChannel_c(MyNetChannelOptions_c options, QObject* parent)
    : QObject(parent), options_(options), nam_(new QNetworkAccessManager(this)) {
  // Automatic redirects are off so that perform can check each hop's scheme and origin and remove
  // credentials itself.
  nam_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

bool MyNetChannel_c::sameOrigin(const QUrl& a, const QUrl& b) {
  const QString sa = a.scheme().toLower(), sb = b.scheme().toLower();
  auto defPort = [](const QString& s) { return s == "https" ? 443 : s == "http" ? 80 : -1; };
  return !sa.isEmpty() && sa == sb && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(defPort(sa)) == b.port(defPort(sb));
}

bool MyNetChannel_c::isCredentialHeader(const QString& name) {
  static const QStringList names = {"jwtuser", "clientinfo", "cookie", "authorization", "proxy-authorization"};
  // Names are compared after lower-casing, so "Cookie" and "COOKIE" both count.
  return names.contains(name.toLower());
}

QCoro::Task<MyNetResp> MyNetChannel_c::send(MyNetRequest_c request) {
  auto t = sendFull(std::move(request));
  Outcome o = co_await t;
  co_return o.resp;
}

QCoro::Task<MyNetChannel_c::Outcome> MyNetChannel_c::sendFull(MyNetRequest_c request) {
  // The QPointer detects that the channel was destroyed during the await; an empty Outcome is
  // returned in that case.
  QPointer<MyNetChannel_c> self(this);
  if (onRequest) onRequest(request);
  auto t = perform(request);
  Outcome o = co_await t;
  if (!self) co_return Outcome{};
  if (o.error) {
    if (onError) onError(request, *o.error);
    // A bad status still gives its response to callers of send, alongside the error.
    if (o.error->kind == MyNetErrorKind_e::BadResponse) o.resp = o.error->response;
    co_return o;
  }
  if (onReply) {
    const ReplyHook hook = onReply;  // the coroutine's captures must outlive it
    auto t = hook(o.resp);
    o.resp = co_await t;
  }
  co_return o;
}

QCoro::Task<MyNetChannel_c::Outcome> MyNetChannel_c::perform(MyNetRequest_c request) {
  QPointer<MyNetChannel_c> self(this);
  // The copy is kept so that the final response reports the request as the caller made it, not the
  // last hop.
  const MyNetRequest_c original = request;
  int redirects = 0;
  for (;;) {
    auto t = performOnce(request);
    Once once = co_await t;
    if (!self) co_return Outcome{};
    if (once.redirectTo) {
      // A relative Location is resolved against the current hop's address.
      const QUrl next = request.url.resolved(*once.redirectTo);
      QString refuse;
      // With maxRedirects 5, five hops are followed and the sixth Location fails as Unknown.
      if (++redirects > options_.maxRedirects) refuse = "too many redirects";
      else if (next.scheme() != "http" && next.scheme() != "https") refuse = "redirect to a scheme other than http(s)";
      else if (request.url.scheme() == "https" && next.scheme() == "http") refuse = "redirect from https to http";
      if (!refuse.isEmpty()) co_return Outcome{nullptr, MyNetError_c{MyNetErrorKind_e::Unknown, refuse, nullptr}};
      if (!sameOrigin(request.url, next)) {
        // Credentials belong to the origin they were given for.
        QStringList drop;
        for (const auto& [k, v] : request.headers.list())
          if (isCredentialHeader(k) || k.compare("Host", Qt::CaseInsensitive) == 0) drop << k;
        for (const auto& k : drop) request.headers.remove(k);
      }
      const int st = once.resp ? once.resp->statusCode : 0;
      // 303 turns any method except HEAD into GET; 301 and 302 do so only for POST. The body and
      // Content-Type are dropped with the method change.
      if ((st == 303 && request.method != "HEAD") || ((st == 301 || st == 302) && request.method == "POST")) {
        request.method = "GET";
        request.body.clear();
        request.headers.remove("Content-Type");
      }
      request.url = next;
      continue;
    }
    if (once.resp) once.resp->request = original;
    if (once.error && once.error->response) once.error->response->request = original;
    co_return Outcome{once.resp, once.error};
  }
}

QCoro::Task<MyNetChannel_c::Once> MyNetChannel_c::performOnce(const MyNetRequest_c& request) {
  // A token that is already cancelled fails without touching the network.
  if (request.cancelToken && request.cancelToken->isCancelled())
    co_return Once{nullptr, MyNetError_c{MyNetErrorKind_e::Cancel, "cancelled before sending", nullptr}, {}};

  QNetworkRequest qreq(request.url);
  qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  for (const auto& [k, v] : request.headers.list()) qreq.setRawHeader(k.toUtf8(), v.toUtf8());

  // GET and HEAD without a body are sent with no body argument; every other case passes
  // request.body, even when it is empty.
  QNetworkReply* reply = request.body.isEmpty() && (request.method == "GET" || request.method == "HEAD")
                             ? nam_->sendCustomRequest(qreq, request.method)
                             : nam_->sendCustomRequest(qreq, request.method, request.body);
  QPointer<QNetworkReply> guard(reply);

  // These are shared pointers because the signal lambdas copy them and run while this coroutine is
  // suspended.
  auto phase = std::make_shared<Phase>(Phase::Connect);
  auto abortedBy = std::make_shared<std::optional<MyNetErrorKind_e>>();
  // A negative per-request timeout falls back to the channel option.
  const int sendMs = request.sendTimeoutMs >= 0 ? request.sendTimeoutMs : options_.sendTimeoutMs;
  const int recvMs = request.receiveTimeoutMs >= 0 ? request.receiveTimeoutMs : options_.receiveTimeoutMs;
  // The timer is parented to the reply and deleted with it; the same timer serves all three phases
  // and restarts with each phase's limit.
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  timer->start(options_.connectTimeoutMs);
  // The timeout records which phase stalled before aborting, so the reply is reported as that
  // timeout rather than as Qt's abort error.
  QObject::connect(timer, &QTimer::timeout, reply, [reply, phase, abortedBy] {
    *abortedBy = *phase == Phase::Connect ? MyNetErrorKind_e::ConnectTimeout
                 : *phase == Phase::Send  ? MyNetErrorKind_e::SendTimeout
                                          : MyNetErrorKind_e::ReceiveTimeout;
    reply->abort();
  });
  const std::function<void()> toReceive = [timer, phase, recvMs] {
    *phase = Phase::Receive;
    timer->start(recvMs);
  };
  // requestSent comes once the head is out; a body then runs under the send limit
  // until its last byte has gone, and only then does the receive limit start.
  const std::function<void()> toSend = [timer, phase, sendMs] {
    *phase = Phase::Send;
    timer->start(sendMs);
  };
  const bool hasBody = !request.body.isEmpty();
  QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                   [toSend, toReceive, phase, cb = request.onSendProgress](qint64 sent, qint64 total) {
                     // Once receiving has started, upload progress no longer changes the phase; a
                     // complete upload, such as 1000 of 1000 bytes, starts the receive limit.
                     if (*phase != Phase::Receive && total > 0) {
                       if (sent >= total) toReceive();
                       else if (sent > 0) toSend();
                     }
                     if (cb && total > 0) cb(sent, total);
                   });
  QObject::connect(reply, &QNetworkReply::requestSent, reply, [hasBody, toSend, toReceive, phase] {
    if (*phase != Phase::Connect) return;
    if (hasBody) toSend();
    else toReceive();
  });
  // Arriving headers and every download progress restart the receive timer, so the limit applies
  // to each stall, not to the whole body.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, toReceive);
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [toReceive, cb = request.onReceiveProgress](qint64 got, qint64 total) {
                     toReceive();
                     if (cb && got > 0) cb(got, total);
                   });

  std::shared_ptr<QSaveFile> file;
  auto fileFailed = std::make_shared<bool>(false);
  if (!request.savePath.isEmpty()) {
    file = std::make_shared<QSaveFile>(request.savePath);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, file, fileFailed] {
      const int st = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (st < 200 || st > 299) return;  // an error body stays in memory for the reply
      // The file opens on the first 2xx chunk; an open or write failure sets fileFailed and aborts
      // the reply.
      if (!file->isOpen() && !*fileFailed && !file->open(QIODevice::WriteOnly)) *fileFailed = true;
      if (*fileFailed) {
        reply->abort();
        return;
      }
      if (file->write(reply->readAll()) < 0) {
        *fileFailed = true;
        reply->abort();
      }
    });
  }
  if (request.cancelToken) {
    QObject::connect(request.cancelToken.get(), &MyCancelToken_c::cancelled, reply, [reply, abortedBy] {
      *abortedBy = MyNetErrorKind_e::Cancel;
      reply->abort();
    });
  }

  if (!reply->isFinished()) co_await reply;
  // The reply may be deleted during the await, and then none of its attributes can be read.
  if (!guard) co_return Once{nullptr, MyNetError_c{MyNetErrorKind_e::Unknown, "reply deleted", nullptr}, {}};
  timer->stop();
  // deleteLater keeps the reply valid for the reads below.
  reply->deleteLater();

  auto resp = std::make_shared<MyNetResponse_c>();
  resp->statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  resp->url = request.url;
  resp->request = request;
  for (const auto& [k, v] : reply->rawHeaderPairs()) resp->headers.append({k, v});
  // This is whatever is still unread; for a saved download it is the tail after the last
  // readyRead.
  const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
  const bool ok2xx = resp->statusCode >= 200 && resp->statusCode <= 299;
  if (file && ok2xx && !*fileFailed) {
    if (!file->isOpen() && !file->open(QIODevice::WriteOnly)) *fileFailed = true;
    else if (file->write(rest) < 0) *fileFailed = true;
  } else {
    resp->body = rest;
  }

  // An abort by timeout or cancel takes precedence over any status and discards a partial file.
  if (*abortedBy) {
    if (file) file->cancelWriting();
    const auto kind = **abortedBy;
    const QString msg = kind == MyNetErrorKind_e::Cancel ? "cancelled"
                        : kind == MyNetErrorKind_e::ConnectTimeout
                            ? QString("no connection within %1 ms").arg(options_.connectTimeoutMs)
                        : kind == MyNetErrorKind_e::SendTimeout ? QString("sending stalled for %1 ms").arg(sendMs)
                                                                : QString("receiving stalled for %1 ms").arg(recvMs);
    co_return Once{nullptr, MyNetError_c{kind, msg, nullptr}, {}};
  }
  const auto err = reply->error();
  const QString errName = QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(err));
  if (resp->statusCode != 0) {
    const QByteArray location = reply->rawHeader("Location");
    // 304 and a 3xx without Location are not followed; they fall through to BadResponse below.
    if (resp->statusCode >= 300 && resp->statusCode <= 399 && !location.isEmpty() && resp->statusCode != 304)
      co_return Once{resp, std::nullopt, QUrl::fromEncoded(location)};
    if (ok2xx) {
      // A body cut short is a transport failure, not an answer.
      if (err != QNetworkReply::NoError || *fileFailed) {
        if (file) file->cancelWriting();
        co_return Once{nullptr, MyNetError_c{MyNetErrorKind_e::ConnectionError, *fileFailed ? "cannot write the file" : errName, nullptr}, {}};
      }
      // commit replaces the target file only now, after the whole body has arrived.
      if (file && !file->commit())
        co_return Once{nullptr, MyNetError_c{MyNetErrorKind_e::Unknown, "cannot write the file", nullptr}, {}};
      co_return Once{resp, std::nullopt, {}};
    }
    if (file) file->cancelWriting();
    co_return Once{nullptr, MyNetError_c{MyNetErrorKind_e::BadResponse, QString("status %1").arg(resp->statusCode), resp}, {}};
  }
  // Status 0 means no HTTP answer came; the Qt error then sets the kind: a TLS handshake failure
  // becomes BadCertificate and the listed connection failures become ConnectionError.
  if (file) file->cancelWriting();
  MyNetErrorKind_e kind = MyNetErrorKind_e::Unknown;
  if (err == QNetworkReply::SslHandshakeFailedError) kind = MyNetErrorKind_e::BadCertificate;
  else if (err == QNetworkReply::ConnectionRefusedError || err == QNetworkReply::RemoteHostClosedError ||
           err == QNetworkReply::HostNotFoundError || err == QNetworkReply::TemporaryNetworkFailureError ||
           err == QNetworkReply::NetworkSessionFailedError || err == QNetworkReply::UnknownNetworkError ||
           err == QNetworkReply::ProxyConnectionRefusedError || err == QNetworkReply::ProxyNotFoundError)
    kind = MyNetErrorKind_e::ConnectionError;
  co_return Once{nullptr, MyNetError_c{kind, errName, nullptr}, {}};
}
