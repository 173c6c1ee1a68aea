/*
 * Tests the network client against a local fake HTTP server. Each test routes a path to a canned
 * reply, runs a request coroutine to completion with runTask, and then checks four things: the
 * parsed envelope, the toasts caught by the recording UI port, the severe log entries and the
 * requests the server received. The fixture builds a fresh client per test, with its host and
 * account prefix taken from the fake server and short channel limits. Session renewal is driven
 * through hooks that each test installs with setSessionHooks. The URL helper test at the end needs
 * no fixture.
 */
#include "manager/tnr_net_client.h"

#include "fixtures/fake_server.h"
#include "support/log_capture.h"
#include "support/recording_ui_port.h"
#include "support/run_task.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using tnrtest::FakeReply;

namespace {

class MyNetClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The same small option set is passed for both option arguments, so the timeout tests below
    // can wait on silent peers without taking long.
    MyNetChannelOptions_c fast{300, 400, 400, 3};
    client_ = std::make_unique<TnrNetClient_c>(fake_.baseUrl().mid(7), "http://web.example", fake_.baseUrl() + "/",
                                               "http://web.example/", R"({"name":"SonavelMusic"})", fast, fast);
    // Requests start with token "t1"; the renewal tests check that the repeat carries the token
    // the hook wrote.
    client_->jwtUser = "t1";
  }
  // fromResp on a null pointer gives code -1, so envOf also works on responses that failed in
  // transport.
  MyResponse_c envOf(const MyNetResp& r) { return MyResponse_c::fromResp(r.get()); }

  tnrtest::FakeServer fake_;
  // Collects every toast the client raises; tests clear it before each step whose toasts they
  // compare.
  tnrtest::RecordingUiPort ui_;
  // Captures log entries; severe(text) filters them by message, and tests clear entries so each
  // count belongs to one request.
  tnrtest::LogCapture logs_;
  // Held by pointer so a test can destroy the client mid-renewal and then rebuild it by calling
  // SetUp again.
  std::unique_ptr<TnrNetClient_c> client_;
};

TEST_F(MyNetClientTest, EnvelopeCodesToastsAndLogs) {
  struct Case {
    const char* name;
    FakeReply reply;
    // When set, the caller's own tip table, which getErrTip consults before the reply's tip and
    // the global table.
    std::optional<MyErrTipStr_c> table;
    int code;
    QStringList toasts;
    int serviceLogs;  // "服务请求失败"
    int netLogs;      // "网络请求错误"
  } cases[] = {
      {"2000", FakeReply::envelope(2000, {{"a", 1}}), {}, 2000, {}, 0, 0},
      {"2777 is a success", FakeReply::envelope(2777, nullptr, "x"), {}, 2777, {}, 0, 0},
      {"2304 is quiet", FakeReply::envelope(2304), {}, 2304, {}, 0, 0},
      {"tip before global text when own table lacks it", FakeReply::envelope(4016, nullptr, "slow"), MyErrTipStr_c(), 4016, {"slow"}, 1, 0},
      {"empty tip falls to global", FakeReply::envelope(4016), MyErrTipStr_c(), 4016, {"访问太频繁"}, 1, 0},
      {"no own table: global wins over tip", FakeReply::envelope(4016, nullptr, "slow"), {}, 4016, {"访问太频繁"}, 1, 0},
      {"own entry wins", FakeReply::envelope(4011, nullptr, "t"), MyErrTipStr_c().addAll({{4011, "mine"}}), 4011, {"mine"}, 1, 0},
      {"4777 empty tip shows nothing", FakeReply::envelope(4777), {}, 4777, {}, 1, 0},
      {"1777 tip unchanged", FakeReply::envelope(1777, nullptr, "hello"), {}, 1777, {"hello"}, 1, 0},
      {"unknown code", FakeReply::envelope(9999), {}, 9999, {"未知网络错误"}, 1, 0},
      {"not JSON", FakeReply::raw("<html>"), {}, -1, {"未知网络错误"}, 1, 0},
      {"a JSON list", FakeReply::raw("[1,2]"), {}, -1, {"未知网络错误"}, 1, 0},
      {"code of the wrong type", FakeReply::raw(R"({"code":"2000"})"), {}, -1, {"未知网络错误"}, 1, 0},
      {"201 is not an envelope", FakeReply::raw(R"({"code":2000,"data":{},"tip":""})", 201), {}, -1, {"未知网络错误"}, 1, 0},
      {"404 through the transport hook", FakeReply::raw("nope", 404), {}, -1, {"请求不存在"}, 0, 1},
      {"500", FakeReply::raw("x", 500), {}, -1, {"服务错误"}, 0, 1},
      {"418 unknown status", FakeReply::raw("x", 418), {}, -1, {"未知网络错误"}, 0, 1},
  };
  // Rerouting /api/t and clearing the toasts and logs on each pass keeps every case's counts
  // independent of the one before it.
  for (const auto& c : cases) {
    fake_.on("/api/t", c.reply);
    ui_.toasts.clear();
    logs_.entries.clear();
    MyNetOpt_c opt;
    opt.errTipObj = c.table;
    // The true flag is the setting under which the toasts are compared; the calls after the loop
    // pass false and check only the logs.
    const MyNetResp r = tnrtest::runTask(client_->myGet("/api/t", true, opt));
    // Every case yields a response object, even with a bad body or status 404, 500 or 418. Later
    // tests show that null comes only from transport failures such as timeouts, the redirect limit
    // or a cancelled token.
    ASSERT_TRUE(r) << c.name;
    // Codes 2000, 2777 and 2304 produce no toast and no log. Any other envelope code, and any body
    // that is not an envelope, logs the service failure once; plain HTTP errors log the network
    // failure instead. Status 201 with a well-formed body still reads as code -1.
    EXPECT_EQ(envOf(r).code, c.code) << c.name;
    EXPECT_EQ(ui_.toasts, c.toasts) << c.name;
    EXPECT_EQ(logs_.severe("服务请求失败").size(), c.serviceLogs) << c.name;
    EXPECT_EQ(logs_.severe("网络请求错误").size(), c.netLogs) << c.name;
  }
  // With the flag false, only the kind of parse failure is checked: "<html>" is not JSON, "[1]" is
  // valid JSON and logs no JSON error, and an object whose code is a string logs the envelope
  // error.
  fake_.on("/api/t", FakeReply::raw("<html>"));
  logs_.entries.clear();
  tnrtest::runTask(client_->myGet("/api/t", false));
  EXPECT_EQ(logs_.severe("Json解析错误").size(), 1);
  fake_.on("/api/t", FakeReply::raw("[1]"));
  logs_.entries.clear();
  tnrtest::runTask(client_->myGet("/api/t", false));
  EXPECT_EQ(logs_.severe("Json解析错误").size(), 0);
  fake_.on("/api/t", FakeReply::raw(R"({"code":"2000"})"));
  logs_.entries.clear();
  tnrtest::runTask(client_->myGet("/api/t", false));
  EXPECT_EQ(logs_.severe("resp 解析错误").size(), 1);
}

