#pragma once
// What this computer tells the account server and LAN peers about itself: a
// short display name and a JSON description of the system. The machine id is
// never sent as it is; only an application-specific digest of it.

#include "util_vek/json.h"

#include <QMap>
#include <QString>

#include <optional>

struct DeviceInfovek_c {
  // "Linux " followed by the user name.
  QString viewName;
  // Keys in a fixed order: "majorVersion", "buildLab", "buildLabEx",
  // "buildNumber", "platformId", "minorVersion", "csdVersion",
  // "displayVersion", "productName", "releaseId", "deviceId".
  Json ua;

  // Reads the running system; the os-release file and the machine id may be given for tests.
  static DeviceInfovek_c read(const QString& osReleasePath = QStringLiteral("/etc/os-release"),
                              std::optional<QByteArray> machineId = std::nullopt);
  // KEY=value lines; quotes removed, comments and malformed lines skipped.
  static QMap<QString, QString> parseOsRelease(const QByteArray& text);
  // The digest sent instead of the machine id; empty for an empty id.
  static QString deviceIdOf(const QByteArray& machineId);
  static QString userName();
};
