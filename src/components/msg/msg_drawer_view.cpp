/*
 * Shows a MsgStore as an overlay that rebuilds from the store on each of its update signals and on
 * each resize of the parent. Closed, the view covers the whole window, but a mask limits it to the
 * handle tab. Pressing and then moving past a small threshold turns into a drag: the newest icon
 * is painted under the pointer and the drop is handed to the store. Open, it paints a blurred,
 * tinted grab of the window behind a freshly built panel of message buttons, and it forwards taps,
 * removals, clears and closes to the store.
 */
#include "components/msg/msg_drawer_view.h"

#include "builder_vek/componets/global/my_overlay_manager.h"
#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/my_screen.h"
#include "builder_vek/componets/global/my_svg.h"
#include "builder_vek/store/my_kit_env.h"
#include "manager/tnr_view_str.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr double kHandleHeight = 120;  // design units
constexpr double kBtnDefSize = 128;

// Blurs by rendering the picture through a QGraphicsBlurEffect in a throwaway scene. The radius is
// twice sigma, so the drawer's sigma of 5 gives a radius of 10. A null source gives a null image.
QImage blurImage(const QImage& src, double sigma) {
  if (src.isNull()) return {};
  QGraphicsScene scene;
  QGraphicsPixmapItem item(QPixmap::fromImage(src));
  auto* blur = new QGraphicsBlurEffect;
  blur->setBlurRadius(sigma * 2);
  item.setGraphicsEffect(blur);
  scene.addItem(&item);
  QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  scene.render(&p, QRectF(), QRectF(0, 0, src.width(), src.height()));
  p.end();
  // The item lives on the stack, so it is taken out of the scene before the scene's destructor,
  // which deletes its items, can run.
  scene.removeItem(&item);
  return out;
}

}  // namespace

MsgDrawerView::MsgDrawerView(MsgStore* store, QWidget* parent) : QWidget(parent), store_(store) {
  setObjectName("MsgDrawerView");
  setAttribute(Qt::WA_NoSystemBackground);
  if (store_) connect(store_, &MyRxControllerBase::updateRequested, this, [this] { rebuild(); });
  // Watches the parent's resizes so that the geometry and the handle mask follow the window.
  if (parent) parent->installEventFilter(this);
  rebuild();
}

void MsgDrawerView::installOverlayHook() {
  // Views made by the hook start without a parent, so the constructor's rebuild and filter had
  // nothing to work on; both are redone after insertion. If the overlay manager refuses the view,
  // the view is deleted and the hook reports false.
  MsgStore::hooks().insertOverlay = [] {
    QWidget* root = MyOverlayManager::getState();
    MsgStore* store = MsgStore::to();
    if (!root || !store) return false;
    auto* view = new MsgDrawerView(store);
    if (!MyOverlayManager::insert(view)) {
      delete view;
      return false;
    }
    root->installEventFilter(view);
    view->rebuild();
    return true;
  };
  MsgStore::hooks().hasOverlayContext = [] { return MyOverlayManager::getState() != nullptr; };
}

bool MsgDrawerView::eventFilter(QObject* o, QEvent* e) {
  // Only resizes of the parent widget count, so the filter on the overlay root acts only when the
  // root is also the parent. Returning false lets the parent handle the event as well.
  if (o == parentWidget() && e->type() == QEvent::Resize) rebuild();
  return false;
}

QRect MsgDrawerView::handleRect() const {
  if (!store_ || !parentWidget()) return {};
  const int h = myDpInt(kHandleHeight) + 20;
  const int count = int(store_->msgMap.size());
  const int textW = fontMetrics().horizontalAdvance(QString::number(count));
  // The width is an outer inset of 10 and an inner one of 10 on each side, the count text, a gap
  // of 10 and the icon at two thirds of the handle height. With myDpInt(kHandleHeight) at 120 and
  // a count 14 px wide, that is 10+10+14+10+80+10+10 = 144 wide and 140 high.
  const int w = 10 + 10 + textW + 10 + myDpInt(kHandleHeight) * 2 / 3 + 10 + 10;
  const int x = store_->direction == PositionDirection_e::Left ? 0 : parentWidget()->width() - w;
  return QRect(x, int(store_->top), w, h);
}

