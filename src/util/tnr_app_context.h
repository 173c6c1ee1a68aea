#pragma once
// Process-wide facts set once at start: the command line and the role, and the
// hand-over point for argument lists sent by later starts.

#include <QObject>
#include <QStringList>

class TnrAppContext : public QObject {
  Q_OBJECT
public:
  static TnrAppContext& instance();

  // The arguments after the program path, unchanged.
  QStringList appArg;
  bool isMainApp = true;

  void receiveLaterStart(const QStringList& args) { Q_EMIT laterStartArgs(args); }

Q_SIGNALS:
  // A later start of the main role handed over its argument list.
  void laterStartArgs(const QStringList& args);
};
