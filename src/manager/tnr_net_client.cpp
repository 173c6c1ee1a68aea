/*
 * Builds the HTTP header sets, the ClientInfo text and the sign-in renewal of the account-server
 * client, plus GET requests to the video site. Credentials arrive through providers() and
 * session_, which the stores install. Each header builder answers a fresh map. getUserAgentStr
 * caches its JSON text in file-local state, and setAppBranch clears that cache. bili_get merges
 * the site's header set, the caller's headers and an optional token cookie through
 * handleBiliCookie, then hands the request to the inherited get.
 */
#include "manager/tnr_net_client.h"

#include "frame_util_vek/device_infovek.h"
#include "manager/tnr_global_util.h"

#include "manager/my_url.h"
#include "util_vek/loggervek.h"
#include "util_vek/utilvek.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QSysInfo>
#include <QVersionNumber>

namespace {

// branch feeds the ClientInfo JSON; text is the cached dump and stays empty until the first
// successful build.
struct TnrClientInfoState {
  QString branch = "Main";
  std::optional<QString> text;
};

TnrClientInfoState& tnrClientInfo() {
  static TnrClientInfoState s;
  return s;
}

}  // namespace

// Answers an empty string only for a value outside the three enumerators.
QString TnrBiliHeaders_c::toString(TnrBiliHeaders_e v) {
  switch (v) {
    case TnrBiliHeaders_e::None: return "TnrBiliHeaders_e.None";
    case TnrBiliHeaders_e::WWW: return "TnrBiliHeaders_e.WWW";
    case TnrBiliHeaders_e::Space: return "TnrBiliHeaders_e.Space";
  }
  return {};
}

TnrNetClient_c& TnrNetClient_c::to() {
  // Built once at first use and never deleted; the user-agent text passed in is the one computed
  // at that moment.
  static TnrNetClient_c* client = new TnrNetClient_c(MyUrl_e::myUrl_host(), MyUrl_e::myUrl_origin(),
                                                     MyUrl_e::myUrl_prefix(), MyUrl_e::myUrl_referer(),
                                                     getUserAgentStr());
  return *client;
}

// Answers true only on Renewed. Failed answers false but keeps the session; Refused also signs out
// and calls onRefused.
QCoro::Task<bool> TnrNetClient_c::flushSignIn() {
  if (!session_.renew) co_return false;
  QPointer<TnrNetClient_c> self(this);
  const auto renew = session_.renew;  // keep the callable alive while it runs
  auto t = renew();
  const TnrRenewResult_e r = co_await t;
  if (!self) co_return false;  // the client went down while the session store renewed
  if (r == TnrRenewResult_e::Refused) {
    // The server turned the stored credentials down: staying "signed in" would
    // repeat this on every request.
    Loggervek("MyNet_c").warning("flushSignIn", {"renewal refused: signed out"});
    signOut_todo();
    if (session_.onRefused) session_.onRefused();
    co_return false;
  }
  co_return r == TnrRenewResult_e::Renewed;
}

void TnrNetClient_c::setAppBranch(const QString& branch) {
  // The same branch keeps the cache. A new one drops it, so the next getUserAgentStr rebuilds the
  // text with the new branch.
  if (tnrClientInfo().branch == branch) return;
  tnrClientInfo().branch = branch;
  tnrClientInfo().text.reset();
}

QString TnrNetClient_c::getDeviceInfoStr() {
  // The machine id identifies the computer to every program: only our own digest of it is sent.
  if (auto ua = TnrGlobalUtil_c::deviceUA()) return jsonvek::dump(*ua);
  return jsonvek::dump(DeviceInfovek_c::read().ua);
}

Json TnrNetClient_c::getUserAgent() {
  // version and versionStr are fixed literals; device_info is itself JSON text, nested here as a
  // string.
  return Json{{"name", "SonavelMusic"},
              {"version", 6000},
              {"versionStr", "0.60.0"},
              {"appBranch", tnrClientInfo().branch.toStdString()},
              {"system_type", "linux"},
              {"device_info", getDeviceInfoStr().toStdString()}};
}

QString TnrNetClient_c::getUserAgentStr() {
  auto& s = tnrClientInfo();
  // A failed dump is not cached: the call logs, answers empty, and the next call tries again.
  if (s.text) return *s.text;
  try {
    s.text = jsonvek::dump(getUserAgent());
    return *s.text;
  } catch (const std::exception& e) {
    Loggervek::instance().severe("getUserAgentStr 构造Json失败", {QString::fromUtf8(e.what())});
    return {};
  }
}

MyNetHeaders_c TnrNetClient_c::setHeaders(const MyNetHeaders_c& from, MyNetHeaders_c into) {
  // Values in from replace the ones already in into.
  into.setAll(from);
  return into;
}

MyNetHeaders_c TnrNetClient_c::getMySrcHeaders(const QString& url, bool addUA) {
  // Host falls back to the server's own host when the url has none.
  MyNetHeaders_c h{{"Host", getUrlHost(url).value_or(MyUrl_e::myUrl_host())},
                   {"Referer", MyUrl_e::myUrl_referer()},
                   {"Origin", MyUrl_e::myUrl_origin()}};
  if (addUA) h.set("User-Agent", getUserAgentStr());
  return h;
}

MyNetHeaders_c TnrNetClient_c::getOrvaneHeaders(const QString& url, bool addUA) { return getMySrcHeaders(url, addUA); }

