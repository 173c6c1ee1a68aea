/*
 * Each UI request appends its arguments to a public list in call order. The awaitable calls finish
 * at once with the scripted alertAnswers and navigationResult.
 */
#include "support/recording_ui_port.h"

namespace tnrtest {

RecordingUiPort::RecordingUiPort() { TnrUiPort::install(this); }
RecordingUiPort::~RecordingUiPort() {
  // Uninstalls only while it is still the installed port, so a port installed after it is not
  // cleared.
  if (&TnrUiPort::instance() == this) TnrUiPort::install(nullptr);
}

void RecordingUiPort::toast(const QString& text) {
  // Empty toasts are not recorded.
  if (!text.isEmpty()) toasts << text;
}

void RecordingUiPort::snackBar(const QString& title, const QString& text, int durationMs) {
  snackBars << SnackBar{title, text, durationMs};
}

QCoro::Task<bool> RecordingUiPort::alert(TnrUiAlert_c a) {
  alerts << a;
  co_return alertAnswers.isEmpty() ? false : alertAnswers.takeFirst();
}

QCoro::Task<void> RecordingUiPort::markdownSheet(QString title, QString markdown) {
  sheets << qMakePair(title, markdown);
  co_return;
}

QCoro::Task<QVariant> RecordingUiPort::navigate(QString route, QVariant arguments) {
  navigations << Navigation{route, arguments};
  co_return navigationResult;
}

}  // namespace tnrtest
