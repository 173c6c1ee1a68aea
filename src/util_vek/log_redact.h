#pragma once
// Keeps secrets out of logs: secrets are written as their length, URLs lose
// user info and query values, credential headers and JSON fields are masked.

#include "util_vek/json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace LogRedact {

// "<len N>" — enough to tell empty from present without revealing anything.
QString secret(const QString& value);
QString secret(const QByteArray& value);

// Scheme, host, port and path; user info removed; every query value replaced by its length.
QString url(const QUrl& url);
QString url(const QString& url);

// True for header names whose value is a credential (JwtUser, Cookie, Authorization, …).
bool isSecretHeader(const QString& name);
QString header(const QString& name, const QString& value);
QList<QPair<QString, QString>> headers(const QList<QPair<QString, QString>>& list);

// True for JSON keys that name credentials (token, cookie, password, sign, …).
bool isSecretKey(const QString& key);
// A copy with every secret field's value replaced by its length, at any depth.
Json json(const Json& value);

}  // namespace LogRedact
