#pragma once
// Test harness: every test gets its own XDG folders and HOME, so nothing a test
// writes leaks into the next one or into the developer's own profile.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace tnrtest {

// Points HOME and the XDG folders at a fresh temporary folder for its lifetime.
class TempXdg {
public:
  TempXdg();
  ~TempXdg();
  TempXdg(const TempXdg&) = delete;
  TempXdg& operator=(const TempXdg&) = delete;

  QString root() const { return dir_.path(); }
  QString dataHome() const { return root() + "/data"; }
  QString cacheHome() const { return root() + "/cache"; }
  QString configHome() const { return root() + "/config"; }
  // Environment for a child process that should see the same folders.
  QStringList childEnvironment() const;

private:
  QTemporaryDir dir_;
  std::map<QByteArray, std::optional<QByteArray>> saved_;
};

// Base fixture: a TempXdg per test.
class XdgTest : public ::testing::Test {
protected:
  void SetUp() override { xdg_ = std::make_unique<TempXdg>(); }
  void TearDown() override { xdg_.reset(); }
  TempXdg& xdg() { return *xdg_; }

private:
  std::unique_ptr<TempXdg> xdg_;
};

}  // namespace tnrtest
