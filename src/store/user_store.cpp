/*
 * Keeps the signed-in account for the app. Session state lives in observable values, and the
 * session, the auto-sign-in cookie and the profile are persisted under three single-value database
 * keys; every account call to the server goes through here. At start-up the stored session is
 * read, and when it holds a JWT the user is marked signed in and signIn_todo runs without saving
 * again. Password sign-in fetches a salt, sends the salted digest, then registers the auto-sign-in
 * cookie and runs signIn_todo, which hands the JWT to the network client, loads the profile and
 * runs the other stores' hooks. Through installClientHooks the network client can renew a session
 * or sign out, and each drive renews its token with at most one request in flight.
 */
#include "store/user_store.h"

#include "builder_vek/manager/tnr_ui_port.h"
#include "database/tnr_data_base.h"
#include "entity/playlist_entity.h"
#include "entity/user_private_entity.h"
#include "manager/middleware/tnr_route_hooks.h"
#include "manager/tnr_view_str.h"
#include "store/setting_store.h"
#include "store/user_account_rules.h"
#include "util_vek/eventvek_completer.h"
#include "util_vek/parsevek.h"

#include <QDateTime>
#include <QPointer>
#include <QScopeGuard>

#include <qcoro/qcorosignal.h>

namespace {

// The registered store; null until registerInstance and again once that store is destroyed.
UserStore*& userStoreInstance() {
  static UserStore* s = nullptr;
  return s;
}

// Set only by setClient; while it is null, client() falls back to TnrNetClient_c::to().
TnrNetClient_c*& userStoreClient() {
  static TnrNetClient_c* c = nullptr;
  return c;
}

MyErrTipStr_c userErrTip(const QMap<int, QString>& entries) {
  MyErrTipStr_c t;
  t.addAll(entries);
  return t;
}

// Logs only a length, or "null", so the values themselves stay out of the log lines.
QString userLen(const std::optional<QString>& s) { return s ? QString::number(s->size()) : QStringLiteral("null"); }

// Returns def when data is not an object, the key is absent or the value is not an integer; the
// string "5" also gives def.
qint64 userDataInt(const Json& data, const char* key, qint64 def) {
  if (!data.is_object()) return def;
  auto it = data.find(key);
  if (it == data.end() || !it->is_number_integer()) return def;
  return it->get<qint64>();
}

// Empty when data is not an object, the key is absent or the value is not a string.
QString userDataText(const Json& data, const char* key) {
  if (!data.is_object()) return {};
  auto it = data.find(key);
  if (it == data.end() || !it->is_string()) return {};
  return it->get<QString>();
}

// Writes nobody waits for: the database runs them in the order asked.
void userWrite(qint64 key, const QString& value) {
  if (!TnrDataBase::singletion) return;
  auto t = TnrDataBase::setSingle(TnrSingleValue(value), key);
}

// Like userWrite, but it sets doRemove and passes no value, so the key's row is deleted.
void userRemove(qint64 key) {
  if (!TnrDataBase::singletion) return;
  TnrSetSingleOptions opt;
  opt.doRemove = true;
  auto t = TnrDataBase::setSingle(std::nullopt, key, opt);
}

// Yields none when there is no database, no row, or a row with no data; otherwise it yields the
// stored text.
QCoro::Task<std::optional<QString>> userRead(qint64 key) {
  if (!TnrDataBase::singletion) co_return std::nullopt;
  auto t = TnrDataBase::singletion->get(key);
  const std::optional<SingletionEntityDB> row = co_await t;
  if (!row || !row->info.data) co_return std::nullopt;
  const QString text = *row->info.data;
  co_return text;
}

// A mailed-code answer: the seconds to wait, as an integer.
std::optional<qint64> userSecondsOf(const Json& data) {
  // Accepts 60 and "60" alike; "1m", or any other JSON type, gives none.
  if (data.is_number_integer()) return data.get<qint64>();
  if (data.is_string()) {
    bool ok = false;
    const qint64 v = data.get<QString>().toLongLong(&ok);
    if (ok) return v;
  }
  return std::nullopt;
}

// A code made only of digits is sent as a JSON number ("123456" becomes 123456); anything else is
// sent as the string.
Json userCodeValue(const QString& code) {
  bool ok = false;
  const qint64 v = code.toLongLong(&ok);
  return ok ? Json(v) : Json(code);
}

// Another store's sign-in or sign-out work: its failure is logged and never
// stops the session change.
QCoro::Task<void> userGuardRun(QString name, QCoro::Task<void> task) {
  try {
    // Catches whatever the task throws while it runs; userGuard covers throws that happen while
    // starting it.
    co_await task;
  } catch (const std::exception& e) {
    UserStore::mylog().severe("登录状态切换异常", {name, QString::fromUtf8(e.what())});
  } catch (...) {
    UserStore::mylog().severe("登录状态切换异常", {name, QStringLiteral("unknown error")});
  }
}

// start() may throw before it returns a task. That throw is logged here and an already finished
// task is returned, so the caller always has something to await.
template <class F>
QCoro::Task<void> userGuard(const char* name, F&& start) {
  try {
    return userGuardRun(QString::fromLatin1(name), start());
  } catch (const std::exception& e) {
    UserStore::mylog().severe("登录状态切换异常", {QString::fromLatin1(name), QString::fromUtf8(e.what())});
  }
  return userGuardRun(QString::fromLatin1(name), []() -> QCoro::Task<void> { co_return; }());
}

// Navigates to /user/login only when the user confirms the alert; a no ends the task.
QCoro::Task<void> userAskToSignIn() {
  TnrUiAlert_c a;
  a.title = QStringLiteral("请先登录账号");
  a.contentStr = QStringLiteral("是否前往登录账号？");
  a.textConfirm = QStringLiteral(" 前往 ");
  auto ask = TnrUiPort::instance().alert(a);
  const bool go = co_await ask;
  if (!go) co_return;
  auto nav = TnrUiPort::instance().navigate(QStringLiteral("/user/login"), QVariant());
  co_await nav;
}

}  // namespace

struct UserStore::Private {
  // The drive-token renewals in flight; later callers wait on them.
  // One drive-token renewal in flight per drive. Waiters share its result, so
  // they hear its end also when the store goes down before it.
  std::shared_ptr<EventvekCompleter_c<std::optional<QString>>> aliRenewal;
  std::shared_ptr<EventvekCompleter_c<std::optional<QString>>> baiduRenewal;
};