void MsgDrawerView::rebuild() {
  if (!store_ || !parentWidget()) {
    hide();
    return;
  }
  store_->onBuild();
  if (store_->isPanelVisible()) {
    // The backdrop is grabbed only on the switch from closed to open; rebuilds while open keep the
    // first grab. The view is hidden first so the grab shows the window without it.
    if (!open_) {
      // The blurred picture of what lies under the panel.
      hide();
      blurred_ = blurImage(parentWidget()->grab().toImage(), 5);
    }
    open_ = true;
    // With no mask the whole window takes clicks, which is how a tap outside the panel's buttons
    // reaches mouseReleaseEvent.
    clearMask();
    setGeometry(parentWidget()->rect());
    buildPanel();
    show();
    raise();
  } else if (store_->isHandleVisible()) {
    open_ = false;
    delete panel_;
    panel_ = nullptr;
    // The view covers the window; only the handle takes clicks.
    setGeometry(parentWidget()->rect());
    // During a drag the mask is off, so moves are seen and the icon can be drawn anywhere.
    // Otherwise clicks outside the handle go through to the widgets below.
    if (dragging_) clearMask();
    else setMask(QRegion(handleRect()));
    show();
    raise();
  } else {
    open_ = false;
    delete panel_;
    panel_ = nullptr;
    hide();
  }
  update();
}