TEST_F(MyNetClientTest, EnvelopeReadingAndSuccessTest) {
  // An envelope with only a code gets an empty object as data and an empty tip. isSuccess()
  // accepts it, but isSuccess(true) also requires data that is not empty.
  const MyResponse_c only = MyResponse_c::fromJsonStr(R"({"code":2000})");
  EXPECT_EQ(only.data, Json::object());
  EXPECT_EQ(only.tip, "");
  EXPECT_TRUE(only.isSuccess());
  EXPECT_FALSE(only.isSuccess(true));
  struct Case {
    const char* body;
    bool notEmpty;
  } cases[] = {{R"({"code":2000,"data":0})", true},     {R"({"code":2000,"data":1.5})", true},
               {R"({"code":2000,"data":""})", false},   {R"({"code":2000,"data":"a"})", true},
               {R"({"code":2000,"data":[]})", false},   {R"({"code":2777,"data":[1]})", true},
               {R"({"code":2000,"data":null})", false}, {R"({"code":2000,"data":true})", false},
               {R"({"code":2304,"data":{"a":1}})", false}};
  // For isSuccess(true), the numbers 0 and 1.5, a non-empty string and a non-empty list count as
  // data. An empty string, an empty list, null and true do not. Code 2304 fails even with an
  // object as data.
  for (const auto& c : cases) EXPECT_EQ(MyResponse_c::fromJsonStr(c.body).isSuccess(true), c.notEmpty) << c.body;
  // A missing code reads as -1, and a JSON list is reported by isFaild_external.
  EXPECT_EQ(MyResponse_c::fromJsonStr("{}").code, -1);
  EXPECT_TRUE(MyResponse_c::fromJsonStr("[]").isFaild_external());
  EXPECT_EQ(MyResponse_c::fromJsonStr(R"({"code":1,"data":{"x":2},"tip":"t"})").toJsonStr(), R"({"code":1,"data":{"x":2},"tip":"t"})");
  // toString joins code, data and tip with "; ".
  EXPECT_EQ(MyResponse_c::fromJsonStr(R"({"code":1,"data":"d","tip":"t"})").toString(), "1; d; t");
  EXPECT_EQ(MyResponse_c::fromResp(nullptr).code, -1);

  // The parse happens once: later reads answer the kept envelope.
  fake_.on("/api/c", FakeReply::envelope(2000, {{"k", 1}}));
  const MyNetResp r = tnrtest::runTask(client_->myGet("/api/c", false));
  // The client has already filled myRespCache by the time the task returns, before any caller
  // reads the envelope.
  ASSERT_TRUE(r->myRespCache);
  r->body = "garbage";
  EXPECT_EQ(MyResponse_c::fromResp(r.get()).data, Json({{"k", 1}}));
}

