/*
 * Drives UserStore against a scripted fake account server, the fixture's database, a UI recorder
 * and captured logs. The tests cover sign-in, restoring and renewing a session, sign-out, sign-in
 * guards, account operations and drive token renewal. Each test builds stores with makeStore,
 * scripts replies per path with fake_.on or onHandler, and then reads back the sent requests,
 * stored keys, toasts and logs. Many tests also search everything sent and logged for passwords,
 * tokens and cookies. Steps that follow a sign-in run on the event loop, so tests spin until their
 * effects show.
 */
#include "store/user_store.h"

#include "account_test_env.h"
#include "entity/user_private_entity.h"
#include "manager/middleware/tnr_route_hooks.h"
#include "manager/tnr_view_str.h"
#include "store/setting_store.h"
#include "store/user_account_rules.h"
#include "util_vek/eventvek_completer.h"

#include <QCryptographicHash>
#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

using tnrtest::FakeReply;
using tnrtest::FakeRequest;

namespace {

// A known plaintext whose presence the tests look for in every sent request and log line.
constexpr const char* kUserStorePassword = "Secret_pw.2024";
constexpr const char* kUserStoreSalt = "s4lt";

// Recomputes the proof the store should send: the lower-case hex SHA-512 of the UTF-8 password
// followed directly by the salt, with no separator.
QString userStoreProofOf(const QString& passwd, const QString& salt) {
  return QString::fromLatin1(QCryptographicHash::hash((passwd + salt).toUtf8(), QCryptographicHash::Sha512).toHex());
}

class UserStoreTest : public tnrstoretest::AccountStoreTest {
protected:
  // Scripts the four replies of a full password sign-in: the salt, the sign-in with the given JWT,
  // the auto sign-in cookie and the user record. 2000 is the envelope code these tests use for
  // success.
  void scriptServer(const QString& jwt = "tok1") {
    fake_.on("/api/user/login/passwd_solt", FakeReply::envelope(2000, kUserStoreSalt));
    fake_.on("/api/user/login/signin", FakeReply::envelope(2000, {{"uid", 7}, {"name", "amy"}, {"JwtUser", jwt.toStdString()}}));
    // The cookie arrives as a Set-Cookie style string, and the store is expected to keep only its
    // first pair, AUTO=abc123.
    fake_.on("/api/user/login/set/auto_signin", FakeReply::envelope(2000, "AUTO=abc123; Path=/; HttpOnly"));
    fake_.on("/api/user/get/info",
             FakeReply::envelope(2000, {{"uid", 7}, {"name", "amy"}, {"email", "amy@mail.example"}, {"level", 3}}));
  }
  // Every store is built with its client hooks installed, and the tests that read client_ or the
  // route hooks depend on this.
  std::unique_ptr<UserStore> makeStore() {
    auto s = std::make_unique<UserStore>();
    s->installClientHooks();
    return s;
  }
  // Waits for the background steps that follow a sign-in.
  void waitSignInDone() {
    // signIn answers before the cookie request, the record fetch and their database writes have
    // finished. All four must be seen before a test reads the stored keys or a new store reads the
    // database.
    ASSERT_TRUE(tnrtest::spinUntil([&] {
      return fake_.count("/api/user/login/set/auto_signin") >= 1 && fake_.count("/api/user/get/info") >= 1 &&
             stored(UserStore::kCookieKey).has_value() && stored(UserStore::kUserInfoKey).has_value();
    }));
  }
  void signInNow(UserStore& store) {
    UserStore::SignInOpt opt;
    opt.uid = 7;
    // Signs in by uid 7, the same uid the scripted sign-in reply returns.
    ASSERT_TRUE(tnrtest::runTask(store.signIn(kUserStorePassword, opt)));
    waitSignInDone();
  }
};

TEST_F(UserStoreTest, SignInSendsOnlyTheSaltedProofByTheRightIdentity) {
  struct Case {
    const char* name;
    std::optional<qint64> uid;
    QString userName, email;
    QString idKey, idValue;
  } cases[] = {
      {"uid wins", 5, "amy", "a@b.example", "uid", "5"},
      {"uid 0 falls to name", 0, "amy", "a@b.example", "name", "amy"},
      {"uid 0 and no name falls to e-mail", 0, "", "a@b.example", "email", "a@b.example"},
  };
  // Each case starts from cleared requests, a freshly scripted server and a new store, so last()
  // and count() see only this case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.clearRequests();
    scriptServer();
    auto store = makeStore();
    UserStore::SignInOpt opt;
    opt.uid = c.uid;
    opt.name = c.userName;
    opt.email = c.email;
    opt.doShowSnakeBar = false;
    ASSERT_TRUE(tnrtest::runTask(store->signIn(kUserStorePassword, opt)));
    // By the time signIn answers, the session is current.
    EXPECT_TRUE(store->isLoginNow());
    // The JWT comes from the sign-in reply and is already on the shared client when signIn
    // returns.
    EXPECT_EQ(client_->jwtUser, "tok1");
    EXPECT_EQ(store->userNow().uid, 7);
    EXPECT_EQ(store->userNow().name, "amy");

    const FakeRequest salt = fake_.last("/api/user/login/passwd_solt");
    // The salt request carries exactly one query item: the identity chosen by the uid, name and
    // e-mail rules.
    EXPECT_EQ(salt.query.queryItemValue(c.idKey, QUrl::FullyDecoded), c.idValue);
    EXPECT_EQ(salt.query.queryItems().size(), 1);
    const QUrlQuery form = fake_.last("/api/user/login/signin").form();
    // The sign-in form has exactly two items, the salted proof in place of the password and the
    // same identity.
    EXPECT_EQ(form.queryItemValue("passwd"), userStoreProofOf(kUserStorePassword, kUserStoreSalt));
    EXPECT_EQ(form.queryItemValue(c.idKey, QUrl::FullyDecoded), c.idValue);
    EXPECT_EQ(form.queryItems().size(), 2);
    waitSignInDone();
    // The plain password appears in no request and no log line, checked only after the background
    // steps have also run.
    EXPECT_FALSE(everythingSent().contains(kUserStorePassword));
    EXPECT_FALSE(everythingLogged().contains(kUserStorePassword));
  }
}

