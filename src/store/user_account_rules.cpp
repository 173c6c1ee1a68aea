/*
 * Implements the account rules as free functions whose only state is the constant pattern strings.
 * Each function maps its inputs straight to a result: hashing, choosing a sign-in identity, regex
 * tests, a level lookup, building a query path, a freshness test and cookie parsing.
 */
#include "store/user_account_rules.h"

#include <QCryptographicHash>
#include <QNetworkCookie>
#include <QRegularExpression>

namespace UserAccountRules {

QString passwdDigest(const QString& passwd, const QString& salt) {
  const QByteArray bytes = (passwd + salt).toUtf8();
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toHex());
}

std::optional<QPair<QString, QString>> identity(const QString& email, const QString& name,
                                                std::optional<qint64> uid) {
  // The uid wins over name and email, but a uid of 0 or below, or none, falls through: uid 0 with
  // name "a" gives ("name", "a").
  if (uid && *uid >= 1) return QPair<QString, QString>("uid", QString::number(*uid));
  if (!name.isEmpty()) return QPair<QString, QString>("name", name);
  if (!email.isEmpty()) return QPair<QString, QString>("email", email);
  return std::nullopt;
}

const char* const reg_uid = R"(^\d{1,10}$)";
const char* const reg_name = R"(^(?!\d+$)[^\s\"\'\`\\\@]{1,20}$)";
const char* const reg_email = R"(^.+\@.+\..+$)";
// The union of the uid, name and email patterns, so a login field accepts any of the three forms.
const char* const reg_loginName = R"((^\d{1,10}$)|(^(?!\d+$)[^\s\"\'\`\\\@]{1,20}$)|(^.+\@.+\..+$))";
const char* const reg_emailcode = R"(^\d{6}$)";
const char* const reg_passwd = R"(^[0-9a-zA-Z_.]{8,20}$)";

bool matches(const char* pattern, const QString& text) {
  // The pattern is compiled again on each call.
  const QRegularExpression re(QString::fromUtf8(pattern));
  return re.match(text).hasMatch();
}

int getLeveNeedExp(int level) {
  static const int table[] = {77, 777, 1777, 7777, 17777, 37777, 77777};
  // Negative levels take the first entry's value and levels above 6 the last one's, so only
  // indexes 0..6 ever reach the table.
  if (level < 0) return 77;
  if (level > 6) return 77777;
  return table[level];
}

QString openInfoByUidsPath(const QList<qint64>& uids) {
  QString path = QStringLiteral("/api/user/get/open_info/byuids");
  for (qsizetype i = 0; i < uids.size(); ++i)
    path += (i == 0 ? QStringLiteral("?uid=") : QStringLiteral("&uid=")) + QString::number(uids[i]);
  return path;
}

// The comparison is strict: with expiry 1000 and margin 60, the token is fresh up to second 939
// and stale from 940.
bool isTokenFresh(qint64 nowSec, qint64 expirySec, qint64 marginSec) { return nowSec < expirySec - marginSec; }

std::optional<QString> cookieFromSetCookie(const QString& setCookie) {
  const auto cookies = QNetworkCookie::parseCookies(setCookie.toUtf8());
  // Only the first parsed cookie counts; a value that yields no cookie, or a first cookie with an
  // empty name, gives none.
  if (cookies.isEmpty() || cookies.first().name().isEmpty()) return std::nullopt;
  const QNetworkCookie& c = cookies.first();
  return QString::fromUtf8(c.name()) + "=" + QString::fromUtf8(c.value());
}

}  // namespace UserAccountRules