TEST_F(MyNetClientTest, ErrorTextLookup) {
  MyErrTipStr_c own;
  own.addAll({{4011, "mine"}, {4012, ""}});
  struct Case {
    int code;
    const char* tip;
    bool withOwn;
    const char* text;
  } cases[] = {
      {4011, "x", true, "mine"}, {4012, "x", true, ""},  // an empty entry silences the code
      {2777, "", true, ""},      {5777, "", false, ""},    {4016, "t", true, "t"},   {4016, "", true, "访问太频繁"},
      {4016, "t", false, "访问太频繁"}, {7004, "", false, "未知网络错误"}, {7001, "", false, "网络连接超时"},
      {123, "", false, "未知网络错误"}, {123, "tip", false, "tip"},
  };
  // The order is own entry, then reply tip, then global text. 4011 finds "mine", and 4012's empty
  // entry gives "". 4016 with a table but no entry gives the tip "t", or the global text when the
  // tip is empty. Without a table, the global text beats the tip. Code 123 has no global entry, so
  // its tip is used, or the unknown text when the tip is empty.
  for (const auto& c : cases)
    EXPECT_EQ(MyNetClient_c::getErrTip(c.code, c.tip, c.withOwn ? std::optional(own) : std::nullopt), c.text) << c.code;
  // An empty table answers nothing even for an empty tip, so lookup falls through to the later
  // sources.
  EXPECT_EQ(MyErrTipStr_c().tryGet(1, ""), std::nullopt);
  EXPECT_EQ(MyErrTipStr_c::global().get(5100), "Velodia之外的外部服务错误");
}

TEST_F(MyNetClientTest, RenewalRepeatsOnceWithTheNewToken) {
  int renewals = 0;
  // The hook counts its calls, swaps the token to "t2" and reports Renewed; the client should then
  // repeat the request once.
  client_->setSessionHooks({[&]() -> QCoro::Task<TnrRenewResult_e> {
                              ++renewals;
                              client_->jwtUser = "t2";
                              co_return TnrRenewResult_e::Renewed;
                            },
                            {}});
  // The first reply is 4000 and the second is 2000 with data "ok", so only the repeat succeeds.
  fake_.onSequence("/api/r", {FakeReply::envelope(4000), FakeReply::envelope(2000, "ok")});
  const MyNetResp r = tnrtest::runTask(client_->myPost("/api/r", {.data = Json{{"a", "b c"}}}));
  EXPECT_EQ(envOf(r).data, "ok");
  EXPECT_EQ(renewals, 1);
  ASSERT_EQ(fake_.count("/api/r"), 2);
  EXPECT_EQ(fake_.requests("/api/r")[0].header("JwtUser"), "t1");
  EXPECT_EQ(fake_.requests("/api/r")[1].header("JwtUser"), "t2");
  // The repeat sends the form body again: "b c" arrives decoded, just as in the first request.
  EXPECT_EQ(fake_.requests("/api/r")[1].form().queryItemValue("a"), "b c");
  EXPECT_TRUE(ui_.toasts.isEmpty());

  // A second 4000 on the repeat is toasted and logged, and nothing more is sent.
  fake_.clearRequests();
  logs_.entries.clear();
  fake_.on("/api/r", FakeReply::envelope(4000));
  // The server now always answers 4000. The first reply triggers a renewal and a repeat, and the
  // repeat's 4000 is final, so there are 2 requests and the renewal count reaches 2.
  const MyNetResp again = tnrtest::runTask(client_->myGet("/api/r", true));
  EXPECT_EQ(envOf(again).code, 4000);
  EXPECT_EQ(fake_.count("/api/r"), 2);
  EXPECT_EQ(renewals, 2);
  EXPECT_EQ(ui_.toasts, QStringList{"请登录账号"});
  EXPECT_EQ(logs_.severe("服务请求失败").size(), 1);

  // Without flushJwt nothing is renewed.
  fake_.clearRequests();
  ui_.toasts.clear();
  // doFlushJwt false skips the renewal, but the 4000 is still toasted.
  tnrtest::runTask(client_->myPost("/api/r", {.doFlushJwt = false}));
  EXPECT_EQ(fake_.count("/api/r"), 1);
  EXPECT_EQ(renewals, 2);
  EXPECT_EQ(ui_.toasts, QStringList{"请登录账号"});
}

