#pragma once
// The log files: error.log for warnings and errors, info.log for the rest.

#include <QString>

class TnrLogger {
public:
  static constexpr qint64 kMaxStartSize = 7340031;  // one byte under 7 MiB

  // Opens both files (emptying one that grew past the limit) and routes every
  // record to them. Throws std::runtime_error when a file cannot be opened.
  static void initDo();
  // Stops writing and closes the files (tests and shutdown).
  static void close();

  static QString errLogFile();
  static QString infoLogFile();
  static QString logFolder();
};

// Sends the toolkit's critical and fatal messages into the log (SEVERE, global
// logger), still printing them as before.
void tnrRouteQtMessagesToLog();
