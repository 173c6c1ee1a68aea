// The executable itself: roles, single instance across real processes, error screen.
#include "app/app_roles.h"
#include "manager/tnr_overlay_process.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "util_vek/loggervek.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Without the overlayvek marker the process is Main; with it, at least three arguments give
// Overlay wherever the marker sits, and fewer give None.
TEST(RoleChoice, FromArguments) {
  struct Case {
    QStringList args;
    TnrRole role;
  } cases[] = {
      {{}, TnrRole::Main},
      {{"a.mp3"}, TnrRole::Main},
      {{"overlayvek"}, TnrRole::None},
      {{"tunaria.exe", "overlayvek"}, TnrRole::None},
      {{"tunaria.exe", "overlayvek", "1234"}, TnrRole::Overlay},
      {{"x", "y", "z", "overlayvek"}, TnrRole::Overlay},
  };
  for (const auto& c : cases) EXPECT_EQ(tnrChooseRole(c.args), c.role) << c.args.join(",").toStdString();
  // The argument log line joins the arguments with a comma and space inside brackets, and an empty
  // list still gets the brackets.
  EXPECT_EQ(tnrArgsLogLine({"a", "b"}), "args: [a, b]");
  EXPECT_EQ(tnrArgsLogLine({}), "args: []");
}

// Runs the real executable in child processes whose environment points the data directories at the
// temporary XDG tree, so logs land under dataHome.
class ProcessTest : public tnrtest::XdgTest {
protected:
  void TearDown() override {
    // Kills any child still running and waits up to 3 s before deleting it, so no process outlives
    // the test.
    for (auto* p : started_) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(3000);
      }
      delete p;
    }
    XdgTest::TearDown();
  }
  QProcess* start(const QStringList& args) {
    auto* p = new QProcess;
    p->setEnvironment(xdg().childEnvironment());
    p->setProgram(TUNARIA_BIN);
    p->setArguments(args);
    p->start();
    EXPECT_TRUE(p->waitForStarted(5000));
    started_ << p;
    return p;
  }
  int waitExit(QProcess* p, int ms = 30000) {
    EXPECT_TRUE(tnrtest::spinUntil([p] { return p->state() == QProcess::NotRunning; }, ms));
    // Returns the exit code only for a normal exit and -1 after a crash.
    return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
  }
  QString infoLog() {
    QFile f(xdg().dataHome() + "/tunaria/log/info.log");
    // Empty while the log does not exist yet, so polling predicates simply keep waiting.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
  }
  QList<QProcess*> started_;
};

// The marker with too few arguments exits 0 before logging is set up, so no info.log is created.
TEST_F(ProcessTest, OverlayMarkerWithTooFewArgumentsStartsNothing) {
  EXPECT_EQ(waitExit(start({"x", "overlayvek"})), 0);
  EXPECT_FALSE(QFile::exists(xdg().dataHome() + "/tunaria/log/info.log"));
}

TEST_F(ProcessTest, OverlayWithNonIntegerPortEnds) {
  EXPECT_EQ(waitExit(start({"tunaria.exe", "overlayvek", "notaport"})), 0);
}

// The second start forwards its arguments, with the one containing a space kept whole, to the
// running first instance, which logs them; the second start then exits 0.
TEST_F(ProcessTest, SecondMainStartHandsItsArgumentsOverAndExits) {
  QProcess* first = start({});
  ASSERT_TRUE(tnrtest::spinUntil([&] { return infoLog().contains("Init App"); }, 30000)) << "first instance did not start";
  QProcess* second = start({"a.mp3", "b c.flac"});
  EXPECT_EQ(waitExit(second), 0);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return infoLog().contains("args: [a.mp3, b c.flac]"); }, 5000));
  EXPECT_EQ(first->state(), QProcess::Running);
  // The later start never opened its own log: only the first logged "Init App".
  int starts = 0;
  // Exact prefix match, so the Init App last and Init App done records do not count, unlike the
  // substring check above.
  for (const auto& r : logvekReadRecords(infoLog())) starts += r.content.prefix.value_or("") == "Init App";
  EXPECT_EQ(starts, 1);
}

