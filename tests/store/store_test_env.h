#pragma once
// Store tests: a fresh database in the test's own XDG folders, and helpers to
// read settings rows back once the writes queued before them are done.

#include "database/tnr_data_base.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <optional>

namespace tnrstoretest {

class StoreDbTest : public tnrtest::XdgTest {
protected:
  void SetUp() override {
    XdgTest::SetUp();
    tnrtest::runTask(TnrDataBase::initDataBase());
  }
  void TearDown() override {
    tnrtest::spinFor(20);  // lets detached writes finish before the database goes
    TnrDataBase::close();
    XdgTest::TearDown();
  }
  // The row of a key (reads are queued after every write started before them).
  static std::optional<SingletionEntityDB> row(qint64 key) {
    return tnrtest::runTask(TnrDataBase::singletion->get(key));
  }
  // The stored text of a key; none when the row is absent.
  static std::optional<QString> stored(qint64 key) {
    auto r = row(key);
    if (!r) return std::nullopt;
    return r->info.data.value_or(QString());
  }
  static void put(qint64 key, const QString& value) {
    tnrtest::runTask(TnrDataBase::setSingle(TnrSingleValue(value), key));
  }
};

}  // namespace tnrstoretest