TEST_F(MyNetClientTest, RefusedRenewalSignsOutAndFailedOneKeepsTheSession) {
  bool refusedCalled = false;
  TnrRenewResult_e answer = TnrRenewResult_e::Refused;
  // The first hook returns the chosen result; the second is the sign-out callback that a Refused
  // result should call.
  client_->setSessionHooks({[&]() -> QCoro::Task<TnrRenewResult_e> { co_return answer; }, [&] { refusedCalled = true; }});
  fake_.on("/api/r", FakeReply::envelope(4000));
  const MyNetResp r = tnrtest::runTask(client_->myGet("/api/r", true));
  EXPECT_EQ(envOf(r).code, 4000);
  EXPECT_TRUE(refusedCalled);
  // A refused renewal clears the token and sends no repeat.
  EXPECT_EQ(client_->jwtUser, "");
  EXPECT_EQ(fake_.count("/api/r"), 1);
  EXPECT_EQ(ui_.toasts, QStringList{"请登录账号"});

  refusedCalled = false;
  // A Failed renewal neither calls sign-out nor clears the token.
  answer = TnrRenewResult_e::Failed;
  client_->jwtUser = "t1";
  tnrtest::runTask(client_->myGet("/api/r", true));
  EXPECT_FALSE(refusedCalled);
  EXPECT_EQ(client_->jwtUser, "t1");
}

TEST_F(MyNetClientTest, ConcurrentSessionFailuresShareOneRenewal) {
  int renewals = 0;
  // The 50 ms sleep keeps this renewal in flight while the other two requests get their 4000
  // replies, so all three wait on it.
  client_->setSessionHooks({[&]() -> QCoro::Task<TnrRenewResult_e> {
                              ++renewals;
                              co_await QCoro::sleepFor(std::chrono::milliseconds(50));
                              client_->jwtUser = "t2";
                              co_return TnrRenewResult_e::Renewed;
                            },
                            {}});
  // The reply depends on the token: "t2" gets the request's own i back as data, and anything else
  // gets 4000.
  fake_.onHandler("/api/p", [](const tnrtest::FakeRequest& r) {
    return r.header("JwtUser") == "t2" ? FakeReply::envelope(2000, r.query.queryItemValue("i").toStdString())
                                       : FakeReply::envelope(4000);
  });
  int done = 0;
  QStringList got;
  auto one = [&](int i) -> QCoro::Task<void> {
    MyNetOpt_c o;
    o.queryParameters = {{"i", i}};
    auto t = client_->myGet("/api/p", true, o);
    const MyNetResp r = co_await t;
    got << QString::fromStdString(MyResponse_c::fromResp(r.get()).data.get<std::string>());
    ++done;
  };
  // The tasks are kept in locals so each stays alive until spinUntil sees all three done.
  auto a = one(1);
  auto b = one(2);
  auto c = one(3);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return done == 3; }));
  // Completion order is not fixed, so the data is sorted before it is compared.
  got.sort();
  EXPECT_EQ(got, (QStringList{"1", "2", "3"}));
  EXPECT_EQ(renewals, 1);
  EXPECT_TRUE(ui_.toasts.isEmpty());
}