// The class's pattern constants refer to the same strings as the rules' patterns.
const char* const UserStore::reg_uid = UserAccountRules::reg_uid;
const char* const UserStore::reg_name = UserAccountRules::reg_name;
const char* const UserStore::reg_email = UserAccountRules::reg_email;
const char* const UserStore::reg_loginName = UserAccountRules::reg_loginName;
const char* const UserStore::reg_emailcode = UserAccountRules::reg_emailcode;
const char* const UserStore::reg_passwd = UserAccountRules::reg_passwd;

int UserStore::getLeveNeedExp(int level) { return UserAccountRules::getLeveNeedExp(level); }

UserStore* UserStore::to() { return userStoreInstance(); }
void UserStore::registerInstance(UserStore* s) { userStoreInstance() = s; }

const Loggervek& UserStore::mylog() {
  static const Loggervek log("UserStore");
  return log;
}

TnrNetClient_c& UserStore::client() { return userStoreClient() ? *userStoreClient() : TnrNetClient_c::to(); }
void UserStore::setClient(TnrNetClient_c* c) { userStoreClient() = c; }

// A single hook set for the whole process. signIn_todo and signOut_todo copy it before they use
// it.
UserStore::Hooks& UserStore::hooks() {
  static Hooks h;
  return h;
}

// buildInstance gives the new store its signed-out defaults before initDo runs.
UserStore::UserStore(QObject* parent) : MyStore(parent), d_(std::make_unique<Private>()) { buildInstance(); }

UserStore::~UserStore() {
  // Clears the registration only if it still points here, so a store registered later stays
  // registered.
  if (userStoreInstance() == this) userStoreInstance() = nullptr;
  // Callers waiting on a renewal end with no token; they resume from the event loop.
  for (auto* slot : {&d_->aliRenewal, &d_->baiduRenewal}) {
    // Each slot is emptied before its completer is finished with none.
    const auto renewal = std::move(*slot);
    if (renewal) renewal->complete(std::nullopt);
  }
}

// An unset isLogin value counts as signed out.
bool UserStore::isLoginNow() const { return isLogin.value().value_or(false); }

// While user holds no value, a shared empty entity is returned, so callers always get a reference.
const UserDataEntity_c& UserStore::userNow() const {
  static const UserDataEntity_c empty;
  const auto& v = user.value();
  return v ? *v : empty;
}

// Resets to the start state: not inited, not signed in, and an empty user.
void UserStore::buildInstance() {
  inited = false;
  isLogin.setValue(false);
  user.setValue(UserDataEntity_c{});
}

// Every callback holds a QPointer and answers as failed, signed out or empty once the store is
// gone.
void UserStore::installClientHooks() {
  QPointer<UserStore> self(this);
  client().setSessionHooks(TnrNetClient_c::SessionHooks{
      .renew = [self]() -> QCoro::Task<TnrRenewResult_e> {
        if (!self) co_return TnrRenewResult_e::Failed;
        auto t = self->renewSession();
        co_return co_await t;
      },
      .onRefused =
          [self]() {
            if (!self) return;
            // A refusal signs the user out; the task is started and not awaited.
            auto t = self->signOut_todo();
          },
  });
  TnrRouteHooks::to().isLogin = [self]() { return self && self->isLoginNow(); };
  TnrRouteHooks::to().ensureUserStore = [] { UserStore::to(); };
  // Playlists see the uid only while the user is signed in.
  PlaylistEntity_c::setSessionPort([self]() -> std::optional<qint64> {
    if (!self || !self->isLoginNow()) return std::nullopt;
    return self->userNow().uid;
  });
  TnrNetClient_c::HeaderProviders providers;
  providers.aliDriveAuthorization = [self]() -> QCoro::Task<std::optional<QString>> {
    if (!self) co_return std::nullopt;
    auto t = self->getAliDriveAuthorization();
    co_return co_await t;
  };
  providers.biliTokenCookie = [self]() -> QString {
    if (!self) return {};
    const auto& token = self->userNow().biliToken;
    // Empty when there is no Bili token or the token yields no cookie string.
    return token ? token->getCookieStr().value_or(QString()) : QString();
  };
  TnrNetClient_c::setHeaderProviders(providers);
}

// ---------------------------------------------------------------- start-up

QCoro::Task<void> UserStore::initDo() {
  QPointer<UserStore> self(this);
  // The base store's init finishes before the stored session is read.
  auto base = MyStore::initDo();
  co_await base;
  auto read = userRead(kSessionKey);
  const std::optional<QString> text = co_await read;
  if (!self) co_return;
  if (text) {
    const UserPrivateEntity_c session = UserPrivateEntity_c::fromJsonStr(*text);
    // Only a session with a non-empty JWT restores sign-in. A row rewritten by signOut_todo keeps
    // uid and name but has no JWT, so the user starts signed out.
    if (session.jwt && !session.jwt->isEmpty()) {
      isLogin.setValue(true);
      user.update([&](std::optional<UserDataEntity_c>& u) {
        if (!u) u.emplace();
        u->uid = session.uid;
        u->name = session.name;
      });
      // save is false because the session is already stored. isInitApp is true so the
      // offline-start setting can limit the profile load to the cache.
      auto t = signIn_todo(*session.jwt, false, false, true);
      co_await t;
      if (!self) co_return;
    }
  }
  // inited is set and listeners are updated whether or not a session was restored, unless the
  // store went away during the awaits.
  inited = true;
  update();
}

// ---------------------------------------------------------------- sign-in

QCoro::Task<bool> UserStore::signIn(QString passwd, SignInOpt opt) {
  // The password is logged only by its length.
  mylog().info("登录 SignIn", {opt.uid ? QString::number(*opt.uid) : QStringLiteral("uid null"),
                              opt.name.isEmpty() ? QStringLiteral("name null") : opt.name,
                              opt.email.isEmpty() ? QStringLiteral("email null") : opt.email,
                              QStringLiteral("passwd_len: ") + QString::number(passwd.size())});
  // An empty password returns false before any request is made.
  if (passwd.isEmpty()) co_return false;
  QPointer<UserStore> self(this);
  auto saltTask = getPasswdSolt(opt.email, opt.name, opt.uid, opt.doTip);
  const std::optional<QString> salt = co_await saltTask;
  if (!self || !salt) co_return false;
  // The server receives the SHA-512 of the password followed by the salt, never the password
  // itself.
  const QString digest = UserAccountRules::passwdDigest(passwd, *salt);
  // The plain password stays in memory for renewSession's password fallback. getUserInfo restores
  // it after every merge and clears it from the copy it caches.
  user.update([&](std::optional<UserDataEntity_c>& u) {
    if (!u) u.emplace();
    u->passwd = passwd;
  });
  auto t = signIn_passwd_last(opt.doShowSnakeBar, opt.doTip, opt.email, opt.name, digest, opt.uid);
  co_return co_await t;
}

