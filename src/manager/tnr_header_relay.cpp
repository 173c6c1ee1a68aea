/*
 * Serves upstream media through a loopback HTTP server, so a player that cannot send custom
 * headers can still fetch it. registerSource stores a URL with its headers and returns a Lease
 * carrying a local URL with a random token and a numeric id; destroying the Lease releases the
 * entry. handle checks the caller, token and id, then requests the upstream with the stored
 * headers and the client's Range. It follows at most three redirects itself and streams the reply
 * back as the response device.
 */
#include "manager/tnr_header_relay.h"

#include "manager/my_net_channel.h"
#include "util_vek/log_redact.h"
#include "util_vek/loggervek.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimer>

#include <qcoro/qcorosignal.h>

TnrHeaderRelay_c::Lease::~Lease() {
  // A moved-from lease has a null relay and releases nothing.
  if (relay_) relay_->release(id_);
}

TnrHeaderRelay_c::Lease& TnrHeaderRelay_c::Lease::operator=(Lease&& o) noexcept {
  if (this != &o) {
    // The lease being overwritten gives up its own entry before taking the other's.
    if (relay_) relay_->release(id_);
    relay_ = o.relay_;
    id_ = std::move(o.id_);
    url_ = std::move(o.url_);
    o.relay_ = nullptr;
  }
  return *this;
}

// A child of the reply, so it is deleted with it.
TnrRelayWaiter_c::TnrRelayWaiter_c(QObject* reply) : QObject(reply) {
  auto* r = qobject_cast<QNetworkReply*>(reply);
  auto fire = [this] {
    // Emits once, on whichever comes first: headers arriving or the reply ending, including by
    // abort.
    if (fired_) return;
    fired_ = true;
    emit ready();
  };
  connect(r, &QNetworkReply::metaDataChanged, this, fire);
  connect(r, &QNetworkReply::finished, this, fire);
}

TnrHeaderRelay_c& TnrHeaderRelay_c::to() {
  // Allocated once and never deleted, so it outlives any lease.
  static TnrHeaderRelay_c* relay = new TnrHeaderRelay_c();
  return *relay;
}

TnrHeaderRelay_c::TnrHeaderRelay_c(QObject* parent) : QObject(parent) {
  QByteArray raw(24, Qt::Uninitialized);
  // 24 random bytes become a 48-character hex token, which the handler compares against the URL.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), raw.size() / 4);
  token_ = raw.toHex();
}

std::optional<TnrHeaderRelay_c::Lease> TnrHeaderRelay_c::registerSource(const QUrl& url, const MyNetHeaders_c& headers) {
  // The server starts on the first registration, on a free loopback port; if listen fails, none is
  // returned and the next call tries again.
  if (!server_) {
    nam_ = new QNetworkAccessManager(this);
    nam_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    server_ = new HttpServervek_c([this](HttpRequestvek_c r) { return handle(std::move(r)); }, {}, this);
    if (!server_->listen(QHostAddress::LocalHost, 0)) {
      delete server_;
      server_ = nullptr;
      return std::nullopt;
    }
  }
  // Ids only grow, so a released id is never handed out again.
  const QString id = QString::number(++next_);
  entries_.insert(id, Entry{url, headers});
  return Lease(this, id, server_->baseUrl() + "/relay/" + QString::fromLatin1(token_) + "/" + id);
}