// A renewal that throws (of any type), or a client that goes away mid-renewal,
// ends every reply waiting on it, and the next 4000 renews again.
TEST_F(MyNetClientTest, RenewalThatThrowsOrOutlivesItsClientEndsEveryWaiter) {
  // The first two ways end the renewal by throwing; the third destroys the client while the
  // renewal waits.
  enum class Way { ThrowsStd, ThrowsOther, ClientDestroyed };
  const struct Case {
    const char* name;
    Way way;
  } cases[] = {{"renewal throws std::exception", Way::ThrowsStd},
               {"renewal throws a non-std type", Way::ThrowsOther},
               {"client destroyed while renewing", Way::ClientDestroyed}};
  fake_.on("/api/p", FakeReply::envelope(4000));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.clearRequests();
    logs_.entries.clear();
    ui_.toasts.clear();
    int renewals = 0;
    // The first renewal holds until the gate opens, then fails its own way.
    const auto gate = std::make_shared<EventvekCompleter_c<bool>>();
    // Only the first call waits on the gate. Any later call returns Failed at once, which lets the
    // final request in each case finish without blocking.
    auto hooks = TnrNetClient_c::SessionHooks{[&, gate]() -> QCoro::Task<TnrRenewResult_e> {
                                                if (++renewals > 1) co_return TnrRenewResult_e::Failed;
                                                auto open = gate->future();
                                                co_await open;
                                                if (c.way == Way::ThrowsStd) throw std::runtime_error("session store broke");
                                                if (c.way == Way::ThrowsOther) throw 42;
                                                co_return TnrRenewResult_e::Failed;
                                              },
                                              {}};
    client_->setSessionHooks(hooks);
    // These are written by the coroutines below; zeros mean "not finished yet".
    int done[3] = {0, 0, 0};
    int codes[3] = {0, 0, 0};
    // Takes everything as parameters rather than captures, so each coroutine frame keeps its own
    // copies. The client pointer is used only to start the request.
    auto one = [](TnrNetClient_c* client, int* code, int* finished) -> QCoro::Task<void> {
      auto t = client->myGet("/api/p", true);
      const MyNetResp r = co_await t;
      *code = MyResponse_c::fromResp(r.get()).code;
      *finished = 1;
    };
    std::vector<QCoro::Task<void>> running;
    // The first request's 4000 starts the renewal; spinUntil waits until the hook is running
    // before the other two are sent.
    running.push_back(one(client_.get(), &codes[0], &done[0]));
    ASSERT_TRUE(tnrtest::spinUntil([&] { return renewals == 1; }));
    for (int i : {1, 2}) running.push_back(one(client_.get(), &codes[i], &done[i]));
    ASSERT_TRUE(tnrtest::spinUntil([&] { return fake_.count("/api/p") == 3; }));
    tnrtest::spinFor(20);  // the two later replies reach the client and wait on the renewal
    EXPECT_EQ(done[0] + done[1] + done[2], 0);

    if (c.way == Way::ClientDestroyed) {
      // Destroying the client releases the two requests that only waited on the renewal. The first
      // is still inside the hook on the gate, so it stays unfinished until the gate opens.
      client_.reset();
      EXPECT_TRUE(tnrtest::spinUntil([&] { return done[1] && done[2]; }));
      EXPECT_FALSE(done[0]);
    }
    // Opening the gate lets the hook throw or return Failed.
    gate->complete(false);
    ASSERT_TRUE(tnrtest::spinUntil([&] { return done[0] && done[1] && done[2]; }));
    EXPECT_EQ(renewals, 1);
    // Each of the three ends with the server's 4000: one renewal was shared and no request was
    // repeated.
    for (int code : codes) EXPECT_EQ(code, 4000);
    EXPECT_EQ(fake_.count("/api/p"), 3);  // nothing was repeated
    if (c.way == Way::ClientDestroyed) {
      // Rebuilds the fixture's client. The same hooks are installed again, so the renewal counter
      // keeps running across the rebuild.
      SetUp();
      client_->setSessionHooks(hooks);
    } else {
      // A thrown renewal logs once, and each of the three waiters raises its own login toast.
      EXPECT_EQ(logs_.severe("flushSignIn 错误").size(), 1);
      EXPECT_EQ(ui_.toasts, (QStringList{"请登录账号", "请登录账号", "请登录账号"}));
    }
    // Nothing is left in flight: the next 4000 starts a renewal of its own.
    const MyNetResp next = tnrtest::runTask(client_->myGet("/api/p", false));
    EXPECT_EQ(envOf(next).code, 4000);
    // This second hook call returns Failed at once, so the request ends with the server's 4000 and
    // the count shows that a new renewal began.
    EXPECT_EQ(renewals, 2);
  }
}

TEST_F(MyNetClientTest, SessionHeadersOnlyGoToTheAccountServer) {
  tnrtest::FakeServer other;
  other.on("/x", FakeReply::envelope(2000));
  fake_.on("/api/h", FakeReply::envelope(2000));
  fake_.on("/api/away", FakeReply::redirect(other.url("/x")));
  fake_.on("/api/home", FakeReply::redirect(fake_.url("/api/h")));

  // The caller's lowercase "referer" replaces the client's own Referer, while the session headers,
  // agent, Origin and Host are added for the account server.
  tnrtest::runTask(client_->myGet("/api/h", true, {.header = {{"X-Mine", "1"}, {"referer", "mine"}}}));
  const auto own = fake_.last("/api/h");
  EXPECT_EQ(own.header("JwtUser"), "t1");
  EXPECT_EQ(own.header("ClientInfo"), R"({"name":"SonavelMusic"})");
  EXPECT_EQ(own.header("User-Agent"), "SonavelMusic App");
  EXPECT_EQ(own.header("Origin"), "http://web.example");
  EXPECT_EQ(own.header("Referer"), "mine");  // the caller's value wins
  EXPECT_EQ(own.header("Host"), fake_.baseUrl().mid(7).toUtf8());
  EXPECT_EQ(own.header("X-Mine"), "1");

  // A full address on another host, with a caller's cookie.
  tnrtest::runTask(client_->myGet(other.url("/x"), true, {.header = {{"Cookie", "a=b"}}}));
  auto foreign = other.last("/x");
  EXPECT_FALSE(foreign.hasHeader("JwtUser"));
  EXPECT_FALSE(foreign.hasHeader("ClientInfo"));
  EXPECT_FALSE(foreign.hasHeader("Cookie"));
  EXPECT_EQ(foreign.header("Host"), other.baseUrl().mid(7).toUtf8());

  // Redirects: to another origin the session headers are dropped; to ours they stay.
  other.clearRequests();
  // After a redirect to another origin, the caller's Authorization header is dropped along with
  // the session headers.
  const MyNetResp away = tnrtest::runTask(client_->myGet("/api/away", true, {.header = {{"Authorization", "Basic x"}}}));
  EXPECT_EQ(envOf(away).code, 2000);
  foreign = other.last("/x");
  EXPECT_FALSE(foreign.hasHeader("JwtUser"));
  EXPECT_FALSE(foreign.hasHeader("ClientInfo"));
  EXPECT_FALSE(foreign.hasHeader("Authorization"));
  EXPECT_EQ(foreign.header("Host"), other.baseUrl().mid(7).toUtf8());
  fake_.clearRequests();
  // A redirect back to the same origin keeps the session token.
  tnrtest::runTask(client_->myGet("/api/home", true));
  EXPECT_EQ(fake_.last("/api/h").header("JwtUser"), "t1");

  // The general channel adds its agent only when none is given.
  other.clearRequests();
  tnrtest::runTask(client_->get(other.url("/x"), {}));
  EXPECT_EQ(other.last("/x").header("User-Agent"), MyNetClient_c::kMobileUserAgent);
  // The caller's agent is matched without regard to case, so "user-agent" suppresses the default.
  tnrtest::runTask(client_->get(other.url("/x"), {{"user-agent", "Mine"}}));
  EXPECT_EQ(other.last("/x").header("User-Agent"), "Mine");
  EXPECT_FALSE(other.last("/x").hasHeader("JwtUser"));
}

