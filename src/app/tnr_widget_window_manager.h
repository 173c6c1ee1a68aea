/*
 * Declares the TnrWindowManager implementation that drives a single QWidget: it overrides every
 * getter and setter of the window API and watches the widget through eventFilter. The position,
 * fullscreen and always-on-top setters return QCoro tasks that callers can await, while the other
 * setters return at once.
 */
#pragma once
// The window services over a real top-level widget: Qt's window API, with the
// widget's move, resize and state changes turned into window events.

#include "manager/tnr_window_manager.h"

#include <QPointer>
#include <QWidget>

class TnrWidgetWindowManager : public TnrWindowManager {
  Q_OBJECT
public:
  explicit TnrWidgetWindowManager(QWidget* window, QObject* parent = nullptr);
  QWidget* window() const { return window_; }

  QCoro::Task<void> waitUntilReadyToShow(TnrWindowOptions_c options, std::function<QCoro::Task<void>()> ready) override;
  QPointF getPosition() const override;
  QCoro::Task<void> setPosition(QPointF position) override;
  QSizeF getSize() const override;
  void setSize(QSizeF size) override;
  bool isMaximized() const override;
  void maximize() override;
  void unmaximize() override;
  bool isMinimized() const override;
  void minimize() override;
  bool isVisible() const override;
  void show() override;
  void hide() override;
  void focus() override;
  bool isFocused() const override;
  bool isFullScreen() const override;
  QCoro::Task<void> setFullScreen(bool fullScreen) override;
  bool isAlwaysOnTop() const override;
  QCoro::Task<void> setAlwaysOnTop(bool onTop) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void setFlag(Qt::WindowType flag, bool on);
  // Held as a QPointer, so it reads as null once the widget is destroyed instead of dangling, and
  // window() can then return null.
  QPointer<QWidget> window_;
  bool wasMaximizedBeforeFullScreen_ = false;
};
