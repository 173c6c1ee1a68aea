#pragma once
// The tap area of every clickable place: tap, long press and pan, with the
// hand cursor over the whole area while the global switch is on.

#include <QPoint>
#include <QTimer>
#include <QWidget>

class MyGestureDetector : public QWidget {
  Q_OBJECT
public:
  // On by default: detectors show the click cursor.
  static inline bool enableModifyMouseShowType = true;

  explicit MyGestureDetector(QWidget* child = nullptr, QWidget* parent = nullptr);

  // The child fills the area.
  void setChild(QWidget* child);
  QWidget* child() const { return child_; }
  // Whether taps are reported (and the hand cursor shown).
  void setTapEnabled(bool on);
  bool tapEnabled() const { return tapEnabled_; }

Q_SIGNALS:
  void tapped();
  void longPressed();
  void panStarted(QPoint globalPos);
  void panUpdated(QPoint globalPos, QPoint delta);
  void panEnded(QPoint globalPos);

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  virtual void onTap() { Q_EMIT tapped(); }

private:
  QWidget* child_ = nullptr;
  bool tapEnabled_ = true;
  bool pressed_ = false;
  bool panning_ = false;
  bool longFired_ = false;
  QPoint pressPos_, lastPos_;
  QTimer longTimer_;
};