TEST_F(MyNetClientTest, RedirectLimitAndPostBecomesGetOn303) {
  // This sets up the chain /r0 → /r1 → … → /r5. The lines that follow turn /r3 or /r5 into final
  // answers.
  for (int i = 0; i < 5; ++i) fake_.on(QString("/r%1").arg(i), FakeReply::redirect(fake_.url(QString("/r%1").arg(i + 1))));
  fake_.on("/r3", FakeReply::envelope(2000, "three"));
  fake_.on("/r5", FakeReply::envelope(2000, "five"));
  EXPECT_EQ(envOf(tnrtest::runTask(client_->myGet("/r0", false))).data, "three");  // three redirects: followed
  fake_.on("/r3", FakeReply::redirect(fake_.url("/r4")));
  logs_.entries.clear();
  // Once /r3 also redirects, /r0 needs four hops to reach /r5, which is over the limit. The
  // request then fails in transport: null, one network log and the unknown-error toast.
  EXPECT_EQ(tnrtest::runTask(client_->myGet("/r0", true)), nullptr);  // a fourth is refused
  EXPECT_EQ(logs_.severe("网络请求错误").size(), 1);
  EXPECT_EQ(ui_.toasts.last(), "未知网络错误");

  // The "POST " prefix limits this route to POST requests.
  fake_.on("POST /p", FakeReply::redirect(fake_.url("/q"), 303));
  fake_.on("/q", FakeReply::envelope(2000));
  tnrtest::runTask(client_->myPost("/p", {.data = Json{{"a", 1}}}));
  // A 303 turns the POST into a GET with no body, while the 307 below keeps the method and the
  // form body "a=1".
  EXPECT_EQ(fake_.last("/q").method, "GET");
  EXPECT_TRUE(fake_.last("/q").body.isEmpty());
  fake_.on("POST /p", FakeReply::redirect(fake_.url("/q"), 307));
  tnrtest::runTask(client_->myPost("/p", {.data = Json{{"a", 1}}}));
  EXPECT_EQ(fake_.last("/q").method, "POST");
  EXPECT_EQ(fake_.last("/q").body, "a=1");

  fake_.on("/final", FakeReply::raw("", 200));
  fake_.on("/go", FakeReply::redirect(fake_.url("/final")));
  // Redirects are followed with HEAD requests, and the final address is returned.
  EXPECT_EQ(tnrtest::runTask(client_->handleHttpRedirect(fake_.url("/go"), {})), fake_.url("/final"));
  EXPECT_EQ(fake_.last("/final").method, "HEAD");
  // The unchanged /r0 chain has five hops, so no address is returned.
  EXPECT_EQ(tnrtest::runTask(client_->handleHttpRedirect(fake_.url("/r0"), {})), std::nullopt);
}

// A listener whose accept queue is full: further connection attempts hang in SYN_SENT.
struct MyNetBlackhole {
  // Raw listening socket, closed in the destructor; the QTcpSocket fillers are freed by their
  // unique_ptrs.
  int fd = -1;
  quint16 port = 0;
  std::vector<std::unique_ptr<QTcpSocket>> fillers;
  MyNetBlackhole() {
    // The zeroed sockaddr leaves the port at 0, so bind gets a free loopback port from the kernel
    // and getsockname reads it back.
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    // The three filler connections take up the queue; the 20 ms spins give each connect time to
    // proceed.
    for (int i = 0; i < 3; ++i) {
      auto s = std::make_unique<QTcpSocket>();
      s->connectToHost(QHostAddress::LocalHost, port);
      tnrtest::spinFor(20);
      fillers.push_back(std::move(s));
    }
  }
  ~MyNetBlackhole() { ::close(fd); }
};

