#include "frame_util_vek/device_infovek.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(DeviceInfovek, OsReleaseLinesAreReadWithQuotesRemoved) {
  const auto m = DeviceInfovek_c::parseOsRelease(
      "# comment\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\nVERSION_ID='12'\nbroken line\n=novalue\n"
      "VERSION_CODENAME=bookworm\n");
  EXPECT_EQ(m.value("PRETTY_NAME"), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(m.value("ID"), "debian");
  EXPECT_EQ(m.value("VERSION_ID"), "12");
  EXPECT_EQ(m.value("VERSION_CODENAME"), "bookworm");
  EXPECT_EQ(m.size(), 4);
}

TEST(DeviceInfovek, DescriptionHasItsKeysInOrderAndNeverTheRawMachineId) {
  QTemporaryDir dir;
  const QString path = dir.filePath("os-release");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("PRETTY_NAME=\"Test OS 1\"\nID=testos\nVERSION_ID=1\nVERSION_CODENAME=first\n");
  f.close();
  const QByteArray machine = "0123456789abcdef0123456789abcdef";
  const auto d = DeviceInfovek_c::read(path, machine);
  QStringList keys;
  for (auto it = d.ua.begin(); it != d.ua.end(); ++it) keys << QString::fromStdString(it.key());
  EXPECT_EQ(keys, (QStringList{"majorVersion", "buildLab", "buildLabEx", "buildNumber", "platformId", "minorVersion",
                               "csdVersion", "displayVersion", "productName", "releaseId", "deviceId"}));
  EXPECT_TRUE(d.ua["majorVersion"].is_number_integer());
  EXPECT_EQ(d.ua["productName"], "Test OS 1");
  EXPECT_EQ(d.ua["displayVersion"], "1");
  EXPECT_EQ(d.ua["releaseId"], "first");
  const QString id = QString::fromStdString(d.ua["deviceId"].get<std::string>());
  EXPECT_EQ(id.size(), 32);
  EXPECT_FALSE(QString::fromStdString(d.ua.dump()).contains(QString::fromLatin1(machine)));
  EXPECT_EQ(id, DeviceInfovek_c::deviceIdOf(machine));
  EXPECT_NE(id, DeviceInfovek_c::deviceIdOf("another machine"));
  EXPECT_EQ(DeviceInfovek_c::deviceIdOf({}), "");
  EXPECT_TRUE(d.viewName.startsWith("Linux "));
  // A missing file still gives a description.
  EXPECT_EQ(DeviceInfovek_c::read(dir.filePath("none"), machine).ua.size(), 11u);
}

}  // namespace
