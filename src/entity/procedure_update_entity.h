#pragma once
// Client versions and notices as the account server's "procedure" API sends
// them. Not stored locally.

#include "util_vek/json.h"

#include <QList>
#include <QString>

struct ProcedureUpdateDownlistEntity_c {
  QString name;
  QString depict;
  QString link;

  static ProcedureUpdateDownlistEntity_c fromJson(const Json& map);
  Json toJson() const;
};

struct ProcedureUpdateEntity_c {
  explicit ProcedureUpdateEntity_c(qint64 necessary) : necessary(necessary) {}

  QString name;
  qint64 version = -1;
  QString version_str;
  QString type = "android";
  QString branch = "Main";
  qint64 access = -1;
  qint64 important = -1;  // 100: important release
  qint64 necessary;       // 100: older clients must install
  QString link;
  QList<ProcedureUpdateDownlistEntity_c> downlist;
  QString depict;
  QString log;
  qint64 created_time = -1;  // seconds; 0 and below mean unknown

  // The platform name this build reports ("type" when the server omits it).
  static QString currentPlatform();
  // Never throws: a key of the wrong type keeps its default and is logged.
  static ProcedureUpdateEntity_c fromJson(const Json& map);
  // The downlist as the JSON text the publishing call sends.
  QString downlistToJsonStr() const;
};

struct ProcedureNoticeEntity_c {
  qint64 id = -1;
  QString title;
  QString content;  // Markdown
  qint64 created_time = -1;

  // Never throws: a key of the wrong type keeps its default and is logged.
  static ProcedureNoticeEntity_c fromJson(const Json& map);
};