QCoro::Task<HttpResponsevek_c> TnrHeaderRelay_c::handle(HttpRequestvek_c request) {
  // The relay may be destroyed while a request waits, which is checked after the await.
  QPointer<TnrHeaderRelay_c> self(this);
  const QStringList parts = request.path.split('/');  // "", "relay", token, id
  const bool tokenOk = parts.size() == 4 && parts[1] == "relay" &&
                       QByteArray(parts[2].toLatin1()).size() == token_.size() &&
                       [&] {  // constant-time compare
                         const QByteArray given = parts[2].toLatin1();
                         int diff = 0;
                         // Every byte is compared, so the time taken does not depend on where the
                         // first mismatch is.
                         for (qsizetype i = 0; i < token_.size(); ++i) diff |= given[i] ^ token_[i];
                         return diff == 0;
                       }();
  // Wrong peer, token or id all get the same 404.
  if (!request.peerAddress.isLoopback() || !tokenOk || !entries_.contains(parts[3]))
    co_return HttpResponsevek_c::text(404, "not found");
  if (request.method != "GET" && request.method != "HEAD") co_return HttpResponsevek_c::text(405, "method not allowed");

  // A copy, so headers dropped on a redirect leave the stored entry intact.
  Entry e = entries_.value(parts[3]);
  // Hops 0 to 3: the first request plus at most three redirects.
  for (int hop = 0; hop <= 3; ++hop) {
    QNetworkRequest up(e.url);
    up.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [k, v] : e.headers.list()) up.setRawHeader(k.toUtf8(), v.toUtf8());
    if (request.hasHeader("Range")) up.setRawHeader("Range", request.header("Range"));
    QNetworkReply* reply = nam_->sendCustomRequest(up, request.method);
    reply->setReadBufferSize(1024 * 1024);  // the child's reading pace drives the download
    // Frees the reply later, once the last holder lets go: at the end of a redirected hop, or when
    // the served response drops the device.
    std::shared_ptr<QIODevice> dev(reply, [](QIODevice* d) { d->deleteLater(); });
    auto* waiter = new TnrRelayWaiter_c(reply);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    // The timeout aborts the reply, which ends it and wakes the waiter with status 0.
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(upstreamTimeoutMs);
    auto ready = qCoro(waiter, &TnrRelayWaiter_c::ready);
    co_await ready;
    timer->stop();
    if (!self) co_return HttpResponsevek_c::dropped();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer arrived, whether from a network error, the timeout or an
    // abort.
    if (status == 0) {
      Loggervek("MyNet_c").severe("转发请求失败", {LogRedact::url(e.url), reply->errorString().section(" - ", -1)});
      co_return HttpResponsevek_c::text(502, "upstream failed");
    }
    const QByteArray location = reply->rawHeader("Location");
    // 304 carries no new location; any other 3xx with a Location is followed.
    if (status >= 300 && status <= 399 && !location.isEmpty() && status != 304) {
      reply->abort();
      const QUrl next = e.url.resolved(QUrl::fromEncoded(location));
      // An https source may not be redirected to plain http, and any scheme other than http or
      // https is refused.
      if ((e.url.scheme() == "https" && next.scheme() != "https") || (next.scheme() != "http" && next.scheme() != "https"))
        co_return HttpResponsevek_c::text(502, "unsafe redirect");
      // Across origins, credential headers and Host are removed so they are not sent to the new
      // server.
      if (!MyNetChannel_c::sameOrigin(e.url, next)) {
        QStringList drop;
        for (const auto& [k, v] : e.headers.list())
          if (MyNetChannel_c::isCredentialHeader(k) || k.compare("Host", Qt::CaseInsensitive) == 0) drop << k;
        for (const auto& k : drop) e.headers.remove(k);
      }
      e.url = next;
      continue;
    }
    HttpResponsevek_c out;
    out.status = status;
    out.ranges = false;  // the upstream already answered the range
    for (const char* h : {"Content-Type", "Content-Range", "Accept-Ranges", "Last-Modified", "ETag"})
      if (reply->hasRawHeader(h)) out.headers.append({h, reply->rawHeader(h)});
    bool lengthOk = false;
    const qint64 length = reply->rawHeader("Content-Length").toLongLong(&lengthOk);
    // A compressed answer is decoded by Qt, so its length no longer matches.
    const bool encoded = !reply->rawHeader("Content-Encoding").isEmpty();
    out.device = dev;
    // Example: Content-Length "5000" without encoding gives 5000; with "gzip", or with a missing
    // or unparsable length, it gives -1.
    out.deviceSize = lengthOk && !encoded ? length : -1;
    co_return out;
  }
  co_return HttpResponsevek_c::text(502, "too many redirects");
}