TEST_F(UserStoreTest, SignInStoresSessionCookieAndRecordWithoutThePassword) {
  scriptServer();
  auto store = makeStore();
  signInNow(*store);

  // The saved session keeps the uid, name and JWT but has an empty password.
  const auto session = UserPrivateEntity_c::fromJsonStr(*stored(UserStore::kSessionKey));
  EXPECT_EQ(session.uid, 7);
  EXPECT_EQ(session.name, "amy");
  EXPECT_EQ(session.passwd, "");
  EXPECT_EQ(session.jwt, "tok1");
  // Only the first pair of the scripted Set-Cookie reply is stored.
  EXPECT_EQ(stored(UserStore::kCookieKey), "AUTO=abc123");
  const Json record = jsonvek::parse(*stored(UserStore::kUserInfoKey));
  // The default "x" makes a missing passwd field fail too, so only an empty string passes.
  EXPECT_EQ(record.value("passwd", std::string("x")), "");
  EXPECT_EQ(record.value("email", std::string()), "amy@mail.example");
  // The password stays in memory for renewals only.
  EXPECT_EQ(store->userNow().passwd, kUserStorePassword);

  const QUrlQuery autoForm = fake_.last("/api/user/login/set/auto_signin").form();
  // Turning on auto sign-in sends the uid with the same salted proof, never the typed password.
  EXPECT_EQ(autoForm.queryItemValue("isable"), "true");
  EXPECT_EQ(autoForm.queryItemValue("uid"), "7");
  EXPECT_EQ(autoForm.queryItemValue("passwd"), userStoreProofOf(kUserStorePassword, kUserStoreSalt));
  // The record fetch is authorized by the new JWT sent as a header.
  EXPECT_EQ(fake_.last("/api/user/get/info").header("JwtUser"), "tok1");
  // With the default options, exactly one snack bar shows, and it is the sign-in success tip.
  EXPECT_EQ(ui_.snackBars.size(), 1);
  EXPECT_EQ(ui_.snackBars.value(0).title, TnrViewStr_e::tip_signIn_succ());
  // Neither the JWT nor the cookie value may reach a log line.
  EXPECT_FALSE(everythingLogged().contains("tok1"));
  EXPECT_FALSE(everythingLogged().contains("abc123"));
}

TEST_F(UserStoreTest, SignInFailuresAnswerFalseAndKeepSignedOut) {
  struct Case {
    const char* name;
    QString passwd;
    FakeReply salt, signin;
    int saltRequests, signinRequests;
    QStringList toasts;
  } cases[] = {
      {"empty password asks nothing", "", FakeReply::envelope(2000, kUserStoreSalt), FakeReply::envelope(2000), 0, 0, {}},
      {"no salt", kUserStorePassword, FakeReply::envelope(4011, nullptr), FakeReply::envelope(2000), 1, 0, {"用户名或UID不存在"}},
      {"empty salt", kUserStorePassword, FakeReply::envelope(2000, ""), FakeReply::envelope(2000), 1, 0, {}},
      {"wrong password", kUserStorePassword, FakeReply::envelope(2000, kUserStoreSalt), FakeReply::envelope(4011, nullptr), 1, 1, {"用户名或密码错误"}},
      {"account locked", kUserStorePassword, FakeReply::envelope(2000, kUserStoreSalt), FakeReply::envelope(4014, nullptr), 1, 1, {"该账号状态异常"}},
  };
  // Toasts and requests are cleared and a new store is built for each case. The stored session key
  // is never reset here, so it must stay absent after every failure in turn.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.clearRequests();
    ui_.toasts.clear();
    fake_.on("/api/user/login/passwd_solt", c.salt);
    fake_.on("/api/user/login/signin", c.signin);
    auto store = makeStore();
    UserStore::SignInOpt opt;
    opt.name = "amy";
    // An empty password fails before any request, a missing or empty salt stops before the sign-in
    // request, and a refused sign-in stops after it. Only the rows with toasts expect one; an
    // empty salt shows none.
    EXPECT_FALSE(tnrtest::runTask(store->signIn(c.passwd, opt)));
    EXPECT_FALSE(store->isLoginNow());
    EXPECT_EQ(fake_.count("/api/user/login/passwd_solt"), c.saltRequests);
    EXPECT_EQ(fake_.count("/api/user/login/signin"), c.signinRequests);
    EXPECT_EQ(ui_.toasts, c.toasts);
    EXPECT_FALSE(stored(UserStore::kSessionKey).has_value());
  }
}

TEST_F(UserStoreTest, SessionIsRestoredByANewStoreOnTheSameDatabase) {
  scriptServer();
  {
    // The first store is destroyed at the end of this block, so only the database carries the
    // session over to the second store.
    auto first = makeStore();
    signInNow(*first);
  }
  // Clearing the client's JWT shows that the second store puts it back from the stored session.
  client_->jwtUser.clear();
  fake_.clearRequests();
  QStringList signedIn;
  // The sign-in hooks record both their order and whether they ran as part of app start.
  UserStore::hooks().playlistSignIn = [&](bool initApp) -> QCoro::Task<void> {
    signedIn << (initApp ? "playlist at start" : "playlist");
    co_return;
  };
  UserStore::hooks().webdavSignIn = [&](bool initApp) -> QCoro::Task<void> {
    signedIn << (initApp ? "webdav at start" : "webdav");
    co_return;
  };
  UserStore::hooks().lanServerSignIn = [&]() -> QCoro::Task<void> {
    signedIn << "lan";
    co_return;
  };

  auto second = makeStore();
  // initDo restores the session, runs the playlist and webdav hooks with initApp true and then the
  // lan hook, and marks the store inited.
  tnrtest::runTask(second->initDo());
  EXPECT_EQ(signedIn, (QStringList{"playlist at start", "webdav at start", "lan"}));
  EXPECT_TRUE(second->inited);
  EXPECT_TRUE(second->isLoginNow());
  EXPECT_EQ(client_->jwtUser, "tok1");
  EXPECT_EQ(second->userNow().uid, 7);
  EXPECT_EQ(second->userNow().email, "amy@mail.example");
  // The restored user has no password, because only a sign-in made in this run holds it in memory.
  EXPECT_EQ(second->userNow().passwd, "");
  // Restored without asking the server to sign in again; the record is refreshed.
  EXPECT_EQ(fake_.count("/api/user/login/signin"), 0);
  // Exactly one record fetch refreshes the stored copy, and it is authorized by the restored JWT.
  EXPECT_EQ(fake_.count("/api/user/get/info"), 1);
  EXPECT_EQ(fake_.last("/api/user/get/info").header("JwtUser"), "tok1");
}

