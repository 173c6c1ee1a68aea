#pragma once
// Loopback relay that lets ffprobe/ffmpeg read media needing a secret header
// (a drive's Authorization, a site's Cookie) without putting the secret on a
// command line, which every local user can read. The child is given
// http://127.0.0.1:<port>/relay/<token>/<id>; the relay fetches the real
// address with the headers and streams the answer back, ranges included.

#include "manager/my_net_types.h"
#include "util_vek/http_servervek.h"

#include <QHash>
#include <QObject>

class QNetworkAccessManager;

class TnrHeaderRelay_c : public QObject {
  Q_OBJECT
public:
  // Unregisters its address when it goes away.
  class Lease {
  public:
    Lease() = default;
    Lease(TnrHeaderRelay_c* relay, QString id, QString url) : relay_(relay), id_(std::move(id)), url_(std::move(url)) {}
    ~Lease();
    Lease(Lease&& o) noexcept { *this = std::move(o); }
    Lease& operator=(Lease&& o) noexcept;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    const QString& url() const { return url_; }

  private:
    QPointer<TnrHeaderRelay_c> relay_;
    QString id_;
    QString url_;
  };

  static TnrHeaderRelay_c& to();
  explicit TnrHeaderRelay_c(QObject* parent = nullptr);

  // A loopback address that serves `url` fetched with `headers`; none when the relay cannot listen.
  std::optional<Lease> registerSource(const QUrl& url, const MyNetHeaders_c& headers);
  int upstreamTimeoutMs = 16000;  // no answer head within this long ends the relay request
  int activeCount() const { return entries_.size(); }

private:
  struct Entry {
    QUrl url;
    MyNetHeaders_c headers;
  };
  QCoro::Task<HttpResponsevek_c> handle(HttpRequestvek_c request);
  void release(const QString& id) { entries_.remove(id); }

  HttpServervek_c* server_ = nullptr;
  QNetworkAccessManager* nam_ = nullptr;
  QByteArray token_;
  QHash<QString, Entry> entries_;
  quint64 next_ = 0;
};

// Signals once when a reply has its head or has finished, whichever comes first.
class TnrRelayWaiter_c : public QObject {
  Q_OBJECT
public:
  explicit TnrRelayWaiter_c(QObject* reply);
signals:
  void ready();

private:
  bool fired_ = false;
};
