#pragma once
// A UI port that records every request and answers from a script, for engine
// and store tests that must not open windows.

#include "builder_vek/manager/tnr_ui_port.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tnrtest {

class RecordingUiPort : public TnrUiPort {
public:
  struct SnackBar {
    QString title, text;
    int durationMs = 0;
  };
  struct Navigation {
    QString route;
    QVariant arguments;
  };

  // Installs itself for its lifetime and restores the previous state after.
  RecordingUiPort();
  ~RecordingUiPort() override;

  void toast(const QString& text) override;
  void snackBar(const QString& title, const QString& text, int durationMs) override;
  QCoro::Task<bool> alert(TnrUiAlert_c alert) override;
  QCoro::Task<void> markdownSheet(QString title, QString markdown) override;
  QCoro::Task<QVariant> navigate(QString route, QVariant arguments) override;

  // What was shown, in order.
  QStringList toasts;
  QList<SnackBar> snackBars;
  QList<TnrUiAlert_c> alerts;
  QList<QPair<QString, QString>> sheets;
  QList<Navigation> navigations;

  // Answers for the next alerts (front first); empty: false.
  QList<bool> alertAnswers;
  // Result of every navigation.
  QVariant navigationResult;
};

}  // namespace tnrtest
