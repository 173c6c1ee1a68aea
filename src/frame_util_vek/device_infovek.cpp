/*
 * Gathers what this Linux device reports about itself. read parses os-release for the
 * distribution's names and takes the kernel version and CPU architecture from QSysInfo. It fills
 * the ua object, using a QSysInfo value for each key the file lacks or when the file cannot be
 * opened. The device id is a hash of the machine id, which a caller may pass in instead.
 */
#include "frame_util_vek/device_infovek.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>
#include <QVersionNumber>

QMap<QString, QString> DeviceInfovek_c::parseOsRelease(const QByteArray& text) {
  QMap<QString, QString> out;
  for (const QByteArray& raw : text.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const qsizetype eq = line.indexOf('=');
    // Skips lines without "=" and lines that start with it.
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    QString value = line.mid(eq + 1).trimmed();
    // PRETTY_NAME="My OS 1" gives key PRETTY_NAME and value My OS 1; quotes are removed only as a
    // matching pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.mid(1, value.size() - 2);
    value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    out.insert(key, value);
  }
  return out;
}

QString DeviceInfovek_c::deviceIdOf(const QByteArray& machineId) {
  if (machineId.isEmpty()) return {};
  // SHA-256 over a fixed prefix plus the machine id, hex-encoded and cut to its first 32
  // characters (128 bits); an empty id gives an empty device id.
  return QString::fromLatin1(
      QCryptographicHash::hash("tunaria-device:" + machineId, QCryptographicHash::Sha256).toHex().left(32));
}

QString DeviceInfovek_c::userName() {
  QString name = qEnvironmentVariable("USER");
  if (name.isEmpty()) name = qEnvironmentVariable("LOGNAME");
  return name;
}

DeviceInfovek_c DeviceInfovek_c::read(const QString& osReleasePath, std::optional<QByteArray> machineId) {
  QMap<QString, QString> os;
  QFile f(osReleasePath);
  if (f.open(QIODevice::ReadOnly)) os = parseOsRelease(f.read(64 * 1024));
  // Only the leading numbers are read: 6.5.0-14-generic gives major 6, minor 5 and micro 0, and
  // micro is used as buildNumber.
  const QVersionNumber kernel = QVersionNumber::fromString(QSysInfo::kernelVersion());
  const QByteArray machine = machineId ? *machineId : QSysInfo::machineUniqueId();

  DeviceInfovek_c d;
  d.viewName = QStringLiteral("Linux ") + userName();
  const QString product = os.value("PRETTY_NAME", QSysInfo::prettyProductName());
  d.ua = Json::object();
  d.ua["majorVersion"] = kernel.majorVersion();
  d.ua["buildLab"] = os.value("ID", QSysInfo::productType()).toStdString();
  d.ua["buildLabEx"] = QSysInfo::kernelVersion().toStdString();
  d.ua["buildNumber"] = kernel.microVersion();
  d.ua["platformId"] = QSysInfo::currentCpuArchitecture().toStdString();
  d.ua["minorVersion"] = kernel.minorVersion();
  d.ua["csdVersion"] = "";
  d.ua["displayVersion"] = os.value("VERSION_ID", QSysInfo::productVersion()).toStdString();
  d.ua["productName"] = product.toStdString();
  d.ua["releaseId"] = os.value("VERSION_CODENAME").toStdString();
  d.ua["deviceId"] = deviceIdOf(machine).toStdString();
  return d;
}
