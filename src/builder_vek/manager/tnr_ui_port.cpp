/*
 * Resolves the port that callers reach: the installed one when set, otherwise a function-local
 * default that logs a warning naming each request and returns its "nothing shown" result.
 */
#include "builder_vek/manager/tnr_ui_port.h"

#include "util_vek/loggervek.h"

namespace {

class TnrUiPortNull final : public TnrUiPort {
public:
  void toast(const QString& text) override { log("toast", {text}); }
  void snackBar(const QString& title, const QString& text, int) override { log("snackBar", {title, text}); }
  // Answers false, as a cancelled question does, so callers take their no-confirm path.
  QCoro::Task<bool> alert(TnrUiAlert_c a) override {
    log("alert", {a.title, a.contentStr});
    co_return false;
  }
  QCoro::Task<void> markdownSheet(QString title, QString) override {
    log("markdownSheet", {title});
    co_return;
  }
  QCoro::Task<QVariant> navigate(QString route, QVariant) override {
    log("navigate", {route});
    co_return QVariant();
  }

private:
  static void log(const QString& what, const QStringList& msg) {
    Loggervek("TnrUiPort").warning("界面未就绪:" + what, msg);
  }
};

// Not owned; install replaces it without deleting the previous port.
TnrUiPort* tnrUiPortInstalled = nullptr;

}  // namespace

TnrUiPort& TnrUiPort::instance() {
  static TnrUiPortNull fallback;
  // Checked on every call, so an install or a reset to nullptr takes effect at the next request;
  // references taken earlier keep the old port.
  return tnrUiPortInstalled ? *tnrUiPortInstalled : fallback;
}

void TnrUiPort::install(TnrUiPort* port) { tnrUiPortInstalled = port; }