TEST_F(UserStoreTest, OfflineStartReadsTheRecordFromItsLocalCopyOnly) {
  scriptServer();
  {
    auto first = makeStore();
    signInNow(*first);
  }
  SettingStore settings;
  SettingStore::registerInstance(&settings);
  // With offline start turned on, initDo must take the user record from its stored copy.
  tnrtest::runTask(settings.setOfflineInitApp(true));
  fake_.clearRequests();

  auto second = makeStore();
  tnrtest::runTask(second->initDo());
  // Unregistered before the local SettingStore goes out of scope, so no later code reaches a
  // destroyed instance.
  SettingStore::registerInstance(nullptr);
  EXPECT_TRUE(second->isLoginNow());
  EXPECT_EQ(second->userNow().email, "amy@mail.example");
  EXPECT_EQ(fake_.count("/api/user/get/info"), 0);
}

TEST_F(UserStoreTest, BadStoredSessionCountsAsNone) {
  // Two bad stored sessions: text that is not JSON, and valid JSON whose jwt is null. Both count
  // as signed out.
  for (const QString& text : {QString("{not json"), QString(R"({"uid":3,"name":"x","passwd":"","jwt":null})")}) {
    SCOPED_TRACE(text.toStdString());
    put(UserStore::kSessionKey, text);
    auto store = makeStore();
    tnrtest::runTask(store->initDo());
    EXPECT_TRUE(store->inited);
    EXPECT_FALSE(store->isLoginNow());
    // A bad session sends no request at all, not even a record fetch.
    EXPECT_EQ(fake_.requests().size(), 0);
  }
}

TEST_F(UserStoreTest, ExpiredSessionIsRenewedByCookieOnceForConcurrentRequests) {
  scriptServer();
  auto store = makeStore();
  signInNow(*store);
  fake_.clearRequests();
  // The renewal reply is delayed by 100 ms so the second search arrives while the first renewal is
  // still in flight.
  fake_.on("/api/user/login/auto_signin", FakeReply::envelope(2000, {{"uid", 7}, {"name", "amy"}, {"JwtUser", "tok2"}}).after(100));
  // The first request of each token is refused as expired; the new token passes.
  fake_.onHandler("/api/search/user", [](const FakeRequest& r) {
    // Any request without tok2, tok1 included, gets code 4000, which the store treats as an
    // expired token.
    if (r.header("JwtUser") == "tok2") return FakeReply::envelope(2000, Json::array());
    return FakeReply::envelope(4000);
  });

  // Both searches start before either is awaited, so both meet the expired token.
  auto a = store->load_search("x");
  auto b = store->load_search("y");
  std::optional<QList<UserDataEntity_c>> ra, rb;
  auto wa = [&]() -> QCoro::Task<void> { ra = co_await a; }();
  auto wb = [&]() -> QCoro::Task<void> { rb = co_await b; }();
  ASSERT_TRUE(tnrtest::spinUntil([&] { return ra.has_value() && rb.has_value(); }));
  // Each search is retried after the renewal and answers the empty list instead of failing.
  EXPECT_EQ(ra->size(), 0);
  EXPECT_EQ(rb->size(), 0);
  // One auto sign-in serves both searches, and it sends the stored cookie pair.
  EXPECT_EQ(fake_.count("/api/user/login/auto_signin"), 1);
  EXPECT_EQ(fake_.last("/api/user/login/auto_signin").header("Cookie"), "AUTO=abc123");
  EXPECT_EQ(client_->jwtUser, "tok2");
  EXPECT_TRUE(store->isLoginNow());
  // The new JWT reaches the stored session only after the searches answer, so the test spins for
  // it.
  ASSERT_TRUE(tnrtest::spinUntil([&] {
    auto s = stored(UserStore::kSessionKey);
    return s && UserPrivateEntity_c::fromJsonStr(*s).jwt == "tok2";
  }));
}

TEST_F(UserStoreTest, RenewalRefusedByTheServerSignsOutButAFailureToAskDoesNot) {
  struct Case {
    const char* name;
    FakeReply renewal;
    bool stillSignedIn;
  } cases[] = {
      {"cookie refused", FakeReply::envelope(4011, nullptr), false},
      {"account state refused", FakeReply::envelope(4014, nullptr), false},
      {"server unreachable", FakeReply::dropped(), true},
      {"not the server's answer", FakeReply::raw("oops", 502, "text/plain"), true},
  };
  // Codes 4011 and 4014 from the renewal end the session. A dropped connection or a 502 that is
  // not an envelope keeps it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scriptServer();
    auto store = makeStore();
    signInNow(*store);
    fake_.on("/api/user/login/auto_signin", c.renewal);
    fake_.on("/api/search/user", FakeReply::envelope(4000));
    // The search is refused as expired and the renewal gives no new token, so the search answers
    // nullopt in every case.
    EXPECT_EQ(tnrtest::runTask(store->load_search("x")), std::nullopt);
    ASSERT_TRUE(tnrtest::spinUntil([&] { return store->isLoginNow() == c.stillSignedIn; }));
    // The client's JWT is cleared exactly when the session ends.
    EXPECT_EQ(client_->jwtUser.isEmpty(), !c.stillSignedIn);
    // Failed requests are logged, their credentials as lengths only.
    EXPECT_GE(logs_.countPrefix("服务请求失败") + logs_.countPrefix("网络请求错误"), 1);
    EXPECT_FALSE(everythingLogged().contains("tok1"));
    EXPECT_FALSE(everythingLogged().contains("abc123"));
    if (!c.stillSignedIn) {
      ASSERT_TRUE(tnrtest::spinUntil([&] { return !stored(UserStore::kCookieKey).has_value(); }));
      // A session ended this way keeps its stored record with a null JWT, and the cookie key is
      // removed.
      EXPECT_EQ(UserPrivateEntity_c::fromJsonStr(*stored(UserStore::kSessionKey)).jwt, std::nullopt);
    }
  }
}

