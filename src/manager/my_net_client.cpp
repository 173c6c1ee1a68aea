/*
 * Builds requests for two channels and reacts to their outcomes. The account-server helpers
 * (myGet, myPost, myPost_json) go through buildServerRequest to the server channel, whose request
 * hook sets or strips session headers and whose reply hook checks the envelope code. get, post,
 * put, download and handleHttpRedirect go to the general channel. Every operation ends in runSafe,
 * which turns any exception into a log record and a null reply. A 4000 envelope on a request with
 * flushJwt set joins or starts a shared renewal in sharedFlushSignIn and is then repeated once
 * with isRepeat set, while errors of either channel pass through errorHook.
 */
#include "manager/my_net_client.h"

#include "builder_vek/manager/tnr_ui_port.h"
#include "util_vek/log_redact.h"
#include "util_vek/loggervek.h"

#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <qcoro/qcorosignal.h>

namespace {

Loggervek& myNetLog() {
  static Loggervek log("MyNet_c");
  return log;
}

// Strings give their raw text without JSON quotes; any other value, e.g. 5 or true, is written as
// its JSON text "5" or "true".
QString myNetValueText(const Json& v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return jsonvek::dump(v);
}

// Appends the object's entries to any query the URL already has, percent-encoding each key and
// value; null values are skipped and an array repeats its key, so {"id":[1,2]} on "?a=b" gives
// "a=b&id=1&id=2". A non-object or empty object leaves the URL untouched.
void myNetAddQuery(QUrl& url, const Json& q) {
  if (!q.is_object() || q.empty()) return;
  QStringList parts;
  if (url.hasQuery()) parts << url.query(QUrl::FullyEncoded);
  auto add = [&](const std::string& k, const Json& v) {
    if (v.is_null()) return;
    parts << QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(k))) + "=" +
                 QString::fromLatin1(QUrl::toPercentEncoding(myNetValueText(v)));
  };
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (it.value().is_array())
      for (const auto& e : it.value()) add(it.key(), e);
    else
      add(it.key(), it.value());
  }
  // The joined text is already percent-encoded, and setQuery takes it in that encoded form.
  url.setQuery(parts.join("&"), QUrl::StrictMode);
}

QString myNetHeadersText(const QList<QPair<QString, QString>>& headers) {
  QStringList lines;
  // Each value is logged as LogRedact::header gives it for that header name.
  for (const auto& [k, v] : headers) lines << k + ": " + LogRedact::header(k, v);
  return lines.join("\n");
}

}  // namespace

MyNetClient_c::MyNetClient_c(QString host_, QString origin_, QString prefix_, QString referer_, QString clientInfo_,
                             MyNetChannelOptions_c serverOptions, MyNetChannelOptions_c generalOptions, QObject* parent)
    : QObject(parent),
      prefix(std::move(prefix_)),
      referer(std::move(referer_)),
      origin(std::move(origin_)),
      host(std::move(host_)),
      clientInfo(std::move(clientInfo_)),
      server_(new MyNetChannel_c(serverOptions, this)),
      general_(new MyNetChannel_c(generalOptions, this)) {
  // The server channel gets all three hooks; the general channel gets no reply hook, so its 2xx
  // replies come back without an envelope check.
  server_->onRequest = [this](MyNetRequest_c& r) { serverRequestHook(r); };
  server_->onReply = [this](MyNetResp resp) { return serverReplyHook(std::move(resp)); };
  server_->onError = [this](const MyNetRequest_c& r, const MyNetError_c& e) { errorHook(r, e); };
  // Only fills in a User-Agent when the caller set none, whereas the server hook always overwrites
  // it.
  general_->onRequest = [](MyNetRequest_c& r) {
    if (!r.headers.has("User-Agent")) r.headers.set("User-Agent", kMobileUserAgent);
  };
  general_->onError = [this](const MyNetRequest_c& r, const MyNetError_c& e) { errorHook(r, e); };
}

MyNetClient_c::~MyNetClient_c() {
  // Replies waiting on a renewal end unrenewed; they resume from the event loop.
  if (const auto renewal = std::move(renewal_)) renewal->complete(false);
}