TEST_F(MyNetClientTest, TimeoutsAreTheirOwnKinds) {
  // Receive: the server stays silent longer than the receive limit.
  fake_.on("/slow", FakeReply::envelope(2000).after(3000));
  logs_.entries.clear();
  EXPECT_EQ(tnrtest::runTask(client_->myGet("/slow", true)), nullptr);
  EXPECT_EQ(ui_.toasts.last(), "网络接收超时");
  ASSERT_EQ(logs_.severe("网络请求错误").size(), 1);

  // Connect: nobody completes the handshake.
  MyNetBlackhole hole;
  // Connecting to the blackhole stalls in the handshake, and this is reported with the
  // connect-timeout text rather than the receive one.
  EXPECT_EQ(tnrtest::runTask(client_->get(QString("http://127.0.0.1:%1/x").arg(hole.port), {})), nullptr);
  EXPECT_EQ(ui_.toasts.last(), "网络连接超时");

  // Send: the peer accepts but never reads the body; the per-request send limit applies.
  QTcpServer sink;
  ASSERT_TRUE(sink.listen(QHostAddress::LocalHost));
  // Accepted sockets are children of sink, which deletes them; held only keeps them reachable.
  QList<QTcpSocket*> held;
  QObject::connect(&sink, &QTcpServer::newConnection, [&] {
    while (auto* s = sink.nextPendingConnection()) {
      // A one-byte read buffer and a 4 KiB receive buffer, with the socket never read, keep the 16
      // MiB body from draining, so the 200 ms send limit runs out.
      s->setReadBufferSize(1);
      s->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
      held << s;
    }
  });
  const QByteArray big(16 * 1024 * 1024, 'x');
  const MyNetResp put = tnrtest::runTask(
      client_->put(QString("http://127.0.0.1:%1/up").arg(sink.serverPort()), "application/octet-stream", big, {}, 200));
  EXPECT_EQ(put, nullptr);
  EXPECT_EQ(ui_.toasts.last(), "网络请求超时");

  // A caller's own table replaces the timeout text.
  MyErrTipStr_c own;
  // 7003 is the code under which the receive timeout on /slow is looked up, so a table entry for
  // it replaces the toast text.
  own.addAll({{7003, "own receive text"}});
  tnrtest::runTask(client_->myGet("/slow", true, {.errTipObj = own}));
  EXPECT_EQ(ui_.toasts.last(), "own receive text");
}

TEST_F(MyNetClientTest, CancelTokens) {
  fake_.on("/slow", FakeReply::envelope(2000).after(300));
  auto token = MyCancelToken_c::make();
  logs_.entries.clear();
  // The token is the timer's context, so the cancel cannot run after the token is gone. Firing at
  // 30 ms lands well inside the 300 ms delay.
  QTimer::singleShot(30, token.get(), [&] { token->cancel(); });
  const MyNetResp r = tnrtest::runTask(client_->put(fake_.url("/slow"), "text/plain", "data", {}, 5000, {.cancelToken = token}));
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(ui_.toasts, QStringList{"请求取消"});
  // A cancellation raises its own toast and is not logged as a network error.
  EXPECT_TRUE(logs_.severe("网络请求错误").isEmpty());

  // A token cancelled beforehand stops the request before it is sent.
  fake_.clearRequests();
  // The token is already cancelled from the first half, so the request never reaches the server,
  // and doErrTip false keeps it from toasting.
  EXPECT_EQ(tnrtest::runTask(client_->myPost("/slow", {.cancelToken = token, .doErrTip = false})), nullptr);
  EXPECT_EQ(fake_.count("/slow"), 0);
}

TEST_F(MyNetClientTest, FailureLogsHoldNoSecrets) {
  fake_.on("/api/bad", FakeReply::raw("x", 500));
  client_->jwtUser = "very-secret-token";
  logs_.entries.clear();
  // The secrets are placed in the token, a query value and a caller cookie for a failing status.
  tnrtest::runTask(client_->myGet("/api/bad?sign=abcdef", false, {.header = {{"Cookie", "sid=topsecret"}}}));
  // This puts a secret in the envelope's data and in a Set-Cookie reply header, for the
  // service-failure log.
  fake_.on("/api/env", FakeReply::envelope(4011, {{"JwtUser", "server-secret"}}).withHeader("Set-Cookie", "sid=cookiesecret"));
  tnrtest::runTask(client_->myGet("/api/env", false));
  ASSERT_EQ(logs_.entries.size(), 2);
  for (const auto& e : logs_.entries) {
    const QString text = e.item.toJsonStr();
    for (const char* secret : {"very-secret-token", "abcdef", "topsecret", "server-secret", "cookiesecret"})
      EXPECT_FALSE(text.contains(secret)) << secret << " in " << text.toStdString();
  }
  // The token is logged only by length: "very-secret-token" has 17 characters.
  EXPECT_TRUE(logs_.entries[0].item.toJsonStr().contains("JwtUser: <len 17>"));
}

