#pragma once
// The screens of the first-run, update and notice checks as the settings store
// asks for them. The UI layer installs the real sheets; without them the
// store falls back to the plain UI port (alert, Markdown sheet, snack bar).

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

struct SettingUpdateSheet_c {
  QString versionStr;
  bool important = false;
  bool necessary = false;  // no ignore / later buttons, not dismissible
  QString markdown;        // the change log
  std::function<void()> onUpdate;  // opens the client download page; the sheet stays
  std::function<void()> onIgnore;  // skips this version; the sheet closes
};

struct SettingProcedureViews_c {
  // The agreement alert; true when "同意并进入" was chosen.
  std::function<QCoro::Task<bool>(QString text)> agreement;
  // Completes when the sheet has closed.
  std::function<QCoro::Task<void>(SettingUpdateSheet_c sheet)> updateSheet;
  // The notice sheet with its " 知道了 " button, which runs onKnown and closes it.
  std::function<QCoro::Task<void>(QString markdown, std::function<void()> onKnown)> noticeSheet;
  // A snack bar with one button; completes when the bar has closed.
  std::function<QCoro::Task<void>(QString title, QString text, QString button, std::function<void()> onTap)> snackBar;

  static SettingProcedureViews_c& instance();
};
