/*
 * Ties a WebDAV file source to its connection and turns it into a request address with
 * credentials. A process-wide client lookup, installed through setClientLookup, maps a connection
 * id to a client. getClient reads that id from a MyId source. getHeaders joins the file path to
 * the client's base address and adds a Digest or Basic Authorization header only when the final
 * address has the connection's own origin. Serialisation, hashing and equality extend the base
 * info with the path alone.
 */
#include "entity/webdav_src_info.h"

#include "entity/entity_json.h"
#include "util_vek/loggervek.h"

#include <QUrl>

namespace {

// A function-local static, so the lookup exists before any setClientLookup call and starts out
// empty.
WebdavSrcInfo_c::ClientLookup& webdavClientLookup() {
  static WebdavSrcInfo_c::ClientLookup lookup;
  return lookup;
}

// Exactly one "/" between base and path.
QString webdavJoinPath(QString base, QString path) {
  while (base.endsWith('/')) base.chop(1);
  while (path.startsWith('/')) path.remove(0, 1);
  return base + "/" + path;
}

bool webdavSameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(a.scheme() == "https" ? 443 : 80) == b.port(b.scheme() == "https" ? 443 : 80);
}

}  // namespace

Json WebdavSrcInfo_c::toJson() const {
  Json j = MySrcInfo_c::toJson();
  if (j.empty()) return j;
  j["path"] = path.toStdString();
  return j;
}

bool WebdavSrcInfo_c::oFromJson(const Json& map) {
  if (!MySrcInfo_c::oFromJson(map)) return false;
  path = entityjson::getStr(map, "path");
  return true;
}

void WebdavSrcInfo_c::addHashFields(MySrcHasher_c& h) const {
  MySrcInfo_c::addHashFields(h);
  h.addText(path);
}

bool WebdavSrcInfo_c::sameFields(const MySrcInfo_c& other) const {
  return MySrcInfo_c::sameFields(other) && path == static_cast<const WebdavSrcInfo_c&>(other).path;
}

void WebdavSrcInfo_c::setClientLookup(ClientLookup lookup) { webdavClientLookup() = std::move(lookup); }

WebdavSrc WebdavSrcInfo_c::parseNested(const QString& text) { return WebdavSrc::fromString(text); }

QCoro::Task<std::shared_ptr<WebdavClientPort>> WebdavSrcInfo_c::getClient(WebdavSrc nested) {
  if (nested.info().type != MySrcType_e::MyId) co_return std::shared_ptr<WebdavClientPort>();
  bool ok = false;
  const qint64 id = nested.src.toLongLong(&ok);
  if (!ok) co_return std::shared_ptr<WebdavClientPort>();
  // The lookup is copied before the call, so a later setClientLookup cannot replace the callable
  // while this task runs.
  const ClientLookup lookup = webdavClientLookup();
  if (!lookup) co_return std::shared_ptr<WebdavClientPort>();
  try {
    auto task = lookup(id);
    // Any exception from the lookup or its task is logged with the id and gives no client.
    co_return co_await std::move(task);
  } catch (const std::exception& e) {
    Loggervek("WebdavStore").severe("getClient 失败", {QString::fromUtf8(e.what()), QString::number(id)});
  }
  co_return std::shared_ptr<WebdavClientPort>();
}

QCoro::Task<SongAudioSrcInfo_c::PathAndHeaders> WebdavSrcInfo_c::getHeaders(WebdavSrc nested) {
  try {
    auto clientTask = getClient(nested);  // not a temporary of the co_await (g++ 12)
    auto client = co_await std::move(clientTask);
    if (!client) co_return SongAudioSrcInfo_c::PathAndHeaders{};
    const QString p = nested.info().path;
    const bool absolute = p.startsWith("http://") || p.startsWith("https://");
    const QString address = absolute ? p : webdavJoinPath(client->baseUrl(), p);
    // Drive paths hold spaces and non-Latin names: read leniently (they get
    // percent-encoded), existing escapes are kept.
    const QUrl uri(address, QUrl::TolerantMode);
    // An address without a scheme or host gives (none, none).
    if (!uri.isValid() || uri.scheme().isEmpty() || uri.host().isEmpty()) co_return SongAudioSrcInfo_c::PathAndHeaders{};
    const QString text = uri.toString(QUrl::FullyEncoded);

    // An absolute path may point anywhere: the connection's credentials only
    // travel to the connection's own scheme, host and port.
    if (!webdavSameOrigin(uri, QUrl(client->baseUrl()))) co_return SongAudioSrcInfo_c::PathAndHeaders{text, std::nullopt};

    switch (client->authKind()) {
      case WebdavAuthKind_e::Digest: {
        // The digest covers the request target the server sees.
        QString target = uri.path(QUrl::FullyEncoded);
        if (uri.hasQuery()) target += "?" + uri.query(QUrl::FullyEncoded);
        const QString encoded = target.isEmpty() ? QString("/") : target;
        co_return SongAudioSrcInfo_c::PathAndHeaders{text, SrcHeaders{{"Authorization", client->digestAuthorization(encoded, "GET")}}};
      }
      case WebdavAuthKind_e::Basic: {
        const QByteArray cred = (client->username() + ":" + client->password()).toUtf8().toBase64();
        co_return SongAudioSrcInfo_c::PathAndHeaders{text, SrcHeaders{{"Authorization", "Basic " + QString::fromLatin1(cred)}}};
      }
      case WebdavAuthKind_e::None: co_return SongAudioSrcInfo_c::PathAndHeaders{text, std::nullopt};
    }
  } catch (const std::exception& e) {
    Loggervek("WebdavStore").severe("getHeaders 失败", {QString::fromUtf8(e.what())});
  }
  // Reached after a logged exception, or for an auth kind the switch does not return from.
  co_return SongAudioSrcInfo_c::PathAndHeaders{};
}