void MsgDrawerView::buildPanel() {
  // The panel is rebuilt from scratch on every rebuild while open, so the list mirrors the store's
  // msgMap.
  delete panel_;
  panel_ = new QWidget(this);
  panel_->setObjectName("msgPanel");
  panel_->setGeometry(rect());
  auto* col = new QVBoxLayout(panel_);
  col->setContentsMargins(0, 0, 0, 0);
  // Stretch 1, header, list with stretch 2, stretch 1: the list takes about half of the height the
  // header leaves, centred.
  col->addStretch(1);
  auto* header = new QWidget(panel_);
  header->setFixedHeight(myDpInt(200));
  auto* hrow = new QHBoxLayout(header);
  auto* count = new QLabel(" " + QString::number(store_->msgMap.size()) + " " + TnrViewStr_e::tip_msg_num(), header);
  count->setObjectName("msgCount");
  // Plain text, so a translated label is never read as markup.
  count->setTextFormat(Qt::PlainText);
  hrow->addStretch(1);
  hrow->addWidget(count);
  hrow->addStretch(1);
  // The taps hold a QPointer, so a tap after the store is gone does nothing.
  QPointer<MsgStore> store = store_;
  MyBtnArgs clear;
  clear.svgName = "cancelAll";
  clear.text = TnrViewStr_e::btn_msgClear();
  clear.onTap = [store] {
    if (store) store->clearRemovable();
  };
  auto* clearBtn = new MyBtn(clear, header);
  clearBtn->setObjectName("msgClear");
  hrow->addWidget(clearBtn);
  hrow->addStretch(1);
  col->addWidget(header);

  auto* scroll = new QScrollArea(panel_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet("background: transparent;");
  auto* listHost = new QWidget;
  listHost->setAttribute(Qt::WA_TranslucentBackground);
  list_ = new QVBoxLayout(listHost);
  for (const auto& [id, item] : store_->msgMap) {
    auto* row = new QWidget(listHost);
    row->setFixedHeight(myDpInt(180));
    auto* r = new QHBoxLayout(row);
    r->addStretch(1);
    MyBtnArgs a;
    a.svgName = item.svgName.value_or(QString());
    // A named svg wins; the image is used only when no name is set.
    if (!item.svgName) a.svgImg = item.svgImg.value_or(QString());
    a.text = item.text;
    a.selected = item.selected;
    const int msgId = id;
    a.onTap = [store, msgId] {
      if (store) store->tapItem(msgId);
    };
    auto* btn = new MyBtn(a, row);
    btn->setObjectName(QStringLiteral("msgItem_%1").arg(id));
    r->addWidget(btn);
    if (item.enableRemove) {
      MyBtnArgs rm;
      rm.svgName = "cancel";
      rm.onTap = [store, msgId] {
        if (store) store->remove(msgId);
      };
      auto* rmBtn = new MyBtn(rm, row);
      rmBtn->setObjectName(QStringLiteral("msgRemove_%1").arg(id));
      r->addWidget(rmBtn);
    }
    r->addStretch(1);
    list_->addWidget(row);
  }
  list_->addStretch(1);
  scroll->setWidget(listHost);
  col->addWidget(scroll, 2);
  col->addStretch(1);
  panel_->show();
}

void MsgDrawerView::paintEvent(QPaintEvent*) {
  if (!store_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto& env = MyKitEnv::instance();
  if (open_) {
    if (!blurred_.isNull()) p.drawImage(rect(), blurred_);
    // The blurred grab is drawn, then a half-transparent white or dark tint chosen by theme. The
    // panel widgets paint themselves on top.
    QColor tint = env.isLight() ? QColor(Qt::white) : QColor(0xFF2F363E);
    tint.setAlphaF(0.5);
    p.fillRect(rect(), tint);
    return;
  }
  if (dragging_) {
    // While dragging only the newest icon follows the pointer.
    if (const MsgItem_c* n = store_->newest()) {
      const int s = myDpInt(kHandleHeight) * 2 / 3;
      // The icon is svgName, else svgImg; if both are unset, nothing is drawn.
      const QString icon = n->svgName.value_or(n->svgImg.value_or(QString()));
      if (!icon.isEmpty()) p.drawPixmap(dragPos_ - QPoint(s / 2, s / 2), MySvg::pixmap(icon, QSizeF(s, s), env.theme().iconColor));
    }
    return;
  }
  const QRectF r = QRectF(handleRect());
  const double radius = 50;
  QPainterPath tab;
  const bool left = store_->direction == PositionDirection_e::Left;
  // Corners rounded only on the side away from the edge.
  tab.setFillRule(Qt::WindingFill);
  // With winding fill, the rounded rectangle joined with a plain half on the edge side gives
  // square corners at the edge once simplified. On the left edge, the left corners are square and
  // the right ones stay round.
  tab.addRoundedRect(r, radius, radius);
  tab.addRect(left ? QRectF(r.left(), r.top(), r.width() / 2, r.height()) : QRectF(r.center().x(), r.top(), r.width() / 2, r.height()));
  p.fillPath(tab.simplified(), env.isLight() ? QColor(Qt::white) : QColor(Qt::black));
  const QRectF pill = r.adjusted(10, 10, -10, -10);
  p.setPen(Qt::NoPen);
  p.setBrush(env.isLight() ? QColor(0xFFF5F5F5) : QColor(0xFF2F363E));
  // A radius of half the height makes the pill's ends fully round.
  p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  p.setPen(env.theme().mainTextColor);
  const QString count = QString::number(store_->msgMap.size());
  const int textW = fontMetrics().horizontalAdvance(count);
  p.drawText(QRectF(pill.left() + 10, pill.top(), textW, pill.height()), Qt::AlignVCenter, count);
  if (const MsgItem_c* n = store_->newest()) {
    const int s = int(pill.height() * 2 / 3);
    const QString icon = n->svgName.value_or(n->svgImg.value_or(QString()));
    if (!icon.isEmpty())
      p.drawPixmap(QPointF(pill.left() + 10 + textW + 10, pill.center().y() - s / 2.0),
                   MySvg::pixmap(icon, QSizeF(s, s), env.theme().iconColor));
  }
}

void MsgDrawerView::mousePressEvent(QMouseEvent* e) {
  pressPos_ = e->globalPosition().toPoint();
  e->accept();
}

void MsgDrawerView::mouseMoveEvent(QMouseEvent* e) {
  if (open_ || !parentWidget()) return;
  // A drag starts only once the pointer has moved more than 8 px (Manhattan) from the press;
  // smaller moves still count as a tap. Dropping the mask lets the whole window receive the rest
  // of the drag.
  if (!dragging_ && (e->globalPosition().toPoint() - pressPos_).manhattanLength() > 8) {
    dragging_ = true;
    clearMask();
  }
  if (dragging_) {
    dragPos_ = e->position().toPoint();
    update();
  }
}

void MsgDrawerView::mouseReleaseEvent(QMouseEvent* e) {
  if (!store_) return;
  if (open_) {
    // A tap on the panel outside a button closes the drawer.
    store_->spreadClose();
    return;
  }
  if (dragging_) {
    // This is cleared before the store is told, so a rebuild caused by the drop sets the handle
    // mask again.
    dragging_ = false;
    const QPoint drop = e->position().toPoint();
    const double inset = 0;
    // The store gets the drop point in view coordinates, the window size, no inset and the button
    // size, and it decides where the handle goes.
    store_->dropHandle(QPointF(drop), QSizeF(parentWidget()->size()), inset, myDp(kBtnDefSize));
    return;
  }
  // A plain tap counts only inside the handle.
  if (handleRect().contains(e->position().toPoint())) store_->tapHandle();
}
