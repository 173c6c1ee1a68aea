#pragma once
// Small helpers for the record tests: fixture files and exact JSON text.

#include "util_vek/json.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace tnrtest {

// The text of tests/data/entity/<name>, without a trailing newline.
inline QString entityFixture(const QString& name) {
  QFile f(QString(TUNARIA_TEST_DATA) + "/entity/" + name);
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "missing fixture " << name.toStdString();
    return {};
  }
  return QString::fromUtf8(f.readAll()).trimmed();
}

inline std::string dumpStd(const Json& j) { return j.dump(); }

}  // namespace tnrtest