QCoro::Task<std::optional<QString>> UserStore::getPasswdSolt(QString email, QString name, std::optional<qint64> uid,
                                                             bool doErrTip) {
  // The salt request sends the same single identity that signIn_passwd_last sends, so both
  // requests name the same account.
  const auto id = UserAccountRules::identity(email, name, uid);
  if (!id) co_return std::nullopt;
  MyNetOpt_c opt;
  opt.queryParameters = Json{{id->first.toStdString(), id->second.toStdString()}};
  opt.errTipObj = userErrTip({{4010, "未输入用户名或UID"}, {4011, "用户名或UID不存在"}});
  auto t = client().myGet("/api/user/login/passwd_solt", doErrTip, opt);
  MyNetResp resp = co_await t;
  const MyResponse_c env = MyResponse_c::fromResp(resp.get());
  // A salt counts only as a string data field; any other answer gives none, and signIn then
  // returns false.
  if (!env.isSuccess(true) || !env.data.is_string()) co_return std::nullopt;
  co_return env.data.get<QString>();
}

QCoro::Task<bool> UserStore::signIn_passwd_last(bool doShowSnakeBar, bool doTip, QString email, QString name,
                                                QString digest, std::optional<qint64> uid) {
  QPointer<UserStore> self(this);
  Json body = Json::object();
  body["passwd"] = digest;
  // Without an identity, the body carries only the digest.
  if (const auto id = UserAccountRules::identity(email, name, uid)) body[id->first.toStdString()] = id->second;
  MyNetOpt_c opt;
  opt.data = body;
  opt.doErrTip = doTip;
  opt.doFlushJwt = false;
  opt.errTipObj = userErrTip({{4010, "未输入用户名或密码"}, {4011, "用户名或密码错误"}, {4014, "该账号状态异常"}});
  auto t = client().myPost("/api/user/login/signin", opt);
  MyNetResp resp = co_await t;
  if (!self) co_return false;
  const MyResponse_c env = MyResponse_c::fromResp(resp.get());
  // Kept so renewSession can tell a refused password from a request that failed.
  lastSignInCode_ = env.code;
  if (!env.isSuccess(true)) co_return false;
  user.update([&](std::optional<UserDataEntity_c>& u) {
    if (!u) u.emplace();
    // A missing uid reads as -1 and a missing name as empty.
    u->uid = userDataInt(env.data, "uid", -1);
    u->name = userDataText(env.data, "name");
  });
  // Both tasks start and are not awaited. The method returns true as soon as the server accepts,
  // while the cookie registration and signIn_todo carry on.
  auto autoTask = setAutoSignIn(userNow().name, userNow().uid, digest);
  auto todoTask = signIn_todo(userDataText(env.data, "JwtUser"), true, doShowSnakeBar);
  co_return true;
}

QCoro::Task<bool> UserStore::setAutoSignIn(QString name, qint64 uid, std::optional<QString> passwd_last,
                                           std::optional<QString> qq_token) {
  mylog().info("启用自动登录 setAutoSignIn - 1",
               {"true", qq_token ? QString::number(qq_token->size()) : QStringLiteral("qq_token null"), QString::number(uid),
                name, QStringLiteral("passwd_last_len: ") + userLen(passwd_last)});
  Json body = Json::object();
  body["isable"] = true;
  // The identity is the QQ token when one is given, else the name when uid is below 1, else the
  // uid. For example, uid 0 with name "a" sends the name and passwd_last.
  if (qq_token) {
    body["qq_token"] = *qq_token;
  } else if (uid < 1) {
    body["name"] = name;
    body["passwd"] = passwd_last.value_or(QString());
  } else {
    body["uid"] = uid;
    body["passwd"] = passwd_last.value_or(QString());
  }
  MyNetOpt_c opt;
  opt.data = body;
  opt.doErrTip = true;
  opt.doFlushJwt = false;
  opt.errTipObj = userErrTip({{4010, "缺少自动登录必要的信息"}, {4011, "设置自动登录失败"}, {4000, "账号已被锁定"}});
  auto t = client().myPost("/api/user/login/set/auto_signin", opt);
  MyNetResp resp = co_await t;
  const MyResponse_c env = MyResponse_c::fromResp(resp.get());
  // The data must be a Set-Cookie string. Only its first name=value pair is stored under
  // kCookieKey, where renewSession reads it.
  if (!env.isSuccess(true) || !env.data.is_string()) co_return false;
  const auto cookie = UserAccountRules::cookieFromSetCookie(env.data.get<QString>());
  if (!cookie) co_return false;
  userWrite(kCookieKey, *cookie);
  // The logged length leaves out the '=', so "a=bc" logs 3.
  const qsizetype eq = cookie->indexOf('=');
  mylog().info("启用自动登录 setAutoSignIn - 2",
               {qq_token ? QString::number(qq_token->size()) : QStringLiteral("qq_token null"), QString::number(uid), name,
                QStringLiteral("passwd_last_len: ") + userLen(passwd_last),
                QStringLiteral("cookie len: ") + QString::number(cookie->size() - (eq >= 0 ? 1 : 0))});
  co_return true;
}