TEST_F(MyNetClientTest, DownloadWritesOnlyGoodAnswers) {
  QTemporaryDir dir;
  fake_.on("/file", FakeReply::raw(QByteArray(100000, 'z'), 200, "application/octet-stream"));
  fake_.on("/missing", FakeReply::raw("no", 404));
  qint64 last = 0;
  const MyNetResp r = tnrtest::runTask(
      client_->download(fake_.url("/file"), dir.filePath("a.bin"), true, [&](qint64 got, qint64) { last = got; }));
  ASSERT_TRUE(r);
  QFile f(dir.filePath("a.bin"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray(100000, 'z'));
  EXPECT_EQ(last, 100000);
  // A 404 still returns a response with its status, but no file is written.
  const MyNetResp miss = tnrtest::runTask(client_->download(fake_.url("/missing"), dir.filePath("b.bin"), true, {}));
  ASSERT_TRUE(miss);
  EXPECT_EQ(miss->statusCode, 404);
  EXPECT_FALSE(QFile::exists(dir.filePath("b.bin")));
  fake_.on("/cut", FakeReply::dropped());
  // A dropped connection returns null and leaves no partial file.
  EXPECT_EQ(tnrtest::runTask(client_->download(fake_.url("/cut"), dir.filePath("c.bin"), false, {})), nullptr);
  EXPECT_FALSE(QFile::exists(dir.filePath("c.bin")));
}

TEST_F(MyNetClientTest, AddressesAndBodies) {
  fake_.on("/api/a", FakeReply::envelope(2000));
  fake_.on("/alt/api/a", FakeReply::envelope(2000));
  // The "&" in a value is encoded, and a list value becomes one repeated "l" item per element.
  tnrtest::runTask(client_->myGet("/api/a", false, {.queryParameters = {{"q", "a&b"}, {"n", 2}, {"l", {1, 2}}}}));
  const auto got = fake_.last("/api/a");
  EXPECT_EQ(got.query.queryItemValue("q", QUrl::FullyDecoded), "a&b");
  EXPECT_EQ(got.query.allQueryItemValues("l"), (QStringList{"1", "2"}));
  // prefix replaces the client's base address, so the path resolves under /alt.
  tnrtest::runTask(client_->myGet("/api/a", false, {.prefix = fake_.url("/alt")}));
  EXPECT_EQ(fake_.count("/alt/api/a"), 1);
  // The JSON post sends the serialized object with a JSON content type, and the caller's X-Drop
  // header is not sent.
  tnrtest::runTask(client_->myPost_json("/api/a", {.data = Json{{"x", 1}}, .header = {{"X-Drop", "1"}}}));
  EXPECT_EQ(fake_.last("/api/a").body, R"({"x":1})");
  EXPECT_EQ(fake_.last("/api/a").header("Content-Type"), "application/json");
  EXPECT_FALSE(fake_.last("/api/a").hasHeader("X-Drop"));
  // A string as data is sent unchanged, with the form content type.
  tnrtest::runTask(client_->myPost("/api/a", {.data = "raw text"}));
  EXPECT_EQ(fake_.last("/api/a").body, "raw text");
  EXPECT_EQ(fake_.last("/api/a").header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST(MyNetClientStatic, UrlHelpers) {
  struct HostCase {
    const char* in;
    std::optional<QString> host;
  } hosts[] = {{"https://a.b:8080/x/y", "a.b:8080"}, {"\\\\srv\\share\\f", "srv"}, {"http://h", "h"},
               {"no separators", std::nullopt},       {"a/b", std::nullopt},       {"//only", "only"}};
  // Backslash paths and a leading "//" still give a host. Input that does not start with a
  // separator pair gives nullopt.
  for (const auto& c : hosts) EXPECT_EQ(MyNetClient_c::getUrlHost(c.in), c.host) << c.in;
  EXPECT_EQ(MyNetClient_c::getUrlOrigin("https://a.b:1/x/y"), "https://a.b:1");
  EXPECT_EQ(MyNetClient_c::getUrlOrigin("https://a.b"), "https://a.b");
  EXPECT_EQ(MyNetClient_c::getUrlOrigin("a.b/c"), std::nullopt);
  // Repeated slashes on both sides of the join collapse to one.
  EXPECT_EQ(MyNetClient_c::urlJoinPath("http://h//", "//p/q"), "http://h/p/q");
  EXPECT_EQ(MyNetClient_c::urlJoinPath("http://h", "p"), "http://h/p");
  // Each element becomes its own lrcid pair, in input order.
  EXPECT_EQ(MyNetClient_c::listToUrlParams({3, 1, 2}), "lrcid=3&lrcid=1&lrcid=2");
  EXPECT_EQ(MyNetClient_c::urlLtrim("///a/"), "a/");
  EXPECT_EQ(MyNetClient_c::urlRtrim("/a///"), "/a");
}

}  // namespace