bool MyNetClient_c::isAccountOrigin(const QUrl& url) const { return MyNetChannel_c::sameOrigin(QUrl(prefix), url); }

// Every server request gets the server User-Agent; JwtUser and ClientInfo go only to the origin of
// prefix, and the token sent is kept in sentJwt so serverReplyHook can tell a reply to a token
// that has since been replaced.
void MyNetClient_c::serverRequestHook(MyNetRequest_c& r) {
  r.headers.set("User-Agent", kServerUserAgent);
  if (isAccountOrigin(r.url)) {
    r.headers.set("JwtUser", jwtUser);
    r.headers.set("ClientInfo", clientInfo);
    r.extra.sentJwt = jwtUser;
    return;
  }
  // A full address on another host: the session stays with the account server.
  for (const char* name : {"JwtUser", "ClientInfo", "Cookie", "Authorization", "Host"}) r.headers.remove(name);
  r.extra.sentJwt.reset();
}

void MyNetClient_c::toast(const QString& text) {
  if (!text.isEmpty()) TnrUiPort::instance().toast(text);
}

// The request's table is asked first with tryGet; when it is absent or has no entry, the global
// table's mustGet answers.
QString MyNetClient_c::getErrTip(int code, const QString& tip, const std::optional<MyErrTipStr_c>& table) {
  if (table)
    if (auto t = table->tryGet(code, tip)) return *t;
  return MyErrTipStr_c::global().mustGet(code, tip);
}

// Logs unless writeErrorLog is explicitly false, so an unset value logs; cancels are never logged,
// and nothing is toasted unless istip is set.
void MyNetClient_c::errorHook(const MyNetRequest_c& r, const MyNetError_c& e) {
  if (r.extra.writeErrorLog != false && e.kind != MyNetErrorKind_e::Cancel) {
    const Json detail = {{"headers", myNetHeadersText(r.headers.list()).toStdString()},
                         {"uri", LogRedact::url(r.url).toStdString()}};
    myNetLog().severe("网络请求错误", {e.toString(), jsonvek::dump(detail)});
  }
  if (!r.extra.istip) return;
  // The code picks the tip: timeouts map to 7001 to 7003, a bad response uses its HTTP status when
  // there is one, else 7004, and other kinds use -1; a cancel shows its own text instead.
  int code = -1;
  switch (e.kind) {
    case MyNetErrorKind_e::Cancel: toast("请求取消"); return;
    case MyNetErrorKind_e::ConnectTimeout: code = 7001; break;
    case MyNetErrorKind_e::SendTimeout: code = 7002; break;
    case MyNetErrorKind_e::ReceiveTimeout: code = 7003; break;
    case MyNetErrorKind_e::BadResponse: code = e.response && e.response->statusCode ? e.response->statusCode : 7004; break;
    default: code = -1;
  }
  toast(getErrTip(code, "", r.extra.myErrTipObj));
}

// The base client has no session, so renewal always fails and 4000 replies are logged and returned
// without a repeat.
QCoro::Task<bool> MyNetClient_c::flushSignIn() { co_return false; }

// The first caller creates the completer, stores it in renewal_ and runs flushSignIn; callers
// arriving while renewal_ is set await that completer's future and get the same result.
QCoro::Task<bool> MyNetClient_c::sharedFlushSignIn() {
  // Replies that meet 4000 together share one renewal.
  if (const auto running = renewal_) {
    auto wait = running->future();
    const bool renewed = co_await wait;
    co_return renewed;
  }
  // self turns null if the client is destroyed during the await; the guard then leaves renewal_
  // and the signal alone.
  QPointer<MyNetClient_c> self(this);
  const auto renewal = std::make_shared<EventvekCompleter_c<bool>>();
  renewal_ = renewal;
  bool ok = false;
  // Every way out, a throw of any type included, frees the slot and wakes the waiters.
  const QScopeGuard<std::function<void()>> end([this, self, renewal, &ok] {
    // renewal_ is compared first so only this renewal's own slot is cleared.
    if (self && renewal_ == renewal) renewal_.reset();
    renewal->complete(ok);
    if (self) emit renewFinished(ok);
  });
  try {
    auto t = flushSignIn();
    // ok stays false when flushSignIn throws, so every waiter sees a failed renewal.
    ok = co_await t;
  } catch (const std::exception& ex) {
    myNetLog().severe("flushSignIn 错误", {QString::fromUtf8(ex.what())});
  } catch (...) {
    myNetLog().severe("flushSignIn 错误", {"unknown exception"});
  }
  co_return ok;
}

