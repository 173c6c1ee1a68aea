#pragma once
// The UI port backed by MyPopup: how stores show toasts, snack bars, questions
// and sheets. Navigation goes to the navigator installed by the route layer.

#include "builder_vek/manager/tnr_ui_port.h"

#include <functional>

class MyPopupUiPort : public TnrUiPort {
public:
  static MyPopupUiPort& instance();

  // Opens a route; set by the navigation layer when it starts.
  std::function<QCoro::Task<QVariant>(QString, QVariant)> navigator = nullptr;

  void toast(const QString& text) override;
  void snackBar(const QString& title, const QString& text, int durationMs) override;
  QCoro::Task<bool> alert(TnrUiAlert_c alert) override;
  QCoro::Task<void> markdownSheet(QString title, QString markdown) override;
  QCoro::Task<QVariant> navigate(QString route, QVariant arguments) override;
};
