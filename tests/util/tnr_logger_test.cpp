/*
 * Exercises the logger against the fixture's XDG data home. Records are routed by level into
 * error.log and info.log, and Fine records are dropped. The files and folder must not be readable
 * by group or others. At start, only files larger than kMaxStartSize are emptied. Setup throws
 * when a plain file sits where the log folder should be. TearDown closes the logger before the
 * base fixture's own teardown runs.
 */
#include "util/tnr_logger.h"

#include "support/test_env.h"
#include "util/tnr_paths.h"
#include "util_vek/loggervek.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString readAll(const QString& path) {
  QFile f(path);
  // The open result is not checked, so a missing file reads as an empty string, and the assertions
  // that follow then fail.
  f.open(QIODevice::ReadOnly);
  return QString::fromUtf8(f.readAll());
}

class TnrLoggerTest : public tnrtest::XdgTest {
protected:
  void TearDown() override {
    TnrLogger::close();
    XdgTest::TearDown();
  }
  QString logDir() { return xdg().dataHome() + "/tunaria/log/"; }
};

TEST_F(TnrLoggerTest, RoutesByLevelIntoPrivateFilesWithSeparator) {
  TnrLogger::initDo();
  EXPECT_TRUE(TnrLogger::errLogFile().endsWith("//tunaria//log/error.log"));
  Loggervek log("Routing");
  log.warning("w", {"1"});
  log.severe("s", {});
  log.info("i", {});
  log.config("c", {});
  // A Fine record must reach neither file; the check that info.log lacks "fine" relies on this.
  log.log(LogvekLevel::Fine, LogvekItem("fine", {}));

  const QString err = readAll(logDir() + "error.log");
  const QString info = readAll(logDir() + "info.log");
  // The file keeps records in write order, so it opens with the warning written first.
  // logvekReadRecords returns them newest first, which is why the first parsed error record is the
  // later severe one and the second info record is "i".
  EXPECT_TRUE(err.startsWith("{\"levelValue\":900"));
  EXPECT_TRUE(err.endsWith(QString(kLogvekSeparator) + "\n"));
  auto errRecs = logvekReadRecords(err);
  auto infoRecs = logvekReadRecords(info);
  ASSERT_EQ(errRecs.size(), 2);
  ASSERT_EQ(infoRecs.size(), 2);
  EXPECT_EQ(errRecs[0].levelName, "SEVERE");  // newest first
  EXPECT_EQ(infoRecs[1].content.prefix.value_or(""), "i");
  EXPECT_FALSE(info.contains("fine"));

  // 0x0077 covers every group and other permission bit in Qt's flags, so the file may carry owner
  // bits only.
  EXPECT_EQ(QFileInfo(logDir() + "error.log").permissions() & 0x0077, 0);
  EXPECT_EQ(QFileInfo(logDir()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
}

TEST_F(TnrLoggerTest, ResetsOnlyFilesPastTheLimitAtStart) {
  QDir().mkpath(logDir());
  {
    QFile e(logDir() + "error.log");
    e.open(QIODevice::WriteOnly);
    // One file is exactly at the limit and is kept whole, while the other is one byte over and is
    // emptied.
    e.write(QByteArray(TnrLogger::kMaxStartSize, 'x'));
    QFile i(logDir() + "info.log");
    i.open(QIODevice::WriteOnly);
    i.write(QByteArray(TnrLogger::kMaxStartSize + 1, 'y'));
  }
  TnrLogger::initDo();
  EXPECT_EQ(QFileInfo(logDir() + "error.log").size(), TnrLogger::kMaxStartSize);
  EXPECT_EQ(QFileInfo(logDir() + "info.log").size(), 0);
}

TEST_F(TnrLoggerTest, FileStandingWhereTheFolderShouldBeFailsSetUp) {
  QDir().mkpath(xdg().dataHome());
  // A plain file at the tunaria path keeps the log folder from being created, and initDo reports
  // that by throwing.
  QFile blocker(xdg().dataHome() + "/tunaria");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(TnrLogger::initDo(), std::runtime_error);
}

}  // namespace