// Envelope codes 2000, 2304 and 2777 return the reply as is; any other code may first trigger a
// renewal and one repeat, and otherwise is toasted when istip is set and logged.
QCoro::Task<MyNetResp> MyNetClient_c::serverReplyHook(MyNetResp resp) {
  QPointer<MyNetClient_c> self(this);
  const MyResponse_c env = MyResponse_c::fromResp(resp.get());
  if (env.code == 2000 || env.code == 2304 || env.code == 2777) co_return resp;
  const MyNetRequest_c& req = resp->request;
  std::optional<QString> repeatError;
  if (env.code == 4000 && req.extra.flushJwt && !req.extra.isRepeat) {
    // A reply to a token that has already been replaced needs no renewal of its own.
    const bool stale = req.extra.sentJwt && *req.extra.sentJwt != jwtUser && !jwtUser.isEmpty();
    bool renewed = stale;
    if (!renewed) {
      auto t = sharedFlushSignIn();
      renewed = co_await t;
    }
    // The client may be gone after the await; the original reply is returned without touching
    // members.
    if (!self) co_return resp;
    if (renewed) {
      MyNetRequest_c again = req;
      again.extra.isRepeat = true;
      // The repeat goes through sendFull again, so the request hook sends the current token and
      // the reply hook runs on the new reply; isRepeat keeps that reply from renewing a second
      // time.
      auto t = server_->sendFull(std::move(again));
      MyNetChannel_c::Outcome o = co_await t;
      if (!self) co_return resp;
      // Any reply from the repeat replaces the first one, even one with an error status.
      if (o.resp) co_return o.resp;
      repeatError = o.error ? o.error->toString() : QString("repeat failed");
    }
  }
  if (req.extra.istip) toast(getErrTip(env.code, env.tip, req.extra.myErrTipObj));
  MyResponse_c shown = env;
  // Only the redacted copy of the data reaches the log.
  shown.data = LogRedact::json(env.data);
  QStringList msg{shown.toString()};
  if (repeatError) msg << *repeatError;
  QList<QPair<QString, QString>> hs;
  // These are the reply's headers, not the request's as in errorHook.
  for (const auto& [k, v] : resp->headers) hs.append({QString::fromUtf8(k), QString::fromUtf8(v)});
  const Json detail = {{"headers", myNetHeadersText(hs).toStdString()}, {"uri", LogRedact::url(resp->url).toStdString()}};
  msg << jsonvek::dump(detail);
  myNetLog().severe("服务请求失败", msg);
  co_return resp;
}

// On a throw it logs and returns a null reply, the same result the caller gets from a send that
// failed without a reply.
QCoro::Task<MyNetResp> MyNetClient_c::runSafe(MyNetChannel_c* channel, MyNetRequest_c request) {
  try {
    auto t = channel->send(std::move(request));
    MyNetResp r = co_await t;
    co_return r;
  } catch (const std::exception& e) {
    myNetLog().severe("网络请求错误", {QString::fromUtf8(e.what())});
  } catch (...) {
    myNetLog().severe("网络请求错误", {"unknown exception"});
  }
  co_return MyNetResp{};
}

// Null gives an empty body and a string is sent byte for byte; a JSON content type or a non-object
// value gives JSON text. Only an object under another content type becomes a form, e.g.
// {"a":1,"b":null} gives "a=1"; a nested array is written as its JSON text, not repeated as in
// queries.
QByteArray MyNetClient_c::encodeBody(const Json& data, const QString& contentType) {
  if (data.is_null()) return {};
  if (data.is_string()) return QByteArray::fromStdString(data.get<std::string>());
  if (contentType.contains("json", Qt::CaseInsensitive) || !data.is_object()) return jsonvek::dump(data).toUtf8();
  QStringList parts;
  for (auto it = data.begin(); it != data.end(); ++it) {
    if (it.value().is_null()) continue;
    parts << QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(it.key()))) + "=" +
                 QString::fromLatin1(QUrl::toPercentEncoding(myNetValueText(it.value())));
  }
  return parts.join("&").toUtf8();
}