// A plain file where the app's data folder belongs makes creating the log folder fail; the error
// screen's title reaches stderr and the process stays running.
TEST_F(ProcessTest, LogFolderBlockedShowsTheErrorScreen) {
  QDir().mkpath(xdg().dataHome());
  QFile blocker(xdg().dataHome() + "/tunaria");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QProcess* p = start({});
  QByteArray err;
  ASSERT_TRUE(tnrtest::spinUntil([&] {
    err += p->readAllStandardError();
    return err.contains("严重错误-_runMain");
  }, 30000)) << err.toStdString();
  EXPECT_EQ(p->state(), QProcess::Running);  // the error screen stays up for the user
}

// The first start stops at the agreement; the next one runs every start step,
// logs the steps that have no store yet, and stays up.
TEST_F(ProcessTest, SecondStartRunsTheLastPhaseToItsEnd) {
  QProcess* first = start({});
  ASSERT_TRUE(tnrtest::spinUntil([&] { return infoLog().contains("Init App last"); }, 30000)) << "first start stalled";
  // Killed once the last phase has begun; the second start then runs past the first-run path.
  first->kill();
  waitExit(first);
  QProcess* second = start({});
  QString done;
  ASSERT_TRUE(tnrtest::spinUntil([&] {
    // Keeps scanning for the Init App done record; its message lines, joined, start with the
    // skipped-step list, which must name PlaylistStore.initDo but not UserStore.initDo.
    for (const auto& r : logvekReadRecords(infoLog()))
      if (r.content.prefix.value_or("") == "Init App done") done = r.content.msg.value_or(QStringList()).join("\n");
    return !done.isEmpty();
  }, 60000)) << "the last start phase did not finish";
  EXPECT_TRUE(done.startsWith("skipped: ")) << done.toStdString();
  EXPECT_TRUE(done.contains("PlaylistStore.initDo")) << done.toStdString();
  EXPECT_FALSE(done.contains("UserStore.initDo")) << done.toStdString();
  QFile errors(xdg().dataHome() + "/tunaria/log/error.log");
  // A missing error log passes; otherwise no onInitAppLast step failure may appear in it.
  if (errors.open(QIODevice::ReadOnly)) {
    EXPECT_FALSE(errors.readAll().contains("onInitAppLast")) << "a start step failed";
  }
  EXPECT_EQ(second->state(), QProcess::Running);
}

// start refuses a relative program name; the child connects back to the given port and ends with
// code 0 when the link closes, and overlayArguments gives the three-argument form the role table
// maps to Overlay.
TEST_F(ProcessTest, OverlayChildConnectsBackAndEndsWhenTheLinkDrops) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  TnrOverlayProcess overlay;
  EXPECT_FALSE(overlay.start(server.serverPort(), "tunaria"));  // never a relative name
  ASSERT_TRUE(overlay.start(server.serverPort(), TUNARIA_BIN));
  ASSERT_TRUE(tnrtest::spinUntil([&] { return server.hasPendingConnections(); }, 30000));
  QTcpSocket* link = server.nextPendingConnection();
  int exitCode = -1;
  QObject::connect(&overlay, &TnrOverlayProcess::finished, [&](int c) { exitCode = c; });
  link->close();
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !overlay.isRunning(); }, 10000));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(TnrOverlayProcess::overlayArguments(4321), (QStringList{"tunaria.exe", "overlayvek", "4321"}));
  EXPECT_TRUE(QFileInfo(TnrOverlayProcess::ownExecutable()).isAbsolute());
}

// Two overlays on one port each connect and run side by side, and each ends with code 0 once its
// own link closes.
TEST_F(ProcessTest, SecondOverlayHandsOverAndStillRuns) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const QString port = QString::number(server.serverPort());
  QProcess* a = start({"tunaria.exe", "overlayvek", port});
  ASSERT_TRUE(tnrtest::spinUntil([&] { return server.hasPendingConnections(); }, 30000));
  QTcpSocket* la = server.nextPendingConnection();
  QProcess* b = start({"tunaria.exe", "overlayvek", port});
  ASSERT_TRUE(tnrtest::spinUntil([&] { return server.hasPendingConnections(); }, 30000));
  QTcpSocket* lb = server.nextPendingConnection();
  EXPECT_EQ(a->state(), QProcess::Running);
  EXPECT_EQ(b->state(), QProcess::Running);
  la->close();
  lb->close();
  EXPECT_EQ(waitExit(a), 0);
  EXPECT_EQ(waitExit(b), 0);
}

}  // namespace
