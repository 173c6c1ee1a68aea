// The shared fake server fixture, driven by a plain QNetworkAccessManager.
#include "fixtures/fake_server.h"

#include "support/run_task.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace {

// What fakeSend saw; status stays 0 when no HTTP status arrived, as with a dropped connection.
struct FakeGot {
  int status = 0;
  QByteArray body;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Sends any method with a fixed X-Test header and a form content type, spins the loop until the
// reply finishes, and copies status, body and error before scheduling the reply's deletion.
FakeGot fakeSend(QNetworkAccessManager& nam, const QByteArray& method, const QString& url, const QByteArray& body = {}) {
  QNetworkRequest req{QUrl(url)};
  req.setRawHeader("X-Test", "1");
  req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  QNetworkReply* r = nam.sendCustomRequest(req, method, body);
  tnrtest::spinUntil([&] { return r->isFinished(); });
  FakeGot g{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll(), r->error()};
  r->deleteLater();
  return g;
}

TEST(FakeServer, ScriptsRecordAndFaults) {
  tnrtest::FakeServer fake;
  QNetworkAccessManager nam;
  // The bare path answers GET here, while a route with a method prefix takes that method on the
  // same path.
  fake.on("/env", tnrtest::FakeReply::envelope(2000, {{"a", 1}}, "hi"));
  fake.on("POST /env", tnrtest::FakeReply::raw("posted", 201, "text/plain"));
  // Replies are served in order, and the last one repeats once the list runs out.
  fake.onSequence("/seq", {tnrtest::FakeReply::envelope(4000), tnrtest::FakeReply::envelope(2000)});
  // After 20 ms the connection is closed without a reply.
  fake.on("/cut", tnrtest::FakeReply::dropped().after(20));
  fake.onHandler("/echo", [](const tnrtest::FakeRequest& r) {
    // form() decodes the body, so "a+b" becomes "a b"; the header comes from fakeSend's X-Test.
    return tnrtest::FakeReply::raw(r.form().queryItemValue("k").toUtf8() + "|" + r.header("x-test"));
  });

  EXPECT_EQ(fakeSend(nam, "GET", fake.url("/env?q=1")).body, R"({"code":2000,"data":{"a":1},"tip":"hi"})");
  EXPECT_EQ(fakeSend(nam, "POST", fake.url("/env")).status, 201);
  // An empty request's json() is a default Json.
  EXPECT_EQ(tnrtest::FakeRequest{}.json(), Json());
  EXPECT_EQ(fakeSend(nam, "GET", fake.url("/seq")).body, R"({"code":4000,"data":{},"tip":""})");
  EXPECT_EQ(fakeSend(nam, "GET", fake.url("/seq")).body, R"({"code":2000,"data":{},"tip":""})");
  EXPECT_EQ(fakeSend(nam, "GET", fake.url("/seq")).body, R"({"code":2000,"data":{},"tip":""})");  // the last repeats
  EXPECT_EQ(fakeSend(nam, "PUT", fake.url("/echo"), "k=a+b").body, "a b|1");
  EXPECT_EQ(fakeSend(nam, "GET", fake.url("/nothing")).status, 404);
  const FakeGot cut = fakeSend(nam, "GET", fake.url("/cut"));
  EXPECT_EQ(cut.status, 0);
  EXPECT_NE(cut.error, QNetworkReply::NoError);

  // Every request to the path counts, including the repeated last reply.
  EXPECT_EQ(fake.count("/seq"), 3);
  const auto first = fake.requests().first();
  EXPECT_EQ(first.method, "GET");
  EXPECT_EQ(first.path, "/env");
  EXPECT_EQ(first.query.queryItemValue("q"), "1");
  // Requests come over localhost, so the recorded peer is the loopback address.
  EXPECT_EQ(first.peer, QHostAddress(QHostAddress::LocalHost));
  EXPECT_EQ(fake.last("/echo").body, "k=a+b");
  EXPECT_EQ(fake.last("/echo").method, "PUT");
}

}  // namespace