// Starts from the Referer, Origin and Host defaults; opt.header then replaces any of them under
// any spelling and adds the rest.
MyNetRequest_c MyNetClient_c::buildServerRequest(QByteArray method, const QString& address, MyNetOpt_c& opt) {
  MyNetRequest_c r;
  r.method = std::move(method);
  r.url = QUrl(address);
  myNetAddQuery(r.url, opt.queryParameters);
  r.headers = {{"Referer", referer}, {"Origin", origin}, {"Host", host}};
  r.headers.setAll(opt.header);
  r.responseType = opt.responseType;
  r.cancelToken = opt.cancelToken;
  r.onReceiveProgress = opt.onReceiveProgress;
  r.onSendProgress = opt.onSendProgress;
  r.extra.myErrTipObj = opt.errTipObj;
  r.extra.writeErrorLog = opt.writeErrorLog;
  return r;
}

QCoro::Task<MyNetResp> MyNetClient_c::myGet(QString path, bool doErrTip, MyNetOpt_c opt) {
  static const QRegularExpression rel("^[/.]");
  const QString address = opt.prefix ? *opt.prefix + path : rel.match(path).hasMatch() ? prefix + path : path;
  MyNetRequest_c r = buildServerRequest("GET", address, opt);
  r.extra.istip = doErrTip;
  r.extra.flushJwt = true;
  // Resetting leaves writeErrorLog unset, which errorHook treats as "log", whatever
  // opt.writeErrorLog held.
  r.extra.writeErrorLog.reset();
  return runSafe(server_, std::move(r));
}

QCoro::Task<MyNetResp> MyNetClient_c::myPost(QString path, MyNetOpt_c opt) {
  static const QRegularExpression rel("^[/.]");
  // Unlike myGet, opt.prefix is not consulted here.
  const QString address = rel.match(path).hasMatch() ? prefix + path : path;
  const QString contentType = opt.contentType.isEmpty() ? "application/x-www-form-urlencoded" : opt.contentType;
  MyNetRequest_c r = buildServerRequest("POST", address, opt);
  r.headers.set("Content-Type", contentType);
  // Non-empty rawData always wins; otherwise data is encoded for the chosen content type, so the
  // default content type gives a form body.
  r.body = opt.rawData.isEmpty() ? encodeBody(opt.data, contentType) : opt.rawData;
  r.extra.istip = opt.doErrTip.value_or(true);
  r.extra.flushJwt = opt.doFlushJwt;
  r.extra.writeErrorLog.reset();
  return runSafe(server_, std::move(r));
}

QCoro::Task<MyNetResp> MyNetClient_c::myPost_json(QString path, MyNetOpt_c opt) {
  // Caller headers are dropped, leaving only buildServerRequest's defaults and the hooks' headers,
  // and renewal on 4000 is always allowed.
  opt.contentType = "application/json";
  opt.header = {};
  opt.doFlushJwt = true;
  return myPost(std::move(path), std::move(opt));
}

QCoro::Task<MyNetResp> MyNetClient_c::get(QString url, MyNetHeaders_c header, MyNetOpt_c opt) {
  MyNetRequest_c r;
  r.url = QUrl(url);
  myNetAddQuery(r.url, opt.queryParameters);
  // The header argument replaces everything; opt.header is not read here.
  r.headers = std::move(header);
  r.responseType = opt.responseType;
  r.cancelToken = opt.cancelToken;
  r.onReceiveProgress = opt.onReceiveProgress;
  r.extra.istip = opt.doErrTip.value_or(true);
  r.extra.writeErrorLog = opt.writeErrorLog;
  return runSafe(general_, std::move(r));
}