TEST_F(UserStoreTest, RenewalWithoutCookieUsesThePasswordOfThisRunOrNothing) {
  // Signed in this run, cookie lost: the password typed at sign-in renews.
  scriptServer();
  auto store = makeStore();
  signInNow(*store);
  // Removes the stored cookie, so the renewal has no cookie to send.
  tnrtest::runTask(TnrDataBase::setSingle(std::nullopt, UserStore::kCookieKey, {.doRemove = true}));
  fake_.on("/api/user/login/signin", FakeReply::envelope(2000, {{"uid", 7}, {"name", "amy"}, {"JwtUser", "tok3"}}));
  fake_.clearRequests();
  // flushSignIn falls back to a full password sign-in with the password held since signInNow, and
  // shows no toast.
  EXPECT_TRUE(tnrtest::runTask(store->flushSignIn()));
  EXPECT_EQ(client_->jwtUser, "tok3");
  EXPECT_EQ(fake_.count("/api/user/login/signin"), 1);
  EXPECT_EQ(ui_.toasts.size(), 0);

  // A restored session without cookie or password: nothing to send.
  tnrtest::spinFor(50);
  tnrtest::runTask(TnrDataBase::setSingle(std::nullopt, UserStore::kCookieKey, {.doRemove = true}));
  auto restored = makeStore();
  // Marks the store signed in without any password, as a restored session would be.
  restored->_setLogin_succ();
  fake_.clearRequests();
  // With neither a cookie nor a password, flushSignIn answers false, sends nothing and leaves the
  // store signed in.
  EXPECT_FALSE(tnrtest::runTask(restored->flushSignIn()));
  EXPECT_EQ(fake_.requests().size(), 0);
  EXPECT_TRUE(restored->isLoginNow());
}

TEST_F(UserStoreTest, SignOutFansOutAndClearsWhatItMust) {
  scriptServer();
  QStringList called;
  UserStore::hooks().playlistSignOut = [&]() -> QCoro::Task<void> { called << "playlist"; co_return; };
  UserStore::hooks().lyricSignOut = [&]() -> QCoro::Task<void> { called << "lyric"; co_return; };
  UserStore::hooks().webdavSignOut = [&]() -> QCoro::Task<void> {
    called << "webdav";
    throw std::runtime_error("webdav store broke");  // logged; the sign-out still completes
    co_return;
  };
  UserStore::hooks().playlistSignIn = [&](bool initApp) -> QCoro::Task<void> {
    called << (initApp ? "playlist-in-init" : "playlist-in");
    co_return;
  };
  auto store = makeStore();
  signInNow(*store);
  // Signing in through signIn runs the playlist hook with initApp false.
  EXPECT_EQ(called, QStringList{"playlist-in"});
  called.clear();

  tnrtest::runTask(store->signOut());
  // Sign-out calls the three hooks in this order. The webdav hook's exception is logged once under
  // the UserStore tag, and sign-out still finishes.
  EXPECT_EQ(called, (QStringList{"playlist", "lyric", "webdav"}));
  EXPECT_EQ(logs_.countPrefix("登录状态切换异常", "UserStore"), 1);
  EXPECT_FALSE(store->isLoginNow());
  EXPECT_TRUE(client_->jwtUser.isEmpty());
  // The in-memory user keeps its uid and name but drops the password and e-mail. The record and
  // cookie keys are removed, and the session stays with a null JWT.
  EXPECT_EQ(store->userNow().uid, 7);
  EXPECT_EQ(store->userNow().name, "amy");
  EXPECT_EQ(store->userNow().passwd, "");
  EXPECT_EQ(store->userNow().email, "");
  EXPECT_FALSE(stored(UserStore::kUserInfoKey).has_value());
  EXPECT_FALSE(stored(UserStore::kCookieKey).has_value());
  const auto session = UserPrivateEntity_c::fromJsonStr(*stored(UserStore::kSessionKey));
  EXPECT_EQ(session.jwt, std::nullopt);
  EXPECT_EQ(session.uid, 7);
  EXPECT_EQ(session.name, "amy");
  EXPECT_EQ(ui_.toasts.last(), TnrViewStr_e::tip_signOut());
  // The route hooks see the sign-out too.
  EXPECT_FALSE(TnrRouteHooks::to().isLogin());
}

TEST_F(UserStoreTest, OtherPartsSeeTheSessionThroughTheirHooks) {
  scriptServer();
  auto store = makeStore();
  EXPECT_FALSE(TnrRouteHooks::to().isLogin());
  signInNow(*store);
  EXPECT_TRUE(TnrRouteHooks::to().isLogin());

  // The video site gets the signed-in user's site cookies, only when asked to.
  BiliToken_c bili = BiliToken_c::fromJson(Json{{"token", "t"}, {"cookies", Json::array({"SESSDATA=s1; Path=/", "bili_jct=j2"})}});
  // user.update edits the in-memory record, which the client reads when it builds the request.
  store->user.update([&](std::optional<UserDataEntity_c>& u) { u->biliToken = bili; });
  tnrtest::FakeServer site;
  site.on("/x", FakeReply::raw("{}"));
  TnrBiliGetOpt_c opt;
  opt.addBiliTokenCookie = true;
  tnrtest::runTask(client_->bili_get(site.url("/x"), opt));
  // The pairs are joined with "; ", and the header is sent only because addBiliTokenCookie is set.
  EXPECT_EQ(site.last("/x").header("Cookie"), "SESSDATA=s1; bili_jct=j2");
  tnrtest::runTask(client_->bili_get(site.url("/x")));
  EXPECT_FALSE(site.last("/x").hasHeader("Cookie"));

  // Drive requests carry the AliDrive authorization of the user record.
  store->user.update([&](std::optional<UserDataEntity_c>& u) {
    // An expiry an hour ahead keeps the token fresh, so no renewal is needed for the headers.
    u->alidriveToken = AliDriveToken_c{"Bearer", "acc", "ref", QDateTime::currentSecsSinceEpoch() + 3600};
  });
  const auto headers = tnrtest::runTask(TnrNetClient_c::getAliDriveHeaders());
  ASSERT_TRUE(headers);
  // The header joins the token type and the access token with a space.
  EXPECT_EQ(headers->get("Authorization"), "Bearer acc");
}

TEST_F(UserStoreTest, UserInfoKeepsTheInMemoryPasswordAndStoresNone) {
  scriptServer();
  auto store = makeStore();
  signInNow(*store);
  // The server's record carries its own passwd field, which must not replace the password held in
  // memory.
  fake_.on("/api/user/get/info", FakeReply::envelope(2000, {{"uid", 7}, {"name", "amy"}, {"passwd", "from-server"}}));
  EXPECT_TRUE(tnrtest::runTask(store->getUserInfo(true, MyLoadPlain_e::NetOrCache, false)));
  EXPECT_EQ(store->userNow().passwd, kUserStorePassword);
  // The record is written after getUserInfo answers, and a short spin lets that write land.
  tnrtest::spinFor(20);
  // The default "x" makes a missing passwd field fail as well; the stored copy must hold an empty
  // one.
  EXPECT_EQ(jsonvek::parse(*stored(UserStore::kUserInfoKey)).value("passwd", std::string("x")), "");
}

