/*
 * TempXdg saves HOME and the four XDG variables, points them at subfolders of its temporary
 * folder, and restores or unsets each one on destruction. childEnvironment hands the same values
 * to a child process and forces the offscreen platform.
 */
#include "support/test_env.h"

#include <QDir>
#include <QProcessEnvironment>

#include <cstdlib>

namespace tnrtest {

namespace {
const char* const kVars[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"};
}

TempXdg::TempXdg() {
  // A variable that was unset is saved as nullopt, so the destructor unsets it instead of leaving
  // it set to an empty value.
  for (const char* v : kVars) {
    if (qEnvironmentVariableIsSet(v))
      saved_[v] = qgetenv(v);
    else
      saved_[v] = std::nullopt;
  }
  const QString r = dir_.path();
  for (const char* sub : {"home", "data", "cache", "config", "runtime"})
    QDir().mkpath(r + "/" + sub);
  // Owner-only access, as the XDG base directory rules require for the runtime folder.
  QFile::setPermissions(r + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("HOME", (r + "/home").toUtf8());
  qputenv("XDG_DATA_HOME", dataHome().toUtf8());
  qputenv("XDG_CACHE_HOME", cacheHome().toUtf8());
  qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
  qputenv("XDG_RUNTIME_DIR", (r + "/runtime").toUtf8());
}

TempXdg::~TempXdg() {
  for (auto& [k, v] : saved_) {
    if (v)
      qputenv(k.constData(), *v);
    else
      qunsetenv(k.constData());
  }
}

QStringList TempXdg::childEnvironment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : kVars)
    env.insert(v, qEnvironmentVariable(v));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env.toStringList();
}

}  // namespace tnrtest
