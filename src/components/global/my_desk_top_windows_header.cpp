/*
 * Builds the desktop title bar and routes each of its actions through the installed
 * MyDeskTopWindowHost. The constructor lays out a logo drag area, a slot for the pin button and
 * the minimise, maximise and close buttons. The pin button is rebuilt whenever the host relay or
 * the global store reports a change. Close reads the stored close behaviour and either exits,
 * hides the window, or shows an alert whose remember switch shares one heap bool with both alert
 * handlers. The handlers store the choice before they act on it.
 */
#include "components/global/my_desk_top_windows_header.h"

#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/componets/global/my_svg.h"
#include "components/global/my_desk_top_window_host.h"
#include "store/global_store.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace {

// The drag area: the logo at the bottom left; press and move starts a window move.
class MyDeskTopDragArea : public QWidget {
public:
  // Translucent and expanding, so it takes all the width between the left gap and the pin.
  MyDeskTopDragArea() {
    setObjectName("dragArea");
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    myKitAssetsInit();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = myDp(100);
    // The logo square is 100 design px and sits at the bottom-left corner, whatever the bar's
    // height is.
    const QRectF box(0, height() - side, side, side);
    QPainterPath clip;
    clip.addRoundedRect(box, MyRadius(15).x(), MyRadius(15).x());
    p.setClipPath(clip);
    QSvgRenderer r(QStringLiteral(":/images/logo-full.svg"));
    r.render(&p, box);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Only a left press arms a drag; any other button disarms it.
    pressed_ = e->button() == Qt::LeftButton;
    e->accept();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // The first move after a press starts one host drag and disarms the flag, so a single press
    // starts at most one drag.
    if (!pressed_) return;
    pressed_ = false;
    MyDeskTopWindowHost::instance().startDragging(window(), e->globalPosition().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent*) override { pressed_ = false; }

private:
  bool pressed_ = false;
};

// The remember switch of the exit alert.
class MyExitRememberRow : public QWidget {
public:
  // The bool is shared with the alert's handlers, so they read the switch as it stands when a
  // button is tapped.
  explicit MyExitRememberRow(std::shared_ptr<bool> value) : value_(std::move(value)) {
    setObjectName("rememberRow");
    setCursor(Qt::PointingHandCursor);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new MyTextCross("记住我的选择", {.maxLines = 1, .style = MyTextCrossStyle(42)}), 1);
    // Leaves room on the right for the painted switch: its 110 design px track plus a gap.
    h->addSpacing(myDpInt(140));
    setMinimumHeight(myDpInt(80));
  }
  bool value() const { return *value_; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& t = MyKitEnv::instance().theme();
    const double h = myDp(60), w = myDp(110);
    // The track is 110 by 60 design px, flush right and vertically centred; in an 80 px row its
    // top is at (80 - 60) / 2 = 10.
    const QRectF track(width() - w, (height() - h) / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(*value_ ? t.accentColor : t.switchTrackColor);
    p.drawRoundedRect(track, h / 2, h / 2);
    const double k = h - myDp(10);
    // The knob is 10 px smaller than the track height and inset 5 px: at the right end when on, at
    // the left end when off.
    const double x = *value_ ? track.right() - k - myDp(5) : track.left() + myDp(5);
    p.setBrush(*value_ ? QColor(Qt::white) : t.switchOffKnobColor);
    p.drawEllipse(QRectF(x, track.top() + myDp(5), k, k));
  }
  // A tap anywhere on the row flips it.
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    *value_ = !*value_;
    update();
  }

private:
  std::shared_ptr<bool> value_;
};

// Shared by both alert buttons: `background` tells hiding from exiting, and `window` is a QPointer
// because it may be gone by the time this runs.
QCoro::Task<void> myDeskTopExitChoice(bool background, std::shared_ptr<bool> remember, QPointer<QWidget> window) {
  auto& host = MyDeskTopWindowHost::instance();
  MyPopup::back();
  // With remember on, the store write is awaited before acting, so the choice is stored before
  // exitApp runs.
  if (*remember) {
    auto stored = host.setExitAppBtnClickEventType(background ? ExitAppBtnClickEventType_e::HideApp
                                                              : ExitAppBtnClickEventType_e::CloseApp);
    co_await std::move(stored);
  }
  if (background) {
    if (window) host.appBackground(window);
  } else {
    host.exitApp();
  }
}

QCoro::Task<void> myDeskTopTogglePin(QPointer<QWidget> window) {
  if (!window) co_return;
  // nullopt makes the host toggle the pin, and true asks for the on-top snack.
  auto set = MyDeskTopWindowHost::instance().setAlwaysTopWindow(window, std::nullopt, true);
  co_await std::move(set);
}

