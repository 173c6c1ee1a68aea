// A process killed with SIGKILL in the middle of large write batches loses no
// committed batch and leaves a database that opens.
#include "database/tnr_data_base.h"

#include "db_test_env.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <cstdio>

namespace {

constexpr int kCrashBatchRows = 2000;
constexpr const char* kCrashDirEnv = "TNR_DB_CRASH_DIR";

}  // namespace

// The child: writes numbered batches until it is killed, printing each commit.
// Started only by the test below (disabled in ordinary runs).
TEST(DbCrashChild, DISABLED_WriteBatchesUntilKilled) {
  const QString folder = qEnvironmentVariable(kCrashDirEnv);
  ASSERT_FALSE(folder.isEmpty());
  tnrtest::runTask(TnrDataBase::initDataBaseAt(folder));
  for (int batch = 0; batch < 100000; ++batch) {
    QList<HistorySongEntityDB> rows;
    rows.reserve(kCrashBatchRows);
    for (int i = 0; i < kCrashBatchRows; ++i) {
      HistorySongEntityDB r;
      r.info.data = QString("%1:%2:").arg(batch).arg(i) + QString(100, 'x');
      rows.push_back(r);
    }
    const auto ids = tnrtest::runTask(TnrDataBase::historySong->sets(rows));
    ASSERT_EQ(ids.size(), kCrashBatchRows);
    std::printf("committed %d\n", batch);
    std::fflush(stdout);
  }
}

class DbCrashTest : public tnrtest::XdgTest {
protected:
  void TearDown() override {
    TnrDataBase::close();
    XdgTest::TearDown();
  }
};

TEST_F(DbCrashTest, SigkillDuringBatchesKeepsEveryCommittedBatch) {
  const QString folder = xdg().dataHome() + "/crashdb/";
  QProcess child;
  QStringList env = xdg().childEnvironment();
  env << QString("%1=%2").arg(kCrashDirEnv, folder);
  child.setEnvironment(env);
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=DbCrashChild.DISABLED_WriteBatchesUntilKilled"});
  ASSERT_TRUE(child.waitForStarted(10000));

  int lastCommitted = -1;
  QByteArray pending;
  const bool enough = tnrtest::spinUntil(
      [&] {
        pending += child.readAllStandardOutput();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
          const QByteArray line = pending.left(nl);
          pending.remove(0, nl + 1);
          if (line.startsWith("committed ")) lastCommitted = line.mid(10).toInt();
        }
        return lastCommitted >= 4 || child.state() == QProcess::NotRunning;
      },
      60000);
  ASSERT_TRUE(enough);
  ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
  ::kill(pid_t(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(10000));
  // Commits printed after our last read are committed too; count only what we saw.
  pending += child.readAllStandardOutput();
  for (const auto& line : pending.split('\n'))
    if (line.startsWith("committed ")) lastCommitted = line.mid(10).toInt();

  ASSERT_EQ(tnrtest::runTask(tnrdbtest::tryOpen(folder)), QString());
  const auto rows = tnrtest::runTask(TnrDataBase::historySong->findAll());
  const qsizetype committedRows = qsizetype(lastCommitted + 1) * kCrashBatchRows;
  // Every committed batch is whole; a batch cut by the kill is either whole or absent.
  ASSERT_GE(rows.size(), committedRows);
  EXPECT_EQ(rows.size() % kCrashBatchRows, 0);
  for (int b = 0; b <= lastCommitted; ++b) {
    const auto& first = rows[qsizetype(b) * kCrashBatchRows];
    const auto& last = rows[qsizetype(b) * kCrashBatchRows + kCrashBatchRows - 1];
    EXPECT_TRUE(first.info.data->startsWith(QString("%1:0:").arg(b))) << b;
    EXPECT_TRUE(last.info.data->startsWith(QString("%1:%2:").arg(b).arg(kCrashBatchRows - 1))) << b;
  }
  TnrSqlConn check(TnrDataBase::database->filePath());
  auto& st = check.prepare("PRAGMA integrity_check");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.text(0), "ok");
  st.reset();
}