// Puts a JWT into effect: flags, an optional save, the client token, then the profile load and the
// other stores' sign-in hooks. It finishes only when all of them have.
QCoro::Task<void> UserStore::signIn_todo(QString token, bool save, bool showSnakeBar, bool isInitApp) {
  QPointer<UserStore> self(this);
  // Marked signed in before any await, so route guards and hooks see the new state at once.
  isLogin.setValue(true);
  // The saved row holds uid, name and JWT; initDo reads it at the next start.
  if (save) {
    UserPrivateEntity_c session;
    session.uid = userNow().uid;
    session.name = userNow().name;
    session.jwt = token;
    userWrite(kSessionKey, session.toJsonStr());
  }
  // The client gets the JWT before the profile request is started.
  client().jwtUser = token;

  const SettingStore* settings = SettingStore::to();
  // The profile is loaded from the cache only at app start, and only when the offline-start
  // setting is on.
  const bool offline = isInitApp && settings && settings->offlineInitApp;
  // A copy, so hooks replaced during the awaits below do not change this run.
  const Hooks h = hooks();
  auto info = getUserInfo(true, offline ? MyLoadPlain_e::OnlyCache : MyLoadPlain_e::NetOrCache, showSnakeBar);
  std::optional<QCoro::Task<void>> playlist, webdav, lyric, plugins, lan;
  // Each present hook starts now and runs alongside the profile load. Capturing by reference holds
  // because userGuard calls the lambda before it returns.
  if (h.playlistSignIn) playlist.emplace(userGuard("playlist", [&] { return h.playlistSignIn(isInitApp); }));
  if (h.webdavSignIn) webdav.emplace(userGuard("webdav", [&] { return h.webdavSignIn(isInitApp); }));
  if (h.lyricSignIn) lyric.emplace(userGuard("lyric", [&] { return h.lyricSignIn(); }));
  if (h.pluginsSignIn) plugins.emplace(userGuard("plugins", [&] { return h.pluginsSignIn(); }));
  if (h.lanServerSignIn) lan.emplace(userGuard("lanServer", [&] { return h.lanServerSignIn(); }));
  // The profile load is awaited first, then each hook task in this fixed order. A failing hook is
  // logged and the others still run.
  co_await info;
  for (auto* t : {&playlist, &webdav, &lyric, &plugins, &lan}) {
    if (*t) co_await **t;
  }
  Q_UNUSED(self);
}

// Tries the stored auto-sign-in cookie first, then a password sign-in with the in-memory password.
// Renewed means a new JWT was put into effect, Refused means the server turned the credentials
// down, and Failed covers every other outcome.
QCoro::Task<TnrRenewResult_e> UserStore::renewSession() {
  QPointer<UserStore> self(this);
  auto read = userRead(kCookieKey);
  const std::optional<QString> cookie = co_await read;
  if (!self) co_return TnrRenewResult_e::Failed;
  const SettingStore* settings = SettingStore::to();
  mylog().info("自动登录 flushSignIn - 1",
               {QStringLiteral("lastAppVersion ") +
                    QString::number(settings ? settings->lastStartAppVersion : SettingStore::appVersion),
                QStringLiteral("uid ") + QString::number(userNow().uid), QStringLiteral("name ") + userNow().name,
                QStringLiteral("passwd len = ") + QString::number(userNow().passwd.size()),
                QStringLiteral("cookie len = ") + userLen(cookie)});
  if (cookie && !cookie->isEmpty()) {
    MyNetOpt_c opt;
    opt.header.set("Cookie", *cookie);
    opt.doErrTip = false;
    opt.doFlushJwt = false;
    opt.errTipObj = userErrTip({{4010, "缺少验证信息"}, {4011, "验证错误"}, {4014, "该账号状态异常"}});
    auto t = client().myPost("/api/user/login/auto_signin", opt);
    MyNetResp resp = co_await t;
    if (!self) co_return TnrRenewResult_e::Failed;
    const MyResponse_c env = MyResponse_c::fromResp(resp.get());
    if (env.isSuccess(true)) {
      user.update([&](std::optional<UserDataEntity_c>& u) {
        if (!u) u.emplace();
        u->uid = userDataInt(env.data, "uid", -1);
        u->name = userDataText(env.data, "name");
      });
      // signIn_todo is started with save on and is not awaited; Renewed is returned at once.
      auto todo = signIn_todo(userDataText(env.data, "JwtUser"), true, false);
      mylog().info("自动登录 flushSignIn - 3", {"true"});
      co_return TnrRenewResult_e::Renewed;
    }
    mylog().info("自动登录 flushSignIn - 4", {"false"});
    // An answer from the server that is neither success nor "no reply" turns the cookie down.
    co_return env.isFaild_external() ? TnrRenewResult_e::Failed : TnrRenewResult_e::Refused;
  }
  // This fallback runs only while signed in with a remembered password. Only signIn sets that
  // password, because the stored copies are written without it.
  if (isLoginNow() && !userNow().passwd.isEmpty()) {
    // Reset to -1, so a salt request that fails before any sign-in answer leaves -1 behind, which
    // maps to Failed.
    lastSignInCode_ = -1;
    SignInOpt opt;
    opt.uid = userNow().uid;
    opt.name = userNow().name;
    opt.doTip = false;
    opt.doShowSnakeBar = false;
    auto t = signIn(userNow().passwd, opt);
    const bool ok = co_await t;
    if (!self) co_return TnrRenewResult_e::Failed;
    mylog().info("自动登录 flushSignIn - 2", {ok ? "true" : "false"});
    if (ok) co_return TnrRenewResult_e::Renewed;
    // -1, left when no sign-in answer came, and 2000 map to Failed; any other code maps to
    // Refused. For example, code 4011 after a wrong password gives Refused.
    co_return (lastSignInCode_ == -1 || lastSignInCode_ == 2000) ? TnrRenewResult_e::Failed : TnrRenewResult_e::Refused;
  }
  mylog().info("自动登录 flushSignIn - 4", {"false"});
  co_return TnrRenewResult_e::Failed;
}

// The same renewal reduced to yes or no; Refused and Failed both give false.
QCoro::Task<bool> UserStore::flushSignIn() {
  auto t = renewSession();
  const TnrRenewResult_e r = co_await t;
  co_return r == TnrRenewResult_e::Renewed;
}

