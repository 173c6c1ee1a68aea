#pragma once
// A WebDAV server the user added as a music source. The account server sends
// "link", "username" and "passwd" as RSA cipher texts; the WebDAV store
// decrypts them in memory and keeps only the encrypted password in rows.

#include "entity/webdav_src_info.h"
#include "util/my_src.h"
#include "util_vek/json.h"

#include <QSslCertificate>
#include <QString>

class WebdavEntity_c {
public:
  qint64 id = -1;  // connection id on the account server
  qint64 uid = -1;
  qint64 access = -1;
  qint64 state = -1;
  QString name;
  QString depict;
  QString link;  // base address
  QString username;
  QString passwd;
  QString selfSignedCertPEM;  // the one certificate this connection trusts beyond the system's
  MySrc_c<WebdavAppInfo_c> appinfo;
  qint64 created_time = 0;
  qint64 lasted_time = 0;

  // Throws on a value of the wrong type.
  static WebdavEntity_c fromJson(const Json& map);
  // Never fails: logged with the input's length only (it holds credentials), defaults.
  static WebdavEntity_c fromJsonStr(const QString& text);
  Json toJson() const;
  QString toString() const { return jsonvek::dump(toJson()); }
  WebdavEntity_c copyWith() const { return *this; }  // the source copies its info

  // A certificate that failed verification is trusted only when it is exactly
  // the one stored for this connection; never with none stored.
  bool acceptsFailedCertificate(const QSslCertificate& cert) const {
    return !selfSignedCertPEM.isEmpty() && QString::fromLatin1(cert.toPem()) == selfSignedCertPEM;
  }
};
