/*
 * Checks the account rules as plain functions of their inputs, with no server, store or event
 * loop. It covers how a password and salt become the hex digest sent in the password's place,
 * which field identifies a user, and which texts the input patterns accept. It also covers the
 * level thresholds, the repeated-uid query path, and the time and text rules for tokens and
 * cookies.
 */
#include "store/user_account_rules.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

using namespace UserAccountRules;

TEST(UserAccountRules, PasswdDigestIsLowerHexSha512OfPasswdThenSalt) {
  // Known vector: SHA-512("abc").
  EXPECT_EQ(passwdDigest("a", "bc"),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
            "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
  // UTF-8 bytes of non-ASCII text, no separator between password and salt.
  EXPECT_EQ(passwdDigest("密码", "盐"),
            QString::fromLatin1(QCryptographicHash::hash(QString("密码盐").toUtf8(),
                                                         QCryptographicHash::Sha512).toHex()));
  // Both calls hash the same bytes "abc", so their digests match; the digest is lower-case hex, so
  // comparing it with an upper-cased copy proves the case.
  EXPECT_NE(passwdDigest("ab", "c"), passwdDigest("a", "bc").toUpper());
}

TEST(UserAccountRules, IdentityChoice) {
  using P = QPair<QString, QString>;
  // A positive uid wins. A uid of 0 falls back to a non-empty name, and with no name it falls back
  // to the e-mail, whether the uid is 0 or absent.
  EXPECT_EQ(identity("e@x.cn", "bob", 7), P("uid", "7"));
  EXPECT_EQ(identity("e@x.cn", "bob", 0), P("name", "bob"));
  EXPECT_EQ(identity("e@x.cn", "", 0), P("email", "e@x.cn"));
  EXPECT_EQ(identity("e@x.cn", "", std::nullopt), P("email", "e@x.cn"));
  // With neither a name nor an e-mail, a negative uid yields no identity at all.
  EXPECT_FALSE(identity("", "", -3));
}

TEST(UserAccountRules, InputPatterns) {
  struct Case {
    const char* pattern;
    QString text;
    bool ok;
  };
  // Each row pairs a pattern with one text. For example, reg_uid takes 10 digits but refuses 11 or
  // none, and reg_name refuses digits only, spaces, @, quotes, backticks, backslashes and 21
  // characters.
  const Case cases[] = {
      {reg_uid, "1234567890", true},   {reg_uid, "12345678901", false}, {reg_uid, "", false},
      {reg_name, "小明", true},        {reg_name, "12345", false},      {reg_name, "a b", false},
      {reg_name, "a@b", false},        {reg_name, "a\"b", false},       {reg_name, "a`b", false},
      {reg_name, "a\\b", false},       {reg_name, "a1", true},          {reg_name, QString(21, 'x'), false},
      {reg_email, "a@b.c", true},      {reg_email, "ab.c", false},      {reg_emailcode, "012345", true},
      {reg_emailcode, "01234", false}, {reg_passwd, "abc_def.1", true}, {reg_passwd, "short", false},
      {reg_passwd, "has space1", false}, {reg_loginName, "42", true},   {reg_loginName, "a@b.c", true},
      {reg_loginName, "name", true},   {reg_loginName, "a b", false},
  };
  // The pattern and text are streamed into a failure, so a broken row names itself.
  for (const auto& c : cases) EXPECT_EQ(matches(c.pattern, c.text), c.ok) << c.pattern << " " << c.text.toStdString();
}

TEST(UserAccountRules, LevelExperience) {
  // Levels below 1 need 77 and levels from 6 upward stay at 77777; levels 1 and 2 need 777 and
  // 1777.
  const std::pair<int, int> cases[] = {{-1, 77}, {0, 77}, {1, 777}, {2, 1777}, {6, 77777}, {7, 77777}, {12, 77777}};
  for (auto [level, exp] : cases) EXPECT_EQ(getLeveNeedExp(level), exp) << level;
}

TEST(UserAccountRules, OpenInfoPathRepeatsUidInOrder) {
  // uid is repeated once per id, in the order given, instead of being joined into one value.
  EXPECT_EQ(openInfoByUidsPath({3, 5}), "/api/user/get/open_info/byuids?uid=3&uid=5");
  EXPECT_EQ(openInfoByUidsPath({9}), "/api/user/get/open_info/byuids?uid=9");
}

TEST(UserAccountRules, TokensAreRenewedAMarginBeforeExpiry) {
  const qint64 exp = 1000000;
  // Fresh means more than the margin is left. Here the boundary is 60 s: 61 s left passes and
  // exactly 60 s left does not.
  EXPECT_TRUE(isTokenFresh(exp - 61, exp, aliDriveRenewMarginSec));
  EXPECT_FALSE(isTokenFresh(exp - 60, exp, aliDriveRenewMarginSec));
  EXPECT_FALSE(isTokenFresh(exp + 30, exp, aliDriveRenewMarginSec));  // never used after expiry
  // The baiduPan margin is shorter, 10 s by the boundary: 11 s left is fresh and 10 s is not.
  EXPECT_TRUE(isTokenFresh(exp - 11, exp, baiduPanRenewMarginSec));
  EXPECT_FALSE(isTokenFresh(exp - 10, exp, baiduPanRenewMarginSec));
}

TEST(UserAccountRules, CookieFromSetCookie) {
  // Only the first name=value pair is kept; every attribute after the first semicolon is dropped.
  EXPECT_EQ(cookieFromSetCookie("auto=abc123; Path=/; HttpOnly; Max-Age=999"), QString("auto=abc123"));
  EXPECT_FALSE(cookieFromSetCookie(""));
  // A pair with an empty name yields nothing, as does empty input.
  EXPECT_FALSE(cookieFromSetCookie("=novalue"));
}

}  // namespace
