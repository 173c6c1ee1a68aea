/*
 * Runs registered shutdown steps ordered by stage, then emits exited and quits, either through the
 * quit hook or through QCoreApplication::exit. By default a database flush runs first and then the
 * database is closed. Other steps can be added with addStep before exitApp, which starts the whole
 * run once.
 */
#include "builder_vek/manager/tnr_app_exit.h"

#include "database/sql/tnr_sql_database.h"
#include "database/tnr_data_base.h"
#include "util_vek/loggervek.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
QCoro::Task<void> tnrAppExitRun(TnrAppExit_c* self, int code) {
  auto steps = self->runSteps();
  co_await std::move(steps);
  Q_EMIT self->exited(code);
  // A set quit hook replaces the real application exit.
  if (self->quit) self->quit(code);
  else QCoreApplication::exit(code);
}
// Completes once every job queued on the database before it has run.
QCoro::Task<void> tnrAppExitFlushDataBase() {
  if (!TnrDataBase::database) co_return;
  std::function<int(TnrSqlConn&)> barrier = [](TnrSqlConn&) { return 0; };
  auto t = TnrDataBase::database->run(std::move(barrier));
  co_await std::move(t);
}

QCoro::Task<void> tnrAppExitCloseDataBase() {
  TnrDataBase::close();
  co_return;
}

}  // namespace

TnrAppExit_c::TnrAppExit_c() { setDefaults(); }

void TnrAppExit_c::resetForTest() { setDefaults(); }

void TnrAppExit_c::setDefaults() {
  steps_.clear();
  exiting_ = false;
  quit = nullptr;
  addStep(FlushSettings, "database writes", [] { return tnrAppExitFlushDataBase(); });
  addStep(CloseDatabase, "database", [] { return tnrAppExitCloseDataBase(); });
}

TnrAppExit_c& TnrAppExit_c::instance() {
  static TnrAppExit_c e;
  return e;
}

void TnrAppExit_c::addStep(int stage, const QString& name, std::function<QCoro::Task<void>()> step) {
  steps_.push_back({stage, name, std::move(step)});
}

QCoro::Task<void> TnrAppExit_c::runSteps() {
  auto steps = steps_;
  // stable_sort keeps steps of one stage in the order they were added.
  std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.stage < b.stage; });
  for (const auto& s : steps) {
    // A step that throws is logged and the next step still runs, so one failure does not stop the
    // shutdown.
    try {
      if (s.run) {
        auto step = s.run();
        co_await std::move(step);
      }
    } catch (const std::exception& e) {
      Loggervek("TnrAppExit").severe("退出步骤失败", {s.name, QString::fromUtf8(e.what())});
    } catch (...) {
      Loggervek("TnrAppExit").severe("退出步骤失败", {s.name, "unknown error"});
    }
  }
}

void TnrAppExit_c::exitApp(int code) {
  // exiting_ turns later calls into no-ops, so the steps run and the app quits only once;
  // setDefaults clears it again.
  if (exiting_) return;
  exiting_ = true;
  Loggervek("TnrAppExit").info("退出应用", {QString::number(code)});
  // The returned task is not awaited, so exitApp may return while the steps are still running.
  tnrAppExitRun(this, code);
}
