/*
 * Masks values before logging while keeping enough to tell whether they were empty. Each secret
 * turns into its length, and the URL, header and JSON helpers all rely on that same form. Example:
 * the secret "abc" is written as "<len 3>".
 */
#include "util_vek/log_redact.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace LogRedact {

QString secret(const QString& value) { return QString("<len %1>").arg(value.size()); }
QString secret(const QByteArray& value) { return QString("<len %1>").arg(value.size()); }

QString url(const QUrl& u) {
  // An unparsable URL is not shown at all. Only the length of its whole text is logged.
  if (!u.isValid()) return secret(u.toString());
  // Only the query values are rebuilt below. Scheme, host, port and path come through as Qt
  // formats them.
  QString out = u.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
  if (u.hasQuery()) {
    QStringList parts;
    // Values are decoded before they are measured, and the items keep their order. Example:
    // "?a=1%202&b=" becomes "?a=<len 3>&b=<len 0>".
    for (const auto& [k, v] : QUrlQuery(u).queryItems(QUrl::FullyDecoded)) parts << k + "=" + secret(v);
    out += "?" + parts.join("&");
  }
  return out;
}

QString url(const QString& s) { return url(QUrl(s)); }

bool isSecretHeader(const QString& name) {
  static const QStringList names = {"jwtuser", "cookie", "set-cookie", "authorization", "proxy-authorization",
                                    "x-auth-token", "x-access-token"};
  // Surrounding blanks and letter case are ignored, so " Set-Cookie" counts as secret.
  return names.contains(name.trimmed().toLower());
}

QString header(const QString& name, const QString& value) {
  return isSecretHeader(name) ? secret(value) : value;
}

QList<QPair<QString, QString>> headers(const QList<QPair<QString, QString>>& list) {
  QList<QPair<QString, QString>> out;
  for (const auto& [k, v] : list) out.append({k, header(k, v)});
  return out;
}

bool isSecretKey(const QString& key) {
  // Matches anywhere in the key, so "refreshToken", "session_id" and "signature" all count.
  static const QRegularExpression re(
      "(token|cookie|passw|passwd|secret|authorization|jwt|sign|credential|session|private_?key)",
      QRegularExpression::CaseInsensitiveOption);
  return re.match(key).hasMatch();
}

Json json(const Json& value) {
  if (value.is_object()) {
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
      const QString k = QString::fromStdString(it.key());
      // A secret key that holds an object or array is not masked as a whole. Its contents are
      // checked recursively instead.
      if (isSecretKey(k) && !it.value().is_object() && !it.value().is_array()) {
        // Non-string scalars are measured by their JSON text. Example: {"token": 12345} becomes
        // "<len 5>", and null becomes "<len 4>".
        const std::string text = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
        out[it.key()] = secret(QString::fromStdString(text)).toStdString();
      } else {
        out[it.key()] = json(it.value());
      }
    }
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& e : value) out.push_back(json(e));
    return out;
  }
  return value;
}

}  // namespace LogRedact
