/*
 * Resolves the program's data and cache folders and creates them on demand with owner-only
 * permissions. Both getters fall back to a folder under the working directory when Qt names no
 * standard location, then pass the path through ensurePrivateFolder, which walks up to the first
 * existing ancestor and creates the missing folders from the top down.
 */
#include "util/tnr_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace TnrPaths {

void ensurePrivateFolder(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  QStringList toCreate;
  QString cur = clean;
  while (!cur.isEmpty()) {
    QFileInfo fi(cur);
    if (fi.exists()) {
      if (!fi.isDir()) throw std::runtime_error(("not a folder: " + cur).toStdString());
      break;
    }
    // Prepending orders the list outermost first, so each mkdir finds its parent; e.g. for a/b/c
    // with only a present the list becomes [a/b, a/b/c].
    toCreate.prepend(cur);
    const QString parent = fi.path();
    if (parent == cur) break;
    cur = parent;
  }
  for (const auto& dir : toCreate) {
    // A failed mkdir is accepted when the path is a folder afterwards.
    if (!QDir().mkdir(dir) && !QFileInfo(dir).isDir())
      throw std::runtime_error(("cannot create folder: " + dir).toStdString());
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}

QString privateDirectory() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) base = QDir::currentPath() + "/custom/documents/";
  ensurePrivateFolder(base);
  return QDir::cleanPath(base);
}

QString cacheBaseDirectory() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (base.isEmpty()) base = QDir::currentPath() + "/custom/cache/";
  ensurePrivateFolder(base);
  return QDir::cleanPath(base);
}

}  // namespace TnrPaths