TEST_F(UserStoreTest, GuardsTipAndAskBeforeSigningIn) {
  auto store = makeStore();
  // With false, the guard answers no silently; with true, it also shows the sign-in toast.
  EXPECT_FALSE(store->assertLoginDoTip(false));
  EXPECT_TRUE(ui_.toasts.isEmpty());
  EXPECT_FALSE(store->assertLoginDoTip(true));
  EXPECT_EQ(ui_.toasts, QStringList{"请登录账号"});
  // The scripted alert answer accepts, so the store navigates to the login route, yet the guard
  // itself still answers false.
  ui_.alertAnswers = {true};
  EXPECT_FALSE(store->assertLoginDoAlert());
  // The navigation happens after assertLoginDoAlert has returned, hence the spin.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !ui_.navigations.isEmpty(); }));
  EXPECT_EQ(ui_.alerts.value(0).title, "请先登录账号");
  EXPECT_EQ(ui_.alerts.value(0).textConfirm, " 前往 ");
  EXPECT_EQ(ui_.navigations.value(0).route, "/user/login");
  store->_setLogin_succ();
  EXPECT_TRUE(store->assertLoginDoTip(true));
  // Once signed in, both guards answer true.
  EXPECT_TRUE(store->assertLoginDoAlert());
}

// ---------------------------------------------------------------- account operations

TEST_F(UserStoreTest, MailedCodesAnswerTheWaitAlsoWhenAskedTooOften) {
  struct Case {
    const char* name;
    FakeReply reply;
    std::optional<qint64> wait;
    QStringList toasts;
  } cases[] = {
      {"sent", FakeReply::envelope(2000, 60), 60, {}},
      {"too often", FakeReply::envelope(4016, 45), 45, {"请求太频繁"}},
      {"taken", FakeReply::envelope(4013, nullptr), std::nullopt, {"该邮箱已被其他账号绑定"}},
      {"not a number", FakeReply::envelope(2000, Json::object({{"a", 1}})), std::nullopt, {}},
  };
  auto store = makeStore();
  // One store serves every case. A sent code and a too-often refusal both answer the wait from the
  // reply; code 4013 and a reply that is not a number answer none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.toasts.clear();
    fake_.on("/api/user/get/bind_emailcode", c.reply);
    EXPECT_EQ(tnrtest::runTask(store->load_bindEmailCode("amy@mail.example")), c.wait);
    // The e-mail goes in the query string and decodes back to the same text.
    EXPECT_EQ(fake_.last("/api/user/get/bind_emailcode").query.queryItemValue("email", QUrl::FullyDecoded), "amy@mail.example");
    EXPECT_EQ(ui_.toasts, c.toasts);
  }
}

TEST_F(UserStoreTest, QqSignInReportsTheCodeWithoutToastWhenNoAccountIsBound) {
  auto store = makeStore();
  // On code 4004, the box receives the code and no toast shows, so the caller can tell an unbound
  // account from other failures.
  fake_.on("/api/user/login/signin/qq", FakeReply::envelope(4004, nullptr, "no account"));
  auto box = std::make_shared<Objvek_c<int>>();
  EXPECT_FALSE(tnrtest::runTask(store->signIn_byqq("qq-token", true, box)));
  EXPECT_EQ(box->value, 4004);
  EXPECT_TRUE(ui_.toasts.isEmpty());
  EXPECT_FALSE(store->isLoginNow());

  fake_.on("/api/user/login/signin/qq", FakeReply::envelope(2000, {{"uid", 9}, {"name", "qq"}, {"JwtUser", "tq"}}));
  fake_.on("/api/user/login/set/auto_signin", FakeReply::envelope(2000, "AUTO=q1"));
  fake_.on("/api/user/get/info", FakeReply::envelope(2000, {{"uid", 9}, {"name", "qq"}}));
  // A successful qq sign-in then follows the same steps as a password sign-in.
  EXPECT_TRUE(tnrtest::runTask(store->signIn_byqq("qq-token", true, box)));
  EXPECT_TRUE(store->isLoginNow());
  EXPECT_EQ(client_->jwtUser, "tq");
  ASSERT_TRUE(tnrtest::spinUntil([&] { return fake_.count("/api/user/login/set/auto_signin") == 1; }));
  const QUrlQuery form = fake_.last("/api/user/login/set/auto_signin").form();
  EXPECT_EQ(form.queryItemValue("qq_token"), "qq-token");
  // Auto sign-in carries qq_token in place of any password proof.
  EXPECT_FALSE(form.hasQueryItem("passwd"));
}

TEST_F(UserStoreTest, SignUpRefusesEmptyInputAndSignsInAfterwards) {
  auto store = makeStore();
  // Each of these calls has one empty argument and fails before any request is sent.
  EXPECT_FALSE(tnrtest::runTask(store->signUp("a@b.example", "123456", "", "amy")));
  EXPECT_FALSE(tnrtest::runTask(store->signUp("a@b.example", "123456", kUserStorePassword, "")));
  EXPECT_FALSE(tnrtest::runTask(store->signUp_byqq(kUserStorePassword, "", "amy")));
  EXPECT_EQ(fake_.requests().size(), 0);

  scriptServer();
  fake_.on("/api/user/login/signup", FakeReply::envelope(2000, {{"name", "amy"}}));
  // After sign-up the store signs in by the returned name, so the salt is asked for by name.
  EXPECT_TRUE(tnrtest::runTask(store->signUp("a@b.example", "123456", kUserStorePassword, "amy")));
  EXPECT_EQ(ui_.toasts.value(0), TnrViewStr_e::tip_signUp_succ());
  EXPECT_EQ(fake_.last("/api/user/login/signup").form().queryItemValue("emailcode"), "123456");
  EXPECT_EQ(fake_.last("/api/user/login/passwd_solt").query.queryItemValue("name"), "amy");
  EXPECT_TRUE(store->isLoginNow());
  waitSignInDone();

  // An account made but without a name to sign in by: the user signs in by hand.
  fake_.on("/api/user/login/signup", FakeReply::envelope(2000, {{"uid", 3}}));
  // A sign-up reply without a name answers false, even though the account was made.
  EXPECT_FALSE(tnrtest::runTask(store->signUp("a@b.example", "123456", kUserStorePassword, "amy")));
}