QCoro::Task<bool> UserStore::getUserInfo(bool doErrTip, MyLoadPlain_e loadPlain, bool showSnakeBar) {
  QPointer<UserStore> self(this);
  // The in-memory password is saved here and written back after the load, whatever the merges did
  // to the entity.
  const QString passwd = userNow().passwd;
  // On success, merges the server profile into user and caches a copy without the password under
  // kUserInfoKey. On failure, tells the holder whether the code was -1.
  MyLoadPlain_c::ByNet byNet = [self, doErrTip](std::shared_ptr<Objvek_c<bool>> holder) -> QCoro::Task<MyLoadPlainNetResult_e> {
    if (!self) co_return MyLoadPlainNetResult_e::Faild;
    auto t = client().myGet("/api/user/get/info", doErrTip);
    MyNetResp resp = co_await t;
    if (!self) co_return MyLoadPlainNetResult_e::Faild;
    const MyResponse_c env = MyResponse_c::fromResp(resp.get());
    if (env.isSuccess(true)) {
      bool merged = true;
      self->user.update([&](std::optional<UserDataEntity_c>& u) {
        if (!u) u.emplace();
        merged = UserDataEntity_c::cFromJson(env.data, *u);
      });
      if (merged) {
        UserDataEntity_c copy = self->userNow();
        copy.passwd.clear();
        userWrite(kUserInfoKey, copy.toJsonStr());
        co_return MyLoadPlainNetResult_e::Success;
      }
      co_return MyLoadPlainNetResult_e::Faild;
    }
    if (holder) holder->value = env.code == -1;
    co_return MyLoadPlainNetResult_e::Faild;
  };
  // Merges the cached profile into user and succeeds whenever a cached row exists.
  MyLoadPlain_c::ByCache byCache = [self]() -> QCoro::Task<bool> {
    auto read = userRead(kUserInfoKey);
    const std::optional<QString> text = co_await read;
    if (!self || !text) co_return false;
    self->user.update([&](std::optional<UserDataEntity_c>& u) {
      if (!u) u.emplace();
      UserDataEntity_c::cFromJsonStr(*text, *u);
    });
    co_return true;
  };
  // loadPlain decides how the cache and net loaders are combined.
  auto load = MyLoadPlain_c::inline_load(byCache, byNet, loadPlain);
  const bool ok = co_await load;
  if (!self) co_return false;
  user.update([&](std::optional<UserDataEntity_c>& u) {
    if (!u) u.emplace();
    u->passwd = passwd;
  });
  // The sign-in snack bar appears only when asked for and only after a successful load.
  if (ok && showSnakeBar) TnrUiPort::instance().snackBar(TnrViewStr_e::tip_signIn_succ(), userNow().name, 1500);
  co_return ok;
}

// ---------------------------------------------------------------- sign-out

QCoro::Task<void> UserStore::signOut_todo() {
  QPointer<UserStore> self(this);
  // Only uid and name survive in memory; every other field, the password and tokens included, is
  // dropped.
  const qint64 uid = userNow().uid;
  const QString name = userNow().name;
  UserDataEntity_c fresh;
  fresh.uid = uid;
  fresh.name = name;
  user.setValue(fresh);
  client().signOut_todo();
  const Hooks h = hooks();
  // The sign-out hooks run one after another, in the order playlist, lyric, webdav, each one
  // guarded.
  if (h.playlistSignOut) {
    auto t = userGuard("playlist", [&] { return h.playlistSignOut(); });
    co_await t;
  }
  if (h.lyricSignOut) {
    auto t = userGuard("lyric", [&] { return h.lyricSignOut(); });
    co_await t;
  }
  if (h.webdavSignOut) {
    auto t = userGuard("webdav", [&] { return h.webdavSignOut(); });
    co_await t;
  }
  if (!self) co_return;
  // The profile and cookie rows are deleted. The session row is rewritten without password and
  // JWT, so initDo keeps uid and name but does not restore sign-in.
  userRemove(kUserInfoKey);
  userRemove(kCookieKey);
  auto read = userRead(kSessionKey);
  const std::optional<QString> text = co_await read;
  if (!self) co_return;
  if (text) {
    UserPrivateEntity_c session = UserPrivateEntity_c::fromJsonStr(*text);
    session.passwd.clear();
    session.jwt.reset();
    userWrite(kSessionKey, session.toJsonStr());
  }
  // isLogin goes false only at the end; if the store is destroyed midway, it stays as it was.
  isLogin.setValue(false);
}

QCoro::Task<void> UserStore::signOut() {
  auto t = signOut_todo();
  co_await t;
  // The toast appears only after the whole sign-out has finished.
  TnrUiPort::instance().toast(TnrViewStr_e::tip_signOut());
}

bool UserStore::assertLoginDoTip(bool doTip) {
  if (isLoginNow()) return true;
  if (doTip) TnrUiPort::instance().toast(QStringLiteral("请登录账号"));
  return false;
}

bool UserStore::assertLoginDoAlert() {
  if (isLoginNow()) return true;
  // The prompt is started and left running; false is returned at once.
  auto t = userAskToSignIn();
  return false;
}

void UserStore::_setLogin_succ() { isLogin.setValue(true); }
void UserStore::_setLogin_out() { isLogin.setValue(false); }

// ---------------------------------------------------------------- account operations

QCoro::Task<bool> UserStore::signUp(QString email, QString emailcode, QString passwd, QString name) {
  mylog().info("注册 SignUp", {name, email, emailcode, QStringLiteral("passwd_len: ") + QString::number(passwd.size())});
  // Name and password are required; email and code go to the server unchecked.
  if (name.isEmpty() || passwd.isEmpty()) co_return false;
  QPointer<UserStore> self(this);
  MyNetOpt_c opt;
  // Here the password is sent as given. After success, signIn sends it again as a salted digest
  // under the returned name.
  opt.data = Json{{"name", name}, {"passwd", passwd}, {"email", email}, {"emailcode", userCodeValue(emailcode)}};
  opt.errTipObj = userErrTip({{4010, "缺少输入值"}, {4011, "输入值的格式错误"}, {4013, "该用户名已存在"}, {4018, "邮箱验证码错误"}});
  auto t = client().myPost("/api/user/login/signup", opt);
  MyNetResp resp = co_await t;
  if (!self) co_return false;
  const MyResponse_c env = MyResponse_c::fromResp(resp.get());
  if (!env.isSuccess(true)) co_return false;
  TnrUiPort::instance().toast(TnrViewStr_e::tip_signUp_succ());
  const QString signedName = userDataText(env.data, "name");
  // A success without a name field returns false after the toast has shown.
  if (!env.data.is_object() || !env.data.contains("name")) co_return false;
  SignInOpt in;
  in.name = signedName;
  auto s = signIn(passwd, in);
  co_return co_await s;
}

QCoro::Task<bool> UserStore::signUp_byqq(QString passwd, QString qq_token, QString name) {
  mylog().info("注册 SignUp", {name, QStringLiteral("token len: ") + QString::number(qq_token.size()),
                              QStringLiteral("passwd len: ") + QString::number(passwd.size())});
  // Registers with the QQ token, then signs in by QQ rather than by password.
  if (name.isEmpty() || passwd.isEmpty() || qq_token.isEmpty()) co_return false;
  QPointer<UserStore> self(this);
  MyNetOpt_c opt;
  opt.data = Json{{"qq_token", qq_token}, {"name", name}, {"passwd", passwd}};
  opt.errTipObj = userErrTip({{4010, "缺少输入值"}, {4011, "输入值的格式错误"}, {4013, "该用户名已存在"}, {4018, "QQ验证失败"}});
  auto t = client().myPost("/api/user/login/signup/qq", opt);
  MyNetResp resp = co_await t;
  if (!self) co_return false;
  const MyResponse_c env = MyResponse_c::fromResp(resp.get());
  if (!env.isSuccess(true)) co_return false;
  TnrUiPort::instance().toast(TnrViewStr_e::tip_signUp_succ());
  if (!env.data.is_object() || !env.data.contains("name")) co_return false;
  auto s = signIn_byqq(qq_token);
  co_return co_await s;
}