// Title-bar buttons are 100 design px with no shadow; the object name is the icon name.
MyBtn* myDeskTopBtn(const QString& icon, std::function<void()> tap) {
  MyBtnArgs a;
  a.svgName = icon;
  a.size = 100;
  a.shadow = false;
  a.onTap = std::move(tap);
  auto* b = new MyBtn(a);
  b->setObjectName(icon);
  return b;
}

}  // namespace

MyDeskTopWindowsHeader::MyDeskTopWindowsHeader(QWidget* parent) : QWidget(parent) {
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  h->addWidget(MySizedBox(30).build());
  drag_ = new MyDeskTopDragArea;
  h->addWidget(drag_, 1);
  pinSlot_ = new QWidget;
  auto* pl = new QHBoxLayout(pinSlot_);
  pl->setContentsMargins(0, 0, 0, 0);
  h->addWidget(pinSlot_, 0, Qt::AlignBottom);
  h->addWidget(MySizedBox(50).build());
  // The button lambdas capture a QPointer, so a tap that arrives after the header is destroyed
  // does nothing.
  QPointer<MyDeskTopWindowsHeader> self(this);
  h->addWidget(myDeskTopBtn("subtract", [self] {
                 if (self) MyDeskTopWindowHost::instance().minimize(self->window());
               }),
               0, Qt::AlignBottom);
  h->addWidget(MySizedBox(50).build());
  h->addWidget(myDeskTopBtn("expand", [self] {
                 if (!self) return;
                 auto& host = MyDeskTopWindowHost::instance();
                 // The expand button toggles: it unmaximises a maximised window and maximises any
                 // other.
                 if (host.isMaximized(self->window())) host.unmaximize(self->window());
                 else host.maximize(self->window());
               }),
               0, Qt::AlignBottom);
  h->addWidget(MySizedBox(50).build());
  h->addWidget(myDeskTopBtn("cancel", [self] {
                 if (self) self->onClose();
               }),
               0, Qt::AlignBottom);
  h->addWidget(MySizedBox(50).build());
  // The pin is built once here; later rebuilds replace it inside pinSlot_, so it keeps its place
  // in the row.
  rebuildPin();
  // The pin follows the global store (any change the host reports).
  connect(&MyDeskTopWindowHost::relay(), &MyDeskTopWindowHostRelay::changed, this,
          &MyDeskTopWindowsHeader::rebuildPin);
  // And every rebuild of the global store.
  if (GlobalStore* g = GlobalStore::to()) {
    // The listener captures a guard, so a store notification after the header is destroyed is
    // ignored.
    QPointer<MyDeskTopWindowsHeader> guard(this);
    g->addListener([guard] {
      if (guard) guard->rebuildPin();
    }, this);
  }
  myKitFollow(this, [this] { setFixedHeight(myDpInt(130)); });
}

void MyDeskTopWindowsHeader::rebuildPin() {
  // The old button is deleted later and not at once, which is safe if this runs from within its
  // own tap.
  if (pin_) pin_->deleteLater();
  QPointer<MyDeskTopWindowsHeader> self(this);
  // The icon reflects the host's current pin state: pin_l when the window is on top, pin_d
  // otherwise.
  const bool onTop = MyDeskTopWindowHost::instance().isAlwaysOnTop(window());
  pin_ = myDeskTopBtn(onTop ? "pin_l" : "pin_d", [self] {
    if (self) myDeskTopTogglePin(self->window());
  });
  pinSlot_->layout()->addWidget(pin_);
}

void MyDeskTopWindowsHeader::onClose() {
  auto& host = MyDeskTopWindowHost::instance();
  // An unknown value matches no case and does nothing.
  switch (host.exitAppBtnClickEventType()) {
    case ExitAppBtnClickEventType_e::CloseApp:
      host.exitApp();
      break;
    case ExitAppBtnClickEventType_e::HideApp:
      host.appBackground(window());
      break;
    case ExitAppBtnClickEventType_e::AskForUser:
      // The returned task is not awaited, so onClose returns while the alert is still shown.
      showExitAlert(window());
      break;
  }
}

QCoro::Task<void> MyDeskTopWindowsHeader::showExitAlert(QWidget* window) {
  // Starts off, so without a tap on the row neither button stores anything.
  auto remember = std::make_shared<bool>(false);
  QPointer<QWidget> win(window);
  MyAlertArgs a;
  a.content = MyPopup::buildAlertContentBlock(new MyExitRememberRow(remember));
  a.textCancel = "退出应用";
  a.textConfirm = "后台播放";
  // Cancel ("退出应用") exits and confirm ("后台播放") hides; both return an empty QVariant.
  a.onCancel = [remember, win] {
    myDeskTopExitChoice(false, remember, win);
    return QVariant();
  };
  a.onConfirm = [remember, win] {
    myDeskTopExitChoice(true, remember, win);
    return QVariant();
  };
  auto shown = MyPopup::showAlert(QStringLiteral("退出应用"), std::move(a));
  co_await std::move(shown);
}
