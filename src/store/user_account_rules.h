#pragma once
// The account's pure rules: the salted password proof, which identity a
// sign-in sends, input patterns, level experience, and drive-token freshness.
// The session store and the account pages use them; nothing here touches the
// network or storage.

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace UserAccountRules {

// Lower-case hex SHA-512 of the UTF-8 bytes of the password followed by the salt.
// Only this proof leaves the process; the password itself never does.
QString passwdDigest(const QString& passwd, const QString& salt);

// The one identity a sign-in sends: "uid" when uid >= 1, else "name" when not
// empty, else "email" when not empty; none when all are missing.
std::optional<QPair<QString, QString>> identity(const QString& email, const QString& name,
                                                std::optional<qint64> uid);

// Input patterns of the account pages.
extern const char* const reg_uid;
extern const char* const reg_name;
extern const char* const reg_email;
extern const char* const reg_loginName;
extern const char* const reg_emailcode;
extern const char* const reg_passwd;
bool matches(const char* pattern, const QString& text);

// Experience needed at a level: 77 below 0, the table for 0..6, 77777 from 7 on.
int getLeveNeedExp(int level);

// "?uid=a&uid=b…" appended to the public-records path, in list order.
QString openInfoByUidsPath(const QList<qint64>& uids);

// How far before its expiry a drive token is renewed, in seconds.
inline constexpr qint64 aliDriveRenewMarginSec = 60;
inline constexpr qint64 baiduPanRenewMarginSec = 10;
// Whether a token that expires at `expirySec` may still be used at `nowSec`.
bool isTokenFresh(qint64 nowSec, qint64 expirySec, qint64 marginSec);

// The cookie of a Set-Cookie value as "name=value"; none when it does not parse.
std::optional<QString> cookieFromSetCookie(const QString& setCookie);

}  // namespace UserAccountRules
