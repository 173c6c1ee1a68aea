#pragma once
// Where the program keeps its files.

#include <QString>

namespace TnrPaths {

// The private directory: the user's data folder (created when missing), or
// "./custom/documents/" when the system names none. Throws when it cannot be created.
QString privateDirectory();

// The cache base folder (the system's cache location).
QString cacheBaseDirectory();

// Creates `path` with its parents; the folders it creates are user-only (0700).
// Throws std::runtime_error when a file stands in the way or creation fails.
void ensurePrivateFolder(const QString& path);

}  // namespace TnrPaths
