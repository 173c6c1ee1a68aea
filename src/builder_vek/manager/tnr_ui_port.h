#pragma once
// The narrow door through which stores and managers reach the screen: toasts,
// snack bars, questions, sheets and navigation. The UI layer installs its
// implementation at start; tests install a recorder. Without one, requests are
// logged and answered with the "nothing shown" result.

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

struct TnrUiAlert_c {
  QString title = QString();
  QString contentStr = QString();
  // Empty texts take the popup's own defaults (" 确定 ", " 取消 " / " 关闭 ").
  QString textConfirm = QString();
  QString textCancel = QString();
  // With false the alert only has its close button and answers false.
  bool hasConfirm = true;
  bool enableDismissible = true;
};

class TnrUiPort {
public:
  virtual ~TnrUiPort() = default;

  // A short message at the top of the window; an empty text shows nothing.
  virtual void toast(const QString& text) = 0;
  // A timed notice with a title line and an optional second line.
  virtual void snackBar(const QString& title, const QString& text, int durationMs) = 0;
  // A question; true when the user confirmed, false when cancelled or dismissed.
  virtual QCoro::Task<bool> alert(TnrUiAlert_c alert) = 0;
  // A bottom sheet showing Markdown text; completes when the sheet has closed.
  virtual QCoro::Task<void> markdownSheet(QString title, QString markdown) = 0;
  // Opens a route by name; completes with the page's result (invalid for none).
  virtual QCoro::Task<QVariant> navigate(QString route, QVariant arguments) = 0;

  // The installed port, or the logging stand-in when none is installed.
  static TnrUiPort& instance();
  // Installs `port` (not owned; nullptr restores the stand-in).
  static void install(TnrUiPort* port);
};