// reRespState receives the answer code even on failure, so callers can tell codes apart; 4004 maps
// to an empty tip text.
QCoro::Task<bool> UserStore::signIn_byqq(QString qq_token, bool doTip, std::shared_ptr<Objvek_c<int>> reRespState) {
  mylog().info("登录 SignIn_byQQ", {QStringLiteral("token len : ") + QString::number(qq_token.size())});
  QPointer<UserStore> self(this);
  MyNetOpt_c opt;
  opt.data = Json{{"qq_token", qq_token}};
  opt.doErrTip = doTip;
  opt.errTipObj = userErrTip(
      {{4010, "缺少输入值"}, {4011, "输入值的格式错误"}, {4014, "该账号状态异常"}, {4018, "QQ验证失败"}, {4004, ""}});
  auto t = client().myPost("/api/user/login/signin/qq", opt);
  MyNetResp resp = co_await t;
  if (!self) co_return false;
  const MyResponse_c env = MyResponse_c::fromResp(resp.get());
  if (reRespState) reRespState->value = env.code;
  if (!env.isSuccess(true)) co_return false;
  user.update([&](std::optional<UserDataEntity_c>& u) {
    if (!u) u.emplace();
    u->uid = userDataInt(env.data, "uid", -1);
    u->name = userDataText(env.data, "name");
  });
  // As in the password path, the cookie and session steps start and are not awaited. Auto sign-in
  // is registered with the QQ token rather than a digest.
  auto autoTask = setAutoSignIn(userNow().name, userNow().uid, std::nullopt, qq_token);
  auto todoTask = signIn_todo(userDataText(env.data, "JwtUser"), true, true);
  co_return true;
}

namespace {

// Request helpers shared by the account calls. Each turns the raw response into the envelope, with
// any query values carried in the address.
QCoro::Task<MyResponse_c> userPost(QString path, Json body, MyErrTipStr_c tips, Json query = Json(), bool doErrTip = true) {
  MyNetOpt_c opt;
  opt.data = std::move(body);
  opt.queryParameters = std::move(query);
  opt.errTipObj = std::move(tips);
  opt.doErrTip = doErrTip;
  auto t = UserStore::client().myPost(path, opt);
  MyNetResp resp = co_await t;
  co_return MyResponse_c::fromResp(resp.get());
}

QCoro::Task<MyResponse_c> userGet(QString path, Json query, MyErrTipStr_c tips, bool doErrTip = true) {
  MyNetOpt_c opt;
  opt.queryParameters = std::move(query);
  opt.errTipObj = std::move(tips);
  auto t = UserStore::client().myGet(path, doErrTip, opt);
  MyNetResp resp = co_await t;
  co_return MyResponse_c::fromResp(resp.get());
}

}  // namespace

QCoro::Task<bool> UserStore::post_bindQQ(QString qq_token) {
  auto t = userPost("/api/user/set/tag/qq", Json{{"qq_token", qq_token}},
                    userErrTip({{4010, "缺少QQ验证信息"},
                                {4011, "QQ验证信息格式错误"},
                                {4018, "QQ验证失败"},
                                {4013, "该账号已经绑定了QQ"},
                                {4015, "该QQ已经被其他账号绑定"}}));
  const MyResponse_c env = co_await t;
  co_return env.isSuccess();
}

QCoro::Task<std::optional<qint64>> UserStore::load_bindEmailCode(QString email) {
  auto t = userGet("/api/user/get/bind_emailcode", Json{{"email", email}},
                   userErrTip({{4016, "请求太频繁"}, {4010, "未输入邮箱"}, {4011, "邮箱格式错误"}, {4013, "该邮箱已被其他账号绑定"}}));
  const MyResponse_c env = co_await t;
  // A 4016 answer still has its data read as the seconds to wait; any other failure gives none.
  if (!env.isSuccess() && env.code != 4016) co_return std::nullopt;
  co_return userSecondsOf(env.data);
}

QCoro::Task<bool> UserStore::post_bindEmail(QString email, QString emailcode) {
  auto t = userPost("/api/user/set/email", Json(), userErrTip({{4010, "没有输入邮箱或验证码"},
                                                              {4011, "输入的邮箱或验证码格式错误"},
                                                              {4018, "邮箱验证码错误"},
                                                              {4013, "该账号已经绑定了邮箱"}}),
                    Json{{"email", email}, {"emailcode", userCodeValue(emailcode)}});
  const MyResponse_c env = co_await t;
  co_return env.isSuccess();
}

QCoro::Task<std::optional<qint64>> UserStore::load_retrieveEmailCode(QString email) {
  auto t = userGet("/api/user/get/retrieve_emailcode", Json{{"email", email}},
                   userErrTip({{4004, "该邮箱还没有注册"}, {4016, "请求太频繁"}, {4010, "没有输入邮箱"}, {4011, "输入的邮箱格式错误"}}));
  const MyResponse_c env = co_await t;
  if (!env.isSuccess() && env.code != 4016) co_return std::nullopt;
  co_return userSecondsOf(env.data);
}

QCoro::Task<bool> UserStore::post_retrieve_passwd_byEmail(QString email, QString emailcode, QString passwd) {
  // The server takes the new password in the query string; the request frame
  // logs addresses without their query values, so it never reaches a log.
  auto t = userPost("/api/user/set/passwd/byemail", Json(),
                    userErrTip({{4010, "没有输入邮箱或验证码"},
                                {4011, "输入的邮箱或验证码格式错误"},
                                {4018, "邮箱验证码错误"},
                                {4004, "该邮箱还没有账号绑定"}}),
                    Json{{"email", email}, {"emailcode", userCodeValue(emailcode)}, {"passwd", passwd}});
  const MyResponse_c env = co_await t;
  co_return env.isSuccess();
}

