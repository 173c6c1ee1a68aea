#pragma once
// Start-up of the main role after its platform services: the store set-up,
// the first start phase (run once at the root view's first build) and the last
// start phase (run when the application view is ready), with the watchdog
// that removes the splash screen when the last phase never began.
//
// Steps that belong to stores and pages built elsewhere are hooks by name:
// their owners install them; a step without its hook is skipped with a config
// log line naming it, and the closing log line lists every skipped step.

#include "util_vek/eventvek_once.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

class MyAppState {
public:
  using Step = std::function<QCoro::Task<void>()>;

  static inline bool appStarted = false;
  static inline bool initAppLastDone = false;
  static inline bool disableAnimation = true;
  static EventvekOnce_c& initAppStartOnce();

  // Opens the database, creates the player and registers the global stores in their fixed order.
  static QCoro::Task<void> initStore();
  // First start phase; any failure shows the error screen "Start".
  static QCoro::Task<void> onInitAppStart();
  // Last start phase; each step is guarded: a failing step is logged at
  // severe and the steps after it still run.
  static QCoro::Task<void> onInitAppLast();
  // The watchdog's check (10 s after the first phase).
  static void onWatchdog();

  // ---- hooks ----
  // A named step; an installed hook replaces the built-in one (tests record through them).
  static std::map<QString, Step>& hooks();
  // Named yes/no questions of the phases (start-with-files, ffmpeg present, welcome plug-in on, ...).
  static std::map<QString, std::function<QCoro::Task<bool>()>>& conditions();
  // Where the phases go: the error screen, the splash, the rebuild request.
  static std::function<void(QString where, QString error, QString stack)>& showErrorScreen();
  static std::function<void()>& removeSplash();
  static int& watchdogMs();
  // PlaylistStore.playExternalFilelist: files dropped onto the window.
  static std::function<void(QStringList)>& playExternalFilelist();
  static QTimer* watchdog();

  // Steps skipped in this run (no hook), in order.
  static const QStringList& skippedSteps();
  // Names of the steps that ran or were skipped, in order (for the closing note and tests).
  static const QStringList& stepLog();
  static void resetForTest();

  // Runs a named step: its hook, or the built-in `fallback`, or a config log line when neither exists.
  static QCoro::Task<void> runStep(QString name, Step fallback = nullptr);
  static QCoro::Task<bool> askCondition(QString name, bool fallback);
};