MyNetHeaders_c TnrNetClient_c::biliHeaders(const QString& url, const QString& siteHost) {
  // Host starts as the site's host and is replaced by the url's host when there is one. The preset
  // agent is then replaced by getBiliUA's pick.
  MyNetHeaders_c h{{"Host", siteHost},
                   {"Referer", "https://" + siteHost + "/"},
                   {"Origin", "https://" + siteHost},
                   {"User-Agent", kBiliPresetUA}};
  h.set("User-Agent", getBiliUA());
  if (const auto host = getUrlHost(url)) h.set("Host", *host);
  return h;
}

MyNetHeaders_c TnrNetClient_c::getBiliSrcHeaders(const QString& url) { return biliHeaders(url, kBiliHost); }
MyNetHeaders_c TnrNetClient_c::getBiliSpaceHeaders(const QString& url) { return biliHeaders(url, kBiliSpaceHost); }

QString TnrNetClient_c::getBiliUA() {
  static const char* agents[] = {
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/95.0.4621.0 Safari/537.36",
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0.0.0 Safari/537.36 Edg/119.0.0.0",
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0.6045.160 Safari/537.36",
  };
  // Picks one of the three at random on each call, so two header sets can carry different agents.
  return agents[Utilvek_c::random().bounded(3)];
}

TnrNetClient_c::HeaderProviders& TnrNetClient_c::providers() {
  static HeaderProviders p;
  return p;
}

void TnrNetClient_c::setHeaderProviders(HeaderProviders p) { providers() = std::move(p); }

QCoro::Task<std::optional<MyNetHeaders_c>> TnrNetClient_c::getWebdavHeaders(MySrc_c<> source) {
  // The provider is copied, so replacing the providers while its task runs leaves this call's
  // provider intact.
  const auto provider = providers().webdav;
  if (!provider) co_return std::nullopt;
  auto t = provider(std::move(source));
  std::optional<MyNetHeaders_c> headers = co_await t;
  co_return headers;
}

// Not optional: this drive's header set is just a fixed User-Agent.
QCoro::Task<MyNetHeaders_c> TnrNetClient_c::getBaiduPanHeaders() { co_return MyNetHeaders_c{{"User-Agent", kBaiduPanUA}}; }

QCoro::Task<std::optional<MyNetHeaders_c>> TnrNetClient_c::getAliDriveHeaders() {
  const auto provider = providers().aliDriveAuthorization;
  if (!provider) co_return std::nullopt;
  auto t = provider();
  const std::optional<QString> auth = co_await t;
  // An empty authorization counts as none, so no empty Authorization header is sent.
  if (!auth || auth->isEmpty()) co_return std::nullopt;
  co_return MyNetHeaders_c{{"Authorization", *auth}};
}

QCoro::Task<std::optional<MyNetHeaders_c>> TnrNetClient_c::autoGetHeaders(MySrc_c<> source) {
  // Only video-site and WebDAV sources have header sets; every other type answers none.
  switch (source.info().type) {
    case MySrcType_e::Bili: co_return getBiliSrcHeaders(source.src);
    case MySrcType_e::Webdav: {
      auto t = getWebdavHeaders(std::move(source));
      std::optional<MyNetHeaders_c> headers = co_await t;
      co_return headers;
    }
    default: co_return std::nullopt;
  }
}

MyNetHeaders_c TnrNetClient_c::handleBiliCookie(const QString& url, bool addBiliTokenCookie, const MyNetHeaders_c& header,
                                                TnrBiliHeaders_e headerType) {
  QString cookie;
  // With no provider, or one that answers empty, no cookie is added.
  if (addBiliTokenCookie && providers().biliTokenCookie) cookie = providers().biliTokenCookie();
  // None starts from an empty map, so only the caller's headers are used.
  MyNetHeaders_c h = headerType == TnrBiliHeaders_e::WWW     ? getBiliSrcHeaders(url)
                     : headerType == TnrBiliHeaders_e::Space ? getBiliSpaceHeaders(url)
                                                             : MyNetHeaders_c{};
  h.setAll(header);
  if (cookie.isEmpty()) return h;
  // The cookie step looks for "Cookie" spelled exactly so.
  QList<QPair<QString, QString>> list = h.list();
  bool merged = false;
  for (auto& [k, v] : list)
    if (k == "Cookie" && !v.isEmpty()) {
      v = v + "; " + cookie;
      merged = true;
      break;
    }
  if (!merged) {
    // Removes any empty Cookie entries so that exactly one Cookie header remains.
    list.removeIf([](const auto& e) { return e.first == "Cookie"; });
    list.append({"Cookie", cookie});
  }
  MyNetHeaders_c out;
  // The map is rebuilt from the edited list, one entry at a time in list order.
  for (const auto& e : list) out.appendRaw(e.first, e.second);
  return out;
}

QCoro::Task<MyNetResp> TnrNetClient_c::bili_get(QString url, TnrBiliGetOpt_c opt) {
  // Headers are resolved first; only the options the base get understands are copied across.
  MyNetHeaders_c headers = handleBiliCookie(url, opt.addBiliTokenCookie, opt.header, opt.headerType);
  MyNetOpt_c o;
  o.doErrTip = opt.doErrTip;
  o.queryParameters = opt.queryParameters;
  o.responseType = opt.responseType;
  o.onReceiveProgress = opt.onReceiveProgress;
  auto t = get(std::move(url), std::move(headers), std::move(o));
  MyNetResp resp = co_await t;
  co_return resp;
}
