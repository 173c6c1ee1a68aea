#pragma once
// The message drawer's view in the root overlay: closed, a handle on the left
// or right edge with the message count and the newest icon (tap: open, or run
// the only message; drag: move to the other edge or another height); open, a
// blurred panel listing every message with its remove button and "清空".

#include "store/msg_store.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

class MsgDrawerView : public QWidget {
  Q_OBJECT
public:
  explicit MsgDrawerView(MsgStore* store, QWidget* parent = nullptr);

  // Rebuilds from the store (runs on every update of the store).
  void rebuild();
  QRect handleRect() const;
  bool isOpen() const { return open_; }
  QWidget* panel() const { return panel_; }

  // Installs the store's overlay hook so MsgStore.initDo inserts this view.
  static void installOverlayHook();

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void buildPanel();
  QPointer<MsgStore> store_;
  QWidget* panel_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  bool open_ = false;
  bool dragging_ = false;
  QPoint pressPos_;
  QPoint dragPos_;
  QImage blurred_;
};