TEST_F(UserStoreTest, PublicRecordsAndSearchAskByIdsInOrder) {
  auto store = makeStore();
  // An empty id list answers none without sending a request.
  EXPECT_EQ(tnrtest::runTask(store->load_user_byuids({})), std::nullopt);
  EXPECT_EQ(fake_.requests().size(), 0);

  fake_.on("/api/user/get/open_info/byuids", FakeReply::envelope(2000, Json::array({{{"uid", 3}, {"name", "c"}}, {{"uid", 5}, {"name", "e"}}})));
  const auto users = tnrtest::runTask(store->load_user_byuids({3, 5}));
  ASSERT_TRUE(users);
  ASSERT_EQ(users->size(), 2);
  EXPECT_EQ(users->at(1).name, "e");
  // The ids become repeated uid items in the given order, and the results keep the order of the
  // reply.
  EXPECT_EQ(fake_.last("/api/user/get/open_info/byuids").query.toString(), "uid=3&uid=5");

  fake_.on("/api/search/user", FakeReply::envelope(2000, Json::array({3, 5})));
  const auto found = tnrtest::runTask(store->load_search("a b&c"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 2);
  // The search text is encoded so that the space and the & survive, and it decodes back unchanged.
  EXPECT_EQ(fake_.last("/api/search/user").query.queryItemValue("str", QUrl::FullyDecoded), "a b&c");
  fake_.on("/api/search/user", FakeReply::envelope(2000, Json::array()));
  EXPECT_EQ(tnrtest::runTask(store->load_search("none"))->size(), 0);
  // A reply that is not an array answers none, while an empty array answers an empty list.
  fake_.on("/api/search/user", FakeReply::envelope(2000, "3"));
  EXPECT_EQ(tnrtest::runTask(store->load_search("odd")), std::nullopt);
}

TEST_F(UserStoreTest, PasswordsLeaveOnlyWhereTheServerExpectsThemAndNeverReachALog) {
  scriptServer();
  auto store = makeStore();
  signInNow(*store);
  logs_.clear();
  fake_.clearRequests();
  const QString newPasswd = "Brand_new.pw99";

  // Change: the old password goes as its salted proof, the new one as typed.
  fake_.on("/api/user/set/passwd", FakeReply::envelope(4018, nullptr, "bad"));
  // Changing the password first asks for the salt by uid and then sends the old password as its
  // proof. Code 4018 is refused and shows its toast.
  EXPECT_FALSE(tnrtest::runTask(store->post_reset_passwd(newPasswd, kUserStorePassword)));
  const QUrlQuery form = fake_.last("/api/user/set/passwd").form();
  EXPECT_EQ(form.queryItemValue("old_passwd"), userStoreProofOf(kUserStorePassword, kUserStoreSalt));
  EXPECT_EQ(form.queryItemValue("new_passwd"), newPasswd);
  EXPECT_EQ(fake_.last("/api/user/login/passwd_solt").query.queryItemValue("uid"), "7");
  EXPECT_EQ(ui_.toasts.last(), "旧密码不正确");

  // Recovery: the server reads the new password from the query string.
  fake_.on("/api/user/set/passwd/byemail", FakeReply::envelope(4018, nullptr, "bad code"));
  EXPECT_FALSE(tnrtest::runTask(store->post_retrieve_passwd_byEmail("amy@mail.example", "123456", newPasswd)));
  const FakeRequest reset = fake_.last("/api/user/set/passwd/byemail");
  // Still a POST, even though the values travel in the query string and not in the form.
  EXPECT_EQ(reset.method, "POST");
  EXPECT_EQ(reset.query.queryItemValue("passwd"), newPasswd);
  EXPECT_EQ(reset.query.queryItemValue("emailcode"), "123456");
  fake_.on("/api/user/set/passwd/byemail", FakeReply::dropped());
  // A dropped connection also answers false.
  EXPECT_FALSE(tnrtest::runTask(store->post_retrieve_passwd_byEmail("amy@mail.example", "123456", newPasswd)));

  // Both failures are logged, yet no log line holds either password.
  EXPECT_GE(logs_.countPrefix("服务请求失败"), 2);
  EXPECT_FALSE(everythingLogged().contains(newPasswd));
  EXPECT_FALSE(everythingLogged().contains(kUserStorePassword));
}

TEST_F(UserStoreTest, DriveTokenSavesSendTheRecordOrEmptyAndReloadTheUser) {
  auto store = makeStore();
  fake_.on("/api/user/set/token_bili", FakeReply::envelope(2000));
  fake_.on("/api/user/set/token_alidrive", FakeReply::envelope(4011, nullptr));
  fake_.on("/api/user/get/info", FakeReply::envelope(2000, {{"uid", 7}, {"name", "amy"}}));
  // With no token, the form still has a token_bili item with an empty value, and success reloads
  // the user record.
  EXPECT_TRUE(tnrtest::runTask(store->post_setBiliToken(std::nullopt)));
  EXPECT_TRUE(fake_.last("/api/user/set/token_bili").form().hasQueryItem("token_bili"));
  EXPECT_EQ(fake_.last("/api/user/set/token_bili").form().queryItemValue("token_bili"), "");
  EXPECT_EQ(fake_.count("/api/user/get/info"), 1);

  AliDriveToken_c token{"Bearer", "acc", "ref", 1000};
  // A refused save answers false with a failure toast, but the record is reloaded anyway, which
  // makes two fetches in all.
  EXPECT_FALSE(tnrtest::runTask(store->post_setAliDriveToken(token)));
  // The token is sent as JSON inside the form, and its accessToken decodes back unchanged.
  const Json sent = jsonvek::parse(fake_.last("/api/user/set/token_alidrive").form().queryItemValue("token_alidrive", QUrl::FullyDecoded));
  EXPECT_EQ(sent.value("accessToken", std::string()), "acc");
  EXPECT_EQ(fake_.count("/api/user/get/info"), 2);
  EXPECT_EQ(ui_.toasts.last(), "修改失败");
}

// Fixes the clock at kNow and scripts both drives' refreshes with a 50 ms delay. The account
// handlers keep each saved token in kept and return it with the user record, so a saved renewal
// shows up on the next record fetch.
class DriveTokenTest : public UserStoreTest {
protected:
  static constexpr qint64 kNow = 1'700'000'000;
  void SetUp() override {
    UserStoreTest::SetUp();
    UserStore::hooks().nowSec = [] { return kNow; };
    fake_.on("/api/user/aliDrive/refreshAccessToken",
             FakeReply::envelope(2000, {{"type", "Bearer"}, {"accessToken", "new-acc"}, {"reflushToken", "new-ref"}, {"expires", 7200}})
                 .after(50));
    fake_.on("/api/user/baiduPan/refreshAccessToken",
             FakeReply::envelope(2000, {{"scope", "basic"}, {"accessToken", "bd-new"}, {"reflushToken", "bd-ref"}, {"expires", 3600}})
                 .after(50));
    // The account keeps what was saved and hands it back with the user record.
    auto kept = std::make_shared<Json>(Json{{"uid", 7}});
    fake_.onHandler("/api/user/set/token_alidrive", [kept](const FakeRequest& r) {
      (*kept)["token_alidrive"] = r.form().queryItemValue("token_alidrive", QUrl::FullyDecoded).toStdString();
      return FakeReply::envelope(2000);
    });
    fake_.onHandler("/api/user/set/token_baiduPan", [kept](const FakeRequest& r) {
      (*kept)["token_baidupan"] = r.form().queryItemValue("token_baidupan", QUrl::FullyDecoded).toStdString();
      return FakeReply::envelope(2000);
    });
    fake_.onHandler("/api/user/get/info", [kept](const FakeRequest&) { return FakeReply::envelope(2000, *kept); });
    kept_ = kept;
  }
  std::shared_ptr<Json> kept_;
  // Puts tokens both in the account's kept record and in the store's memory. A nullopt leaves the
  // kept entry as it was but clears the in-memory token.
  void give(UserStore& store, std::optional<AliDriveToken_c> ali, std::optional<BaiduPanToken_c> baidu) {
    if (ali) (*kept_)["token_alidrive"] = jsonvek::dump(ali->toJson()).toStdString();
    if (baidu) (*kept_)["token_baidupan"] = jsonvek::dump(baidu->toJson()).toStdString();
    store.user.update([&](std::optional<UserDataEntity_c>& u) {
      u->alidriveToken = ali;
      u->baiduPanToken = baidu;
    });
  }
};

TEST_F(DriveTokenTest, TokensAreRenewedAMarginBeforeTheyExpire) {
  struct Case {
    const char* name;
    qint64 expiresIn;  // seconds from now
    bool renewed;
  } ali[] = {
      {"fresh", 3600, false},
      {"61 s left", 61, false},
      {"within the 60 s margin", 30, true},
      {"expired 30 s ago", -30, true},
      {"expired 90 s ago", -90, true},
  };
  // Each case uses a new store and cleared requests, so no renewal carries over.
  for (const auto& c : ali) {
    SCOPED_TRACE(c.name);
    fake_.clearRequests();
    auto store = makeStore();
    give(*store, AliDriveToken_c{"Bearer", "old-acc", "old-ref", kNow + c.expiresIn}, std::nullopt);
    const auto auth = tnrtest::runTask(store->getAliDriveAuthorization());
    // Worked case: the expiry is kNow+30 and the margin is 60, so 30 s left is not fresh and the
    // refresh's token is used. With kNow+61 the old token stays.
    EXPECT_EQ(auth, c.renewed ? "Bearer new-acc" : "Bearer old-acc");
    EXPECT_EQ(fake_.count("/api/user/aliDrive/refreshAccessToken"), c.renewed ? 1 : 0);
    if (c.renewed) {
      // The refresh sends the old refresh token.
      EXPECT_EQ(fake_.last("/api/user/aliDrive/refreshAccessToken").form().queryItemValue("refreshToken"), "old-ref");
      const Json saved = jsonvek::parse(
          fake_.last("/api/user/set/token_alidrive").form().queryItemValue("token_alidrive", QUrl::FullyDecoded));
      // The saved expiry is kNow plus the 7200 s from the refresh reply, so relative seconds
      // become an absolute time.
      EXPECT_EQ(saved.value("expires", qint64(0)), kNow + 7200);
      EXPECT_EQ(store->userNow().alidriveToken->accessToken, "new-acc");
    }
  }
  struct BaiduCase {
    const char* name;
    qint64 expiresIn;
    bool renewed;
  } baidu[] = {{"11 s left", 11, false}, {"within the 10 s margin", 5, true}};
  for (const auto& c : baidu) {
    SCOPED_TRACE(c.name);
    fake_.clearRequests();
    auto store = makeStore();
    give(*store, std::nullopt, BaiduPanToken_c{"basic", "bd-old", "bd-oref", kNow + c.expiresIn});
    // The baiduPan authorization is the bare access token with no type prefix, and it renews only
    // within the 10 s margin.
    EXPECT_EQ(tnrtest::runTask(store->getBaiduPanAuthorization()), c.renewed ? "bd-new" : "bd-old");
    EXPECT_EQ(fake_.count("/api/user/baiduPan/refreshAccessToken"), c.renewed ? 1 : 0);
  }
  auto none = makeStore();
  // A store with no user has no token to give, whatever flags are passed.
  EXPECT_EQ(tnrtest::runTask(none->getAliDriveAuthorization(true)), std::nullopt);
  EXPECT_EQ(tnrtest::runTask(none->getBaiduPanAuthorization(true, true)), std::nullopt);
}

TEST_F(DriveTokenTest, OneRenewalPerDriveIsInFlight) {
  auto store = makeStore();
  // Both tokens expired 5 s ago, so every call needs a renewal.
  give(*store, AliDriveToken_c{"Bearer", "old-acc", "old-ref", kNow - 5}, BaiduPanToken_c{"basic", "bd-old", "bd-oref", kNow - 5});
  QList<std::optional<QString>> ali, baidu;
  std::vector<QCoro::Task<void>> running;
  // Three callers per drive start before any finishes, and the 50 ms reply delay lets the later
  // ones join the first renewal.
  for (int i = 0; i < 3; ++i) {
    running.push_back([](UserStore* s, QList<std::optional<QString>>* out) -> QCoro::Task<void> {
      auto t = s->getAliDriveAuthorization(true);
      std::optional<QString> got = co_await t;
      out->append(got);
    }(store.get(), &ali));
    running.push_back([](UserStore* s, QList<std::optional<QString>>* out) -> QCoro::Task<void> {
      auto t = s->getBaiduPanAuthorization(false);
      std::optional<QString> got = co_await t;
      out->append(got);
    }(store.get(), &baidu));
  }
  ASSERT_TRUE(tnrtest::spinUntil([&] { return ali.size() == 3 && baidu.size() == 3; }));
  // Each drive asked for its refresh once, every caller got the new token, and no toast showed.
  EXPECT_EQ(fake_.count("/api/user/aliDrive/refreshAccessToken"), 1);
  EXPECT_EQ(fake_.count("/api/user/baiduPan/refreshAccessToken"), 1);
  for (const auto& a : ali) EXPECT_EQ(a, "Bearer new-acc");
  for (const auto& b : baidu) EXPECT_EQ(b, "bd-new");
  for (const auto& t : ui_.toasts) ADD_FAILURE() << t.toStdString();

  // A refused refresh answers none to every waiter and leaves the next call free to try again.
  fake_.on("/api/user/aliDrive/refreshAccessToken", FakeReply::envelope(5100, nullptr));
  // Code 5100 from the refresh answers none and shows a toast. The next call tries again instead
  // of reusing the failure, which makes three refresh requests in all.
  EXPECT_EQ(tnrtest::runTask(store->getAliDriveAuthorization(true)), std::nullopt);
  EXPECT_EQ(ui_.toasts.value(0), "阿里云盘服务异常，请尝试重新绑定阿里账号");
  EXPECT_EQ(tnrtest::runTask(store->getAliDriveAuthorization(true)), std::nullopt);
  EXPECT_EQ(fake_.count("/api/user/aliDrive/refreshAccessToken"), 3);
}

// A renewal that throws, or a store that goes away mid-renewal, ends every
// caller waiting on it with no token and leaves the drive free for the next.
TEST_F(DriveTokenTest, RenewalThatThrowsOrOutlivesItsStoreEndsEveryWaiter) {
  using Auth = std::optional<QString>;
  using Gate = std::shared_ptr<EventvekCompleter_c<bool>>;
  struct Drive {
    const char* name;
    // Makes the drive's refresh wait for the gate, then throw.
    std::function<void(Gate)> holdThenThrow;
    std::function<void()> restore;
    std::function<QCoro::Task<Auth>(UserStore*)> get;
    const char* path;
    const char* renewed;
  } drives[] = {
      {"AliDrive",
       [](Gate gate) {
         // The gate holds the refresh pending so that the callers can be checked while it runs.
         UserStore::hooks().aliDriveRefresh = [gate](QString) -> QCoro::Task<std::optional<AliDriveToken_c>> {
           auto open = gate->future();
           co_await open;
           throw std::runtime_error("drive client broke");
         };
       },
       [] { UserStore::hooks().aliDriveRefresh = nullptr; },
       [](UserStore* s) { return s->getAliDriveAuthorization(true); }, "/api/user/aliDrive/refreshAccessToken",
       "Bearer new-acc"},
      {"Baidu Pan",
       [](Gate gate) {
         UserStore::hooks().baiduPanRefresh = [gate](bool, QString) -> QCoro::Task<std::optional<BaiduPanToken_c>> {
           auto open = gate->future();
           co_await open;
           throw std::runtime_error("drive client broke");
         };
       },
       [] { UserStore::hooks().baiduPanRefresh = nullptr; },
       [](UserStore* s) { return s->getBaiduPanAuthorization(false, true); }, "/api/user/baiduPan/refreshAccessToken",
       "bd-new"},
  };
  struct Caller {
    bool done = false, threw = false;
    // Starts as a non-null value, so a later nullopt proves the call really answered.
    Auth auth = QString("unset");
  };
  // Records what the call answered or that it threw, and marks it done either way.
  auto call = [](std::function<QCoro::Task<Auth>(UserStore*)> get, UserStore* s, Caller* c) -> QCoro::Task<void> {
    try {
      auto t = get(s);
      c->auth = co_await t;
    } catch (const std::exception&) {
      c->threw = true;
    }
    c->done = true;
  };
  for (const auto& d : drives) {
    SCOPED_TRACE(d.name);
    for (bool dropStore : {false, true}) {
      SCOPED_TRACE(dropStore ? "store destroyed while renewing" : "refresh throws");
      fake_.clearRequests();
      auto store = makeStore();
      give(*store, AliDriveToken_c{"Bearer", "old-acc", "old-ref", kNow - 5},
           BaiduPanToken_c{"basic", "bd-old", "bd-oref", kNow - 5});
      auto gate = std::make_shared<EventvekCompleter_c<bool>>();
      d.holdThenThrow(gate);
      Caller callers[3];
      std::vector<QCoro::Task<void>> running;
      // The first caller starts the renewal and the other two wait on it.
      for (auto& c : callers) running.push_back(call(d.get, store.get(), &c));
      tnrtest::spinFor(10);
      for (const auto& c : callers) EXPECT_FALSE(c.done);  // one renews, two wait on it

      if (dropStore) {
        store.reset();
        // Destroying the store mid-renewal ends both waiters at once, while the first caller stays
        // in its refresh until the gate opens.
        EXPECT_TRUE(tnrtest::spinUntil([&] { return callers[1].done && callers[2].done; }));
        EXPECT_FALSE(callers[0].done);
      }
      // Opening the gate makes the refresh throw. The caller that started it sees the exception,
      // and the waiters answer nullopt without throwing.
      gate->complete(true);
      ASSERT_TRUE(tnrtest::spinUntil([&] { return callers[0].done && callers[1].done && callers[2].done; }));
      EXPECT_TRUE(callers[0].threw);
      for (const auto& c : {callers[1], callers[2]}) {
        EXPECT_FALSE(c.threw);
        EXPECT_EQ(c.auth, std::nullopt);
      }
      // Restoring the hook lets the refresh go to the account server again.
      d.restore();
      if (!store) continue;
      // The drive is free again: the next call renews through the account server.
      EXPECT_EQ(tnrtest::runTask(d.get(store.get())), d.renewed);
      EXPECT_EQ(fake_.count(d.path), 1);
    }
  }
}

TEST(UserStoreRules, LevelExperienceAndPatterns) {
  struct Case {
    int level, exp;
  } levels[] = {{-1, 77}, {0, 77}, {2, 1777}, {6, 77777}, {12, 77777}};
  // The same rules are also reachable as UserStore members and give the same results.
  for (const auto& c : levels) EXPECT_EQ(UserStore::getLeveNeedExp(c.level), c.exp) << c.level;
  EXPECT_TRUE(UserAccountRules::matches(UserStore::reg_passwd, "abc_1234."));
  EXPECT_FALSE(UserAccountRules::matches(UserStore::reg_name, "12345"));
}

}  // namespace