QCoro::Task<bool> UserStore::post_reset_passwd(QString newPasswd, QString oldPasswd) {
  QPointer<UserStore> self(this);
  // A copy, so the salt request uses the account as it was when the call began.
  const UserDataEntity_c u = userNow();
  auto saltTask = getPasswdSolt(u.email, u.name, u.uid);
  const std::optional<QString> salt = co_await saltTask;
  if (!self || !salt) co_return false;
  // Only the old password is salted, with the account's current salt; the new one is sent as
  // given.
  auto t = userPost("/api/user/set/passwd",
                    Json{{"old_passwd", UserAccountRules::passwdDigest(oldPasswd, *salt)}, {"new_passwd", newPasswd}},
                    userErrTip({{4010, "没有输入旧密码或新密码"}, {4011, "输入旧密码或新密码的格式错误"}, {4018, "旧密码不正确"}}));
  const MyResponse_c env = co_await t;
  co_return env.isSuccess();
}

QCoro::Task<bool> UserStore::post_setUserName(QString name) {
  auto t = userPost("/api/user/set/name", Json(),
                    userErrTip({{4010, "缺少输入用户名"},
                                {4011, "输入的用户名格式错误"},
                                {4013, "该用户名已经被注册"},
                                {4015, "距离上次更名的间隔时间不足"}}),
                    Json{{"name", name}});
  const MyResponse_c env = co_await t;
  co_return env.isSuccess();
}

QCoro::Task<bool> UserStore::post_setInfo(QString icon, QString motto, qint64 sex) {
  auto t = userPost("/api/user/set/info", Json(), userErrTip({{4010, "缺少修改值"}, {4011, "修改失败"}}),
                    Json{{"icon", icon}, {"motto", motto}, {"sex", sex}});
  const MyResponse_c env = co_await t;
  co_return env.isSuccess();
}

QCoro::Task<std::optional<QList<UserDataEntity_c>>> UserStore::load_search(QString str) {
  QPointer<UserStore> self(this);
  auto t = userGet("/api/search/user", Json{{"str", str}},
                   userErrTip({{4010, "未输入搜索内容"}, {4011, "输入信息有误，搜索失败"}}));
  const MyResponse_c env = co_await t;
  if (!self || !env.isSuccess()) co_return std::nullopt;
  if (!env.data.is_array()) co_return std::nullopt;
  // An empty result list gives an empty list without a second request.
  if (env.data.empty()) co_return QList<UserDataEntity_c>{};
  QList<qint64> ids;
  // Ids may come as numbers or as numeric strings; anything else is skipped.
  for (const auto& v : env.data) {
    if (v.is_number_integer()) {
      ids << v.get<qint64>();
    } else if (v.is_string()) {
      bool ok = false;
      const qint64 id = v.get<QString>().toLongLong(&ok);
      if (ok) ids << id;
    }
  }
  auto load = load_user_byuids(ids);
  co_return co_await load;
}

QCoro::Task<std::optional<QList<UserDataEntity_c>>> UserStore::load_user_byuids(QList<qint64> uids) {
  // No ids gives none, which differs from the empty list that load_search returns for no matches.
  if (uids.isEmpty()) co_return std::nullopt;
  auto t = userGet(UserAccountRules::openInfoByUidsPath(uids), Json(),
                   userErrTip({{4010, "未输入UID"}, {4011, "UID错误，获取用户信息失败"}}));
  const MyResponse_c env = co_await t;
  if (!env.isSuccess()) co_return std::nullopt;
  QList<UserDataEntity_c> out;
  // A success whose data is not an array gives an empty list, and entries that are not objects are
  // skipped.
  if (!env.data.is_array()) co_return out;
  for (const auto& v : env.data) {
    if (v.is_object()) out << UserDataEntity_c::fromJson(v);
  }
  co_return out;
}

QCoro::Task<bool> UserStore::post_setAliDriveToken(std::optional<AliDriveToken_c> token) {
  QPointer<UserStore> self(this);
  // Without a token, an empty string is sent as the field's value.
  auto t = userPost("/api/user/set/token_alidrive",
                    Json{{"token_alidrive", token ? jsonvek::dump(token->toJson()) : QString()}},
                    userErrTip({{4010, "缺少修改值"}, {4011, "修改失败"}}));
  const MyResponse_c env = co_await t;
  if (!self) co_return false;
  // The profile is reloaded whatever the answer, so the in-memory tokens follow the server; the
  // result is still the post's success.
  auto info = getUserInfo(true, MyLoadPlain_e::NetOrCache, false);
  co_await info;
  co_return env.isSuccess();
}

QCoro::Task<bool> UserStore::post_setBaiduPanToken(std::optional<BaiduPanToken_c> token, bool doErrTip) {
  QPointer<UserStore> self(this);
  auto t = userPost("/api/user/set/token_baiduPan",
                    Json{{"token_baidupan", token ? jsonvek::dump(token->toJson()) : QString()}},
                    userErrTip({{4010, "缺少修改值"}, {4011, "修改失败"}}), Json(), doErrTip);
  const MyResponse_c env = co_await t;
  if (!self) co_return false;
  auto info = getUserInfo(doErrTip, MyLoadPlain_e::NetOrCache, false);
  co_await info;
  co_return env.isSuccess();
}

QCoro::Task<bool> UserStore::post_setBiliToken(std::optional<BiliToken_c> token) {
  QPointer<UserStore> self(this);
  auto t = userPost("/api/user/set/token_bili", Json{{"token_bili", token ? jsonvek::dump(token->toJson()) : QString()}},
                    userErrTip({{4010, "缺少修改值"}, {4011, "修改失败"}}));
  const MyResponse_c env = co_await t;
  if (!self) co_return false;
  auto info = getUserInfo(true, MyLoadPlain_e::NetOrCache, false);
  co_await info;
  co_return env.isSuccess();
}

namespace {

// Tests may supply nowSec; otherwise this is wall-clock seconds since the epoch.
qint64 userNowSec() {
  const auto& f = UserStore::hooks().nowSec;
  return f ? f() : QDateTime::currentSecsSinceEpoch();
}

// The account server's token refresh: a new token expiring "expires" seconds from now.
QCoro::Task<std::optional<Json>> userRefreshToken(QString path, Json body, bool doErrTip, MyErrTipStr_c tips,
                                                  const char* firstKey) {
  auto t = userPost(path, std::move(body), std::move(tips), Json(), doErrTip);
  const MyResponse_c env = co_await t;
  if (!env.isSuccess(true) || !env.data.is_object()) co_return std::nullopt;
  const Json& d = env.data;
  // The answer must carry string fields firstKey, accessToken and reflushToken, and an integer
  // expires, or the result is none.
  for (const char* k : {firstKey, "accessToken", "reflushToken"}) {
    if (!d.contains(k) || !d[k].is_string()) co_return std::nullopt;
  }
  if (!d.contains("expires") || !d["expires"].is_number_integer()) co_return std::nullopt;
  Json out = d;
  // expires turns from a lifetime into an absolute time: 7200 at second 1000 becomes 8200.
  out["expires"] = userNowSec() + d["expires"].get<qint64>();
  co_return out;
}

}  // namespace

