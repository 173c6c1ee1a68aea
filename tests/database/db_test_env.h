#pragma once
// A fresh database per test in the test's own XDG folders.

#include "database/tnr_data_base.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <QFile>

namespace tnrdbtest {

class DbTest : public tnrtest::XdgTest {
protected:
  void SetUp() override {
    XdgTest::SetUp();
    tnrtest::runTask(TnrDataBase::initDataBase());
  }
  void TearDown() override {
    TnrDataBase::close();
    XdgTest::TearDown();
  }
  // Closes and opens the same file again, as a new start would.
  void reopen() {
    TnrDataBase::close();
    tnrtest::runTask(TnrDataBase::initDataBase());
  }
  static QString dbFile() { return TnrDataBase::databaseFolder() + TnrSqlDatabase::kFileName; }
};

// A task that catches what initDataBaseAt throws and answers its text ("" on success).
inline QCoro::Task<QString> tryOpen(QString folder) {
  try {
    co_await TnrDataBase::initDataBaseAt(folder);
  } catch (const std::exception& e) {
    co_return QString::fromUtf8(e.what());
  }
  co_return QString();
}

inline QByteArray fileBytes(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

}  // namespace tnrdbtest