QCoro::Task<MyNetResp> MyNetClient_c::post(QString url, MyNetOpt_c opt) {
  MyNetRequest_c r;
  r.method = "POST";
  r.url = QUrl(url);
  r.headers = opt.header;
  r.headers.set("Content-Type", "application/json");
  r.body = opt.rawData.isEmpty() ? encodeBody(opt.data, "application/json") : opt.rawData;
  r.cancelToken = opt.cancelToken;
  // post shows no toast unless asked, unlike get and put; it takes no query parameters or response
  // type from opt.
  r.extra.istip = opt.doErrTip.value_or(false);
  r.extra.writeErrorLog = opt.writeErrorLog;
  return runSafe(general_, std::move(r));
}

QCoro::Task<MyNetResp> MyNetClient_c::put(QString url, QString contentType, QByteArray data, MyNetProgress onSendProgress,
                                          int sendTimeoutMs, MyNetOpt_c opt) {
  MyNetRequest_c r;
  r.method = "PUT";
  r.url = QUrl(url);
  r.headers = opt.header;
  r.headers.set("Content-Type", contentType);
  r.body = std::move(data);
  r.onSendProgress = std::move(onSendProgress);
  // A per-request send timeout; -1 keeps the channel's.
  r.sendTimeoutMs = sendTimeoutMs;
  r.cancelToken = opt.cancelToken;
  r.extra.istip = opt.doErrTip.value_or(true);
  return runSafe(general_, std::move(r));
}

QCoro::Task<MyNetResp> MyNetClient_c::download(QString url, QString savePath, bool doErrTip, MyNetProgress onReceiveProgress,
                                               MyNetHeaders_c header) {
  MyNetRequest_c r;
  r.url = QUrl(url);
  r.headers = std::move(header);
  // Bytes with a savePath sends the body to the file; the method stays the default GET.
  r.responseType = MyResponseType_e::Bytes;
  r.savePath = std::move(savePath);
  r.onReceiveProgress = std::move(onReceiveProgress);
  r.extra.istip = doErrTip;
  return runSafe(general_, std::move(r));
}

// resp->url is the address after the channel has followed redirects; a reply with an error status
// still yields its address, and only a null reply gives none. istip is false, so failures are
// logged but not toasted.
QCoro::Task<std::optional<QString>> MyNetClient_c::handleHttpRedirect(QString url, MyNetHeaders_c headers) {
  MyNetRequest_c r;
  r.method = "HEAD";
  r.url = QUrl(url);
  r.headers = std::move(headers);
  r.extra.istip = false;
  auto t = runSafe(general_, std::move(r));
  MyNetResp resp = co_await t;
  if (!resp) co_return std::nullopt;
  co_return resp->url.toString();
}

std::optional<QString> MyNetClient_c::getUrlHost(const QString& url) {
  auto sep = [](QChar c) { return c == '/' || c == '\\'; };
  for (qsizetype i = 0; i + 1 < url.size(); ++i) {
    if (sep(url[i]) && sep(url[i + 1])) {
      qsizetype end = i + 2;
      while (end < url.size() && !sep(url[end])) ++end;
      return url.mid(i + 2, end - i - 2);
    }
  }
  return std::nullopt;
}

std::optional<QString> MyNetClient_c::getUrlOrigin(const QString& url) {
  const qsizetype i = url.indexOf("//");
  if (i < 0) return std::nullopt;
  const qsizetype next = url.indexOf('/', i + 2);
  return next < 0 ? url : url.left(next);
}

QString MyNetClient_c::urlLtrim(const QString& text) {
  static const QRegularExpression re("^[/]+");
  return QString(text).remove(re);
}

QString MyNetClient_c::urlRtrim(const QString& text) {
  static const QRegularExpression re("[/]+$");
  return QString(text).remove(re);
}

// Exactly one slash at the join: "a//" and "//b" give "a/b"; an empty path gives "a/".
QString MyNetClient_c::urlJoinPath(const QString& base, const QString& path) { return urlRtrim(base) + "/" + urlLtrim(path); }

// [1,2] gives "lrcid=1&lrcid=2"; an empty list gives "".
QString MyNetClient_c::listToUrlParams(const QList<qint64>& ids) {
  QStringList parts;
  for (qint64 id : ids) parts << "lrcid=" + QString::number(id);
  return parts.join("&");
}