// Returns the stored authorization while the token is fresh. Otherwise it renews the token, with
// one renewal in flight at a time, saves the new token on the server and merges it into memory.
QCoro::Task<std::optional<QString>> UserStore::getAliDriveAuthorization(bool doReflush) {
  QPointer<UserStore> self(this);
  // Without an AliDrive token the result is none, and no request is made.
  if (!userNow().alidriveToken) co_return std::nullopt;
  const qint64 startExpiry = userNow().alidriveToken->expires;
  // With the 60-second margin, a token expiring at 1000 is renewed from second 940; doReflush
  // forces a renewal at any time.
  if (!doReflush && UserAccountRules::isTokenFresh(userNowSec(), startExpiry, UserAccountRules::aliDriveRenewMarginSec))
    co_return userNow().alidriveToken->getAuthorization();

  if (const auto running = d_->aliRenewal) {
    // One renewal per drive: later callers take its result.
    auto wait = running->future();
    const std::optional<QString> auth = co_await wait;
    co_return auth;
  }
  // This call now owns the renewal. The completer is stored before the first await, so a
  // concurrent caller joins it instead of starting another.
  const auto renewal = std::make_shared<EventvekCompleter_c<std::optional<QString>>>();
  d_->aliRenewal = renewal;
  std::optional<AliDriveToken_c> fresh;
  // Every way out, a throw included, frees the drive and wakes the waiters.
  const QScopeGuard<std::function<void()>> end([this, self, renewal, &fresh] {
    // The slot is cleared only if it still holds this renewal; the destructor may already have
    // emptied it.
    if (self && d_->aliRenewal == renewal) d_->aliRenewal.reset();
    renewal->complete(fresh ? fresh->getAuthorization() : std::nullopt);
    if (self) Q_EMIT aliDriveRenewFinished(fresh.has_value());
  });
  const QString refreshToken = userNow().alidriveToken->reflushToken;
  // A test hook, when set, replaces the server refresh.
  if (const auto refresh = hooks().aliDriveRefresh) {
    auto t = refresh(refreshToken);
    std::optional<AliDriveToken_c> got = co_await t;
    fresh = got;
  } else {
    auto t = userRefreshToken("/api/user/aliDrive/refreshAccessToken", Json{{"refreshToken", refreshToken}}, true,
                              userErrTip({{5100, "阿里云盘服务异常，请尝试重新绑定阿里账号"}}), "type");
    const auto j = co_await t;
    if (j) fresh = AliDriveToken_c::fromJson(*j);
  }
  // If the store is gone, this caller gets none, while the guard still hands waiters the fresh
  // token's authorization.
  if (!self) co_return std::nullopt;
  if (fresh) {
    const std::optional<AliDriveToken_c> toSave = fresh;
    // The new token is saved before the merge, and the save reloads the profile, which may already
    // bring in the new token.
    auto save = post_setAliDriveToken(toSave);
    co_await save;
    if (!self) co_return std::nullopt;
    // The new token holds whatever the server kept.
    user.update([&](std::optional<UserDataEntity_c>& u) {
      // Keeps whichever token expires later, so a newer token brought in by the reload is not
      // overwritten.
      if (u && (!u->alidriveToken || u->alidriveToken->expires < fresh->expires)) u->alidriveToken = fresh;
    });
  }
  if (!fresh) co_return std::nullopt;
  co_return fresh->getAuthorization();
}

// The same renewal as the AliDrive path, with a 10-second margin. doErrTip is passed on to the
// refresh, the save and the profile reload, and no custom error tips are given.
QCoro::Task<std::optional<QString>> UserStore::getBaiduPanAuthorization(bool doErrTip, bool doReflush) {
  QPointer<UserStore> self(this);
  if (!userNow().baiduPanToken) co_return std::nullopt;
  const qint64 startExpiry = userNow().baiduPanToken->expires;
  if (!doReflush && UserAccountRules::isTokenFresh(userNowSec(), startExpiry, UserAccountRules::baiduPanRenewMarginSec))
    co_return userNow().baiduPanToken->getAuthorization();

  if (const auto running = d_->baiduRenewal) {
    auto wait = running->future();
    const std::optional<QString> auth = co_await wait;
    co_return auth;
  }
  const auto renewal = std::make_shared<EventvekCompleter_c<std::optional<QString>>>();
  d_->baiduRenewal = renewal;
  std::optional<BaiduPanToken_c> fresh;
  const QScopeGuard<std::function<void()>> end([this, self, renewal, &fresh] {
    if (self && d_->baiduRenewal == renewal) d_->baiduRenewal.reset();
    renewal->complete(fresh ? fresh->getAuthorization() : std::nullopt);
    if (self) Q_EMIT baiduPanRenewFinished(fresh.has_value());
  });
  const QString refreshToken = userNow().baiduPanToken->reflushToken;
  if (const auto refresh = hooks().baiduPanRefresh) {
    auto t = refresh(doErrTip, refreshToken);
    std::optional<BaiduPanToken_c> got = co_await t;
    fresh = got;
  } else {
    // scope is the extra field that this drive's refresh answer must carry.
    auto t = userRefreshToken("/api/user/baiduPan/refreshAccessToken", Json{{"refreshToken", refreshToken}}, doErrTip,
                              MyErrTipStr_c(), "scope");
    const auto j = co_await t;
    if (j) fresh = BaiduPanToken_c::fromJson(*j);
  }
  if (!self) co_return std::nullopt;
  if (fresh) {
    const std::optional<BaiduPanToken_c> toSave = fresh;
    auto save = post_setBaiduPanToken(toSave, doErrTip);
    co_await save;
    if (!self) co_return std::nullopt;
    user.update([&](std::optional<UserDataEntity_c>& u) {
      if (u && (!u->baiduPanToken || u->baiduPanToken->expires < fresh->expires)) u->baiduPanToken = fresh;
    });
  }
  // This caller and every waiter get the new token's authorization, or none when the refresh
  // failed.
  if (!fresh) co_return std::nullopt;
  co_return fresh->getAuthorization();
}
