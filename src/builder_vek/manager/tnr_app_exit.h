#pragma once
// The graceful end of the application: steps registered by the parts that own
// state (settings writes, the engine, the overlay, the database) run in their
// stage order, each failure logged and the rest still run, then the event
// loop ends with the exit code. The database's own steps are there from the
// start: every write queued so far (settings are written without waiting) is
// awaited, and the database is closed last.

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class TnrAppExit_c : public QObject {
  Q_OBJECT
public:
  // Lower stages run first: flush writes before disposing the engine, close the database last.
  enum Stage { FlushSettings = 10, DisposeEngine = 20, DisposeOverlay = 30, CloseDatabase = 40 };

  static TnrAppExit_c& instance();
  TnrAppExit_c();

  void addStep(int stage, const QString& name, std::function<QCoro::Task<void>()> step);
  // Drops every step, the database's too.
  void clearSteps() { steps_.clear(); }
  // Tests only: the state of a fresh start (database steps, no quit hook, not exiting).
  void resetForTest();
  bool isExiting() const { return exiting_; }

  // Runs the steps once and then quits; a second call while exiting does nothing.
  void exitApp(int code = 0);
  QCoro::Task<void> runSteps();

  // What ends the loop; tests replace it.
  std::function<void(int)> quit = nullptr;

Q_SIGNALS:
  void exited(int code);

private:
  void setDefaults();
  struct Step {
    int stage;
    QString name;
    std::function<QCoro::Task<void>()> run;
  };
  std::vector<Step> steps_;
  bool exiting_ = false;
};
