/*
 * Checks that the log redactor hides secrets: URLs lose user info and fragment and each query
 * value becomes its length as <len N>, credential headers become that marker while other headers
 * pass through, and secret JSON keys are masked at every nesting depth.
 */
#include "util_vek/log_redact.h"

#include <gtest/gtest.h>

namespace {

TEST(LogRedact, UrlsLoseUserInfoAndQueryValues) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"https://user:pw@host.example:8443/a/b?token=abc&x=1", "https://host.example:8443/a/b?token=<len 3>&x=<len 1>"},
      {"http://h/p", "http://h/p"},
      {"https://h/p?sign=&e=12#frag", "https://h/p?sign=<len 0>&e=<len 2>"},
  };
  // Streaming the input after each check names the failing case; the third case shows an empty
  // query value still yields <len 0>.
  for (const auto& c : cases) EXPECT_EQ(LogRedact::url(QString(c.in)).toStdString(), c.out) << c.in;
}

TEST(LogRedact, CredentialHeadersBecomeLengths) {
  EXPECT_EQ(LogRedact::header("JwtUser", "secret-token"), "<len 12>");
  EXPECT_EQ(LogRedact::header("cookie", "a=b"), "<len 3>");
  EXPECT_EQ(LogRedact::header("Authorization", "Basic xyz"), "<len 9>");
  EXPECT_EQ(LogRedact::header("User-Agent", "SonavelMusic App"), "SonavelMusic App");
}

TEST(LogRedact, SecretJsonFieldsAtAnyDepth) {
  Json in = jsonvek::parse(QString(R"({"name":"a","passwd":"hunter2","data":{"access_token":"t","list":[{"cookie":"c1"}]}})"));
  EXPECT_EQ(LogRedact::json(in).dump(),
            R"({"name":"a","passwd":"<len 7>","data":{"access_token":"<len 1>","list":[{"cookie":"<len 2>"}]}})");
}

}  // namespace
