/*
 * Implements the popup entry points on top of file-level state: the overlay host, the one easy
 * overlay (toast, success, error, info or loading) shown now, and a list of guarded popup routes.
 * Toasts and snack bars are made directly over the host. Alerts and sheets build a card, wrap it
 * in a MyPopupRoute with a placement function, and go through pushRoute, which registers the
 * route, opens it, keeps overlays above it, waits until it ends, then unregisters it and closes
 * the page scope. Selection sheets build on showBottomSheetBase, and their results come back
 * through shared pointers that tap handlers fill before the route ends.
 */
#include "builder_vek/componets/global/my_popup.h"

#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/my_color_picker.h"
#include "builder_vek/componets/global/my_easy_overlay.h"
#include "builder_vek/componets/global/my_markdown.h"
#include "builder_vek/componets/global/my_popup_route.h"
#include "builder_vek/componets/global/my_popup_select_list.h"
#include "builder_vek/componets/global/my_scroll_view.h"
#include "builder_vek/componets/global/my_svg.h"
#include "builder_vek/componets/global/my_text_inner_line.h"
#include "util_vek/loggervek.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <cmath>

namespace {

// Guarded, so it reads as null once the host widget is destroyed; every show path checks it first.
QPointer<QWidget> myPopupHost;
// At most one easy overlay is tracked; each new show replaces it, and the pointer turns null once
// that overlay is deleted.
QPointer<MyEasyOverlay> myPopupEasy;
// Routes pushed and not yet ended, oldest first; back, openRouteCount and topRoute scan from the
// end and skip null or closing entries.
QList<QPointer<MyPopupRoute>> myPopupRoutes;

// One logger for the whole file, made on first use.
Loggervek& myPopupLog() {
  static Loggervek log("MyPopup");
  return log;
}

// The square close button of sheets: the icon "cancel" on a tile.
class MyPopupCloseBtn : public MyGestureDetector {
public:
  explicit MyPopupCloseBtn(QColor tile) : tile_(tile) {
    setObjectName("sheetClose");
    setAttribute(Qt::WA_TranslucentBackground);
    myKitFollow(this, [this] { setFixedSize(myDpInt(72), myDpInt(72)); });
  }

protected:
  // Fills the widget with a rounded tile in tile_ and centres the theme-coloured cancel icon at
  // half the width and height; a 72 px square button gets a 36 px icon drawn at (18, 18).
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tile_);
    const double r = MyRadius(18).x();
    p.drawRoundedRect(rect(), r, r);
    const QSizeF icon(width() * 0.5, height() * 0.5);
    // Passing devicePixelRatioF renders the pixmap at the screen's density rather than at logical
    // size.
    const QPixmap pm = MySvg::pixmap("cancel", icon, MyKitEnv::instance().theme().iconColor, MyBoxFit::Contain,
                                     devicePixelRatioF());
    p.drawPixmap(QPointF((width() - icon.width()) / 2, (height() - icon.height()) / 2), pm);
  }

private:
  QColor tile_;
};

// Closes the route that holds `w`.
void myPopupCloseRouteOf(QWidget* w) {
  // Starts at w itself and walks up the parents, closing only the nearest MyPopupRoute; when w is
  // not inside a route nothing happens.
  for (QWidget* p = w; p; p = p->parentWidget()) {
    if (auto* r = qobject_cast<MyPopupRoute*>(p)) {
      r->close();
      return;
    }
  }
}

// With no host the text is only logged, and the action widget, which the overlay would have taken,
// is scheduled for deletion instead of being left without a parent.
void myPopupShowEasy(MyEasyOverlay::Kind kind, const QString& text, int ms, QWidget* action = nullptr,
                     bool dismissOnTap = false) {
  if (!myPopupHost) {
    myPopupLog().info("无浮层宿主", {text});
    if (action) action->deleteLater();
    return;
  }
  if (myPopupEasy) {
    // One thing at a time: the new one replaces the one shown.
    myPopupEasy->dismiss(false);
  }
  // Recorded so that easyText, isEasyLoading, closeEasy and setStyle act on this overlay from now
  // on.
  auto* o = new MyEasyOverlay(myPopupHost, kind, text, ms, action, dismissOnTap);
  myPopupEasy = o;
  o->present();
}

// Runs an async confirm callback and keeps its value; by-value parameters live in the frame.
QCoro::Task<void> myPopupRunConfirmAsync(std::function<QCoro::Task<QVariant>()> f, std::shared_ptr<QVariant> result) {
  // result is shared with the alert, which reads the value after the route has ended and this
  // frame is gone.
  auto work = f();
  *result = co_await std::move(work);
}

// Only an explicit false from tap keeps the sheet open; no callback, nullopt or true stores index
// and closes the route around content. For example, tap answering nullopt for row 2 leaves 2 in
// result and closes the sheet.
QCoro::Task<void> myPopupRunSelectTap(std::function<QCoro::Task<std::optional<bool>>(int)> tap, int index,
                                      std::shared_ptr<std::optional<int>> result, QPointer<QWidget> content) {
  std::optional<bool> answer;
  if (tap) {
    auto asked = tap(index);
    answer = co_await std::move(asked);
  }
  // An empty optional compares unequal to false, so only a held false returns here.
  if (answer == false) co_return;
  *result = index;
  // The content may have been destroyed while tap was awaited; the guarded pointer then skips the
  // close.
  if (content) myPopupCloseRouteOf(content);
}

// A failing loader is logged and rows stays empty, so the list is still updated, just with no
// rows.
QCoro::Task<void> myPopupFillListInfo(std::function<QCoro::Task<std::vector<MySettingListItemData_c>>()> loader,
                                      QPointer<MySettingListController> ctrl) {
  std::vector<MySettingListItemData_c> rows;
  try {
    auto load = loader();
    rows = co_await std::move(load);
  } catch (const std::exception& e) {
    myPopupLog().severe("MyPopup.showListInfo", {QString::fromUtf8(e.what())});
  }
  // The sheet (and its controller) may be gone by now.
  if (!ctrl) co_return;
  // Rows without info text get a placeholder.
  for (auto& r : rows)
    if (r.infoCross.isEmpty()) r.infoCross = "『未知』";
  ctrl->update_list(std::move(rows), false);
  ctrl->setIsAllShimmer();
}

// The title takes the spare width. When it is centred and a close button is shown, an empty 72 by
// 72 box on the left balances the button on the right so the title stays centred in the row.
QWidget* myPopupSheetHeader(const QString& title, bool centred, bool closeBtn, QColor tile) {
  auto* header = new QWidget;
  auto* h = new QHBoxLayout(header);
  h->setContentsMargins(MyEdgeInsets::symmetric(40, 30).toMargins());
  if (centred && closeBtn) h->addWidget(MySizedBox(72, 72).build());
  auto* t = new MyTextInnerLine(title, 20, centred ? Qt::AlignCenter : Qt::AlignLeft);
  t->setObjectName("sheetTitle");
  h->addWidget(t, 1);
  if (closeBtn) {
    auto* c = new MyPopupCloseBtn(tile);
    // The header is the context object, so the connection goes away with it; the tap closes
    // whichever route holds the header.
    QObject::connect(c, &MyGestureDetector::tapped, header, [header] { myPopupCloseRouteOf(header); });
    h->addWidget(c);
  }
  return header;
}

}  // namespace

// Function-local statics: made on first call and shared by every caller, so values changed before
// use apply everywhere.
MyPopup::Timing& MyPopup::timing() {
  static Timing t;
  return t;
}

MyPopup::ScopeHooks& MyPopup::scopeHooks() {
  static ScopeHooks h;
  return h;
}

void MyPopup::setOverlayHost(QWidget* host) { myPopupHost = host; }
QWidget* MyPopup::overlayHost() { return myPopupHost; }

// ---- toasts and loading

void MyPopup::showEasyToast(const QString& text) {
  // An empty text shows nothing and leaves what is shown alone.
  if (text.isEmpty()) return;
  // Toasts use toastMs; success, error and info all share successMs.
  myPopupShowEasy(MyEasyOverlay::Kind::Toast, text, timing().toastMs);
}

void MyPopup::showEasySuccess(const QString& text) {
  myPopupShowEasy(MyEasyOverlay::Kind::Success, text, timing().successMs);
}
void MyPopup::showEasyError(const QString& text) { myPopupShowEasy(MyEasyOverlay::Kind::Error, text, timing().successMs); }
void MyPopup::showEasyInfo(const QString& text) { myPopupShowEasy(MyEasyOverlay::Kind::Info, text, timing().successMs); }

void MyPopup::setStyle() {
  // New overlay views read the theme when they are made; restyle what is shown now.
  if (myPopupEasy) myPopupEasy->restyle();
}

// dismissOnTap left unset means false; the action widget goes to the overlay, or is deleted when
// there is no host.
void MyPopup::showEasyLoading(const QString& text, QWidget* action, std::optional<bool> dismissOnTap) {
  myPopupShowEasy(MyEasyOverlay::Kind::Loading, text, 0, action, dismissOnTap.value_or(false));
}

// Waits closeDelayMs first when it is positive, then dismisses whatever overlay is current at that
// moment, which may be newer than the one shown at the call. No delay, zero or a negative value
// dismisses without suspending.
QCoro::Task<void> MyPopup::closeEasy(bool animation, std::optional<int> closeDelayMs) {
  if (closeDelayMs && *closeDelayMs > 0) {
    // The timer lives in the coroutine frame and the frame resumes on its timeout.
    QTimer t;
    t.setSingleShot(true);
    t.start(*closeDelayMs);
    co_await t;
  }
  if (myPopupEasy) myPopupEasy->dismiss(animation);
}

// An overlay being dismissed counts as gone, so its text already reads empty.
QString MyPopup::easyText() {
  if (!myPopupEasy || myPopupEasy->isDismissing()) return {};
  return myPopupEasy->text();
}

bool MyPopup::isEasyLoading() {
  return myPopupEasy && !myPopupEasy->isDismissing() && myPopupEasy->kind() == MyEasyOverlay::Kind::Loading;
}

// Shows the loading overlay with title and closes it after loadingMinMs; no work is attached.
QCoro::Task<void> MyPopup::showEasyLoadingFuture(QString title) {
  showEasyLoading(title);
  auto close = closeEasy(true, timing().loadingMinMs);
  co_await std::move(close);
}

// ---- snack bars

std::shared_ptr<MySnackBarController> MyPopup::showSnackBar(const QString& title, const QString& text, QWidget* button,
                                                            int durationMs, QWidget* icon) {
  // A controller is returned even with no host; it is marked closed at once and the handed widgets
  // are scheduled for deletion.
  auto c = std::make_shared<MySnackBarController>();
  if (!myPopupHost) {
    myPopupLog().info("无浮层宿主", {title, text});
    if (button) button->deleteLater();
    if (icon) icon->deleteLater();
    c->markClosed();
    return c;
  }
  auto* bar = new MySnackBar(myPopupHost, title, text, button, icon, durationMs, c);
  bar->setObjectName("snackBar");
  bar->present();
  return c;
}

QCoro::Task<bool> MyPopup::showSnackBarConfirm(const QString& text, const QString& title, const QString& btnName,
                                               int durationMs) {
  // Both are shared with the button's tap handler, which outlives this frame. holder is filled
  // only after showSnackBar returns, because the button must exist before the controller does; the
  // weak_ptr keeps the handler from holding the controller alive.
  auto answered = std::make_shared<bool>(false);
  auto holder = std::make_shared<std::weak_ptr<MySnackBarController>>();
  MyBtnArgs a;
  a.text = btnName;
  a.size = 100;
  a.shadow = false;
  a.onTap = [answered, holder] {
    // The first tap answers and closes; later taps do nothing.
    if (*answered) return;
    *answered = true;
    if (auto c = holder->lock()) c->close();
  };
  auto* btn = new MyBtn(a);
  btn->setObjectName("snackButton");
  auto c = showSnackBar(title, text, btn, durationMs);
  *holder = c;
  // True only when the button was tapped before the bar closed; a timeout or any other close
  // yields false.
  auto closed = MySnackBarController::waitClosed(c);
  co_await std::move(closed);
  co_return *answered;
}

// ---- routes

QCoro::Task<void> MyPopup::pushRoute(MyPopupRoute* route) {
  // The scope comes from pageInto when set and stays nullopt otherwise. The route's ended signal
  // sets end->ended through a direct connection, so an end during open() is already visible when
  // it is checked below. After the end or a failure the route is unregistered and pageBack gets
  // the scope.
  std::optional<int> scope;
  QPointer<MyPopupRoute> guard(route);
  try {
    if (scopeHooks().pageInto) scope = scopeHooks().pageInto();
    myPopupRoutes << guard;
    auto end = std::make_shared<MyPopupRouteEnd>();
    QObject::connect(route, &MyPopupRoute::ended, end.get(), &MyPopupRouteEnd::finish, Qt::DirectConnection);
    route->open();
    // Toasts, the loading overlay and snack bars stay above every sheet and alert.
    if (myPopupHost) {
      for (auto* bar : myPopupHost->findChildren<MySnackBar*>(Qt::FindDirectChildrenOnly)) bar->raise();
    }
    if (myPopupEasy) myPopupEasy->raise();
    // The route may have ended during open() or been deleted; waiting for finished then would
    // never resume, hence the three checks.
    if (guard && !guard->hasEnded() && !end->ended) {
      auto ended = qCoro(end.get(), &MyPopupRouteEnd::finished);
      co_await std::move(ended);
    }
  } catch (const std::exception& e) {
    myPopupLog().severe("MyPopup.pushRoute", {QString::fromUtf8(e.what())});
    if (guard) guard->close();
  }
  // removeAll compares pointers; when the route was deleted guard is null and this removes
  // nothing, so the next line drops null entries, this one included.
  myPopupRoutes.removeAll(guard);
  myPopupRoutes.removeAll(QPointer<MyPopupRoute>());
  // The scope closes after the route has ended, also when showing failed.
  if (scopeHooks().pageBack) scopeHooks().pageBack(scope);
}

// Scans from the newest route and closes the first not already closing, so a second back before a
// route has ended closes the next one down, not the same one again.
bool MyPopup::back() {
  for (int i = myPopupRoutes.size() - 1; i >= 0; --i) {
    MyPopupRoute* r = myPopupRoutes[i];
    if (r && !r->isClosing()) {
      r->close();
      return true;
    }
  }
  return false;
}

// Counts the same entries back would consider: live and not closing.
int MyPopup::openRouteCount() {
  int n = 0;
  for (const auto& r : myPopupRoutes)
    if (r && !r->isClosing()) ++n;
  return n;
}

// The newest live route not closing, or nullptr when there is none.
MyPopupRoute* MyPopup::topRoute() {
  for (int i = myPopupRoutes.size() - 1; i >= 0; --i)
    if (myPopupRoutes[i] && !myPopupRoutes[i]->isClosing()) return myPopupRoutes[i];
  return nullptr;
}

// ---- alerts

QCoro::Task<QVariant> MyPopup::showAlert(const QString& title, MyAlertArgs args) {
  // No host: the content widget the alert would own is scheduled for deletion and the result is an
  // empty QVariant.
  if (!myPopupHost) {
    if (args.content) args.content->deleteLater();
    co_return QVariant();
  }
  auto& env = MyKitEnv::instance();
  auto result = std::make_shared<QVariant>();
  // A confirm button appears only with one of the two callbacks; the default cancel text depends
  // on it.
  const bool hasConfirm = bool(args.onConfirm) || bool(args.onConfirmAsync);
  const QString textConfirm = args.textConfirm.isEmpty() ? " 确定 " : args.textConfirm;
  const QString textCancel = args.textCancel.isEmpty() ? (hasConfirm ? " 取消 " : " 关闭 ") : args.textCancel;

  auto* card = new MyPopupCard(env.theme().contentBlockColor2);
  card->setObjectName("alertCard");
  card->setRadius(myDp(70), false);
  auto* v = new QVBoxLayout(card);
  v->setContentsMargins(MyEdgeInsets::symmetric(50, 40).toMargins());
  v->setSpacing(myDpInt(20));
  auto* t = new MyTextInnerLine(title, 20, Qt::AlignCenter);
  t->setObjectName("alertTitle");
  v->addWidget(t);

  // The body sits in a scroll area so long content scrolls inside the card; its height bounds are
  // set by place.
  auto* scroll = new QScrollArea;
  scroll->setObjectName("alertContent");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  MyScrollView::themeScrollBars(scroll);
  QWidget* body = args.content;
  if (!body) {
    auto* txt = new MyTextCross(args.contentStr, {.alignment = Qt::AlignLeft | Qt::AlignTop,
                                                  .style = MyTextCrossStyle(42)});
    txt->setObjectName("alertText");
    body = txt;
  }
  scroll->setWidget(body);
  // Transparent over the card (setWidget turns background filling on).
  body->setAutoFillBackground(false);
  v->addWidget(scroll, 1);

  auto* band = new QWidget;
  band->setObjectName("alertButtons");
  auto* h = new QHBoxLayout(band);
  h->setContentsMargins(0, 0, 0, 0);
  h->addStretch(1);
  MyBtnArgs cancel;
  cancel.text = textCancel;
  cancel.size = 144;
  cancel.shadow = true;
  cancel.selected = false;
  auto onCancel = args.onCancel;
  QPointer<MyPopupCard> cardGuard(card);
  // With onCancel its value becomes the result and the alert is not closed here; without it the
  // route holding the card closes and the result stays empty.
  cancel.onTap = [onCancel, result, cardGuard] {
    if (onCancel) {
      *result = onCancel();
    } else if (cardGuard) {
      myPopupCloseRouteOf(cardGuard);
    }
  };
  auto* cancelBtn = new MyBtn(cancel);
  cancelBtn->setObjectName("alertCancel");
  h->addWidget(cancelBtn);
  if (hasConfirm) {
    h->addSpacing(myDpInt(50));
    MyBtnArgs confirm;
    confirm.text = textConfirm;
    confirm.size = 144;
    confirm.selected = true;
    confirm.shadow = true;
    MyBtn* confirmBtn = nullptr;
    // Neither confirm path closes the alert; the callbacks do that themselves. The async value, or
    // the sync return value, lands in result.
    if (args.onConfirmAsync) {
      auto f = args.onConfirmAsync;
      confirm.onAsyncTap = [f, result] { return myPopupRunConfirmAsync(f, result); };
      confirmBtn = MyBtn::loading(confirm);
    } else {
      auto f = args.onConfirm;
      confirm.onTap = [f, result] { *result = f(); };
      confirmBtn = new MyBtn(confirm);
    }
    confirmBtn->setObjectName("alertConfirm");
    h->addWidget(confirmBtn);
  }
  h->addStretch(1);
  v->addWidget(band);

  QPointer<QScrollArea> scrollGuard(scroll);
  QPointer<QWidget> bandGuard(band);
  // Called with the host size; on each call it also resets the scroll height bounds and band
  // height. M caps the content height: 0.9 H, lowered by dp(500) when that still leaves dp(400).
  // With dp as identity, H = 2000 gives min(1800, max(1300, 400)) = 1300 and H = 800 gives
  // min(720, 400) = 400. In column layout the card spans the host width at x 0; otherwise its hint
  // width is clamped to 60 to 90 percent of the window and centred. Height is capped at 0.9 H,
  // bottom dp(50) above the host's.
  std::function<QRect(QSize)> place = [cardGuard, scrollGuard, bandGuard](QSize hs) -> QRect {
    auto& e = MyKitEnv::instance();
    const double W = e.windowWidth();
    const double H = e.windowHeight();
    const double M = std::min(0.9 * H, std::max(0.9 * H - e.dp(500), e.dp(400)));
    if (scrollGuard) {
      scrollGuard->setMinimumHeight(int(std::min(e.dp(160), M)));
      scrollGuard->setMaximumHeight(int(M));
    }
    if (bandGuard) bandGuard->setFixedHeight(int(e.dp(250)));
    if (!cardGuard) return {};
    const QSize hint = cardGuard->sizeHint();
    int w = e.isColumn() ? hs.width() : int(std::clamp(double(hint.width()), 0.6 * W, 0.9 * W));
    int h = int(std::min(double(hint.height()), 0.9 * H));
    const int x = e.isColumn() ? 0 : (hs.width() - w) / 2;
    return {x, hs.height() - int(e.dp(50)) - h, w, h};
  };
  auto* route = new MyPopupRoute(myPopupHost, card, args.enableDismissible, place, env.switchValueAnimatedLevel(),
                                 QEasingCurve::OutCirc);
  route->setObjectName("alertRoute");
  auto pushed = pushRoute(route);
  co_await std::move(pushed);
  // Filled by a button before the route ended; an empty QVariant when the alert was closed another
  // way.
  co_return *result;
}

QWidget* MyPopup::buildAlertContentBlock(QWidget* rowOrColumn) {
  // A content block inside the alert, at least 800 design px or half the window wide.
  class Block : public QWidget {
  public:
    Block() { setAttribute(Qt::WA_TranslucentBackground); }

  protected:
    // Paints a rounded tile in the theme's first content block colour behind the wrapped row or
    // column.
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(MyKitEnv::instance().theme().contentBlockColor1);
      const double r = MyRadius(40).x();
      p.drawRoundedRect(rect(), r, r);
    }
  };
  auto* block = new Block;
  block->setObjectName("alertContentBlock");
  auto* l = new QVBoxLayout(block);
  l->addWidget(rowOrColumn);
  // Minimum width is the larger of half the window width and myDp(800); with dp as identity, a
  // 1200 wide window gives 800 and a 2000 wide one gives 1000.
  myKitFollow(block, [block, l] {
    l->setContentsMargins(MyEdgeInsets::symmetric(40, 30).toMargins());
    block->setMinimumWidth(int(std::max(0.5 * MyKitEnv::instance().windowWidth(), myDp(800))));
  });
  return block;
}

QCoro::Task<void> MyPopup::showLaunchUrl(const QString& name, const QUrl& uri, std::optional<QString> content) {
  MyAlertArgs a;
  // Shows the name, then content when given or the address text otherwise.
  a.contentStr = "•『" + name + "』\n• " + content.value_or(uri.toString());
  a.textConfirm = " 确定 ";
  a.textCancel = " 取消 ";
  // Opens the address, then back() closes the newest open route, which is this alert unless
  // another opened above it; the result is true.
  a.onConfirm = [uri] {
    MyUrlOpener::openWeb(uri);
    MyPopup::back();
    return QVariant(true);
  };
  auto shown = showAlert(QStringLiteral("即将跳转浏览器访问"), std::move(a));
  co_await std::move(shown);
}

// ---- sheets

MySize_c MyPopup::bottomSheetAutoSize(double H) {
  // Height is 0.7 H when H is NaN or at least myDp(1200), otherwise 0.9 H; width is 0.9 of the
  // window width. With dp as identity, H = 1500 gives 1050 and H = 1000 gives 900.
  const double W = MyKitEnv::instance().windowWidth();
  const bool tall = std::isnan(H) || H >= myDp(1200);
  return {tall ? 0.7 * H : 0.9 * H, 0.9 * W};
}

// Ninety percent of both the given height and the window width, for every window size.
MySize_c MyPopup::bottomSheetMaxSize(double H) { return {0.9 * H, 0.9 * MyKitEnv::instance().windowWidth()}; }

QCoro::Task<void> MyPopup::showBottomSheetBase(std::optional<QColor> color, std::function<QWidget*()> builder,
                                               bool enableDismissible,
                                               std::function<std::optional<MySize_c>(double)> sizeBuilder) {
  // Without a host nothing is built and builder is never called.
  if (!myPopupHost) co_return;
  auto& env = MyKitEnv::instance();
  auto* card = new MyPopupCard(color.value_or(env.theme().sheetBackgroundColor));
  card->setObjectName("sheetCard");
  auto* l = new QVBoxLayout(card);
  l->setContentsMargins(0, 0, 0, 0);
  // builder may return nullptr, leaving the card empty.
  if (builder) {
    if (QWidget* w = builder()) l->addWidget(w);
  }
  QPointer<MyPopupCard> guard(card);
  // The size is recomputed on every call from sizeBuilder, falling back to the automatic size when
  // it is unset or returns nullopt; column layout ignores the width.
  std::function<QRect(QSize)> place = [guard, sizeBuilder](QSize hs) -> QRect {
    auto& e = MyKitEnv::instance();
    const double H = e.windowHeight();
    std::optional<MySize_c> s;
    if (sizeBuilder) s = sizeBuilder(H);
    const MySize_c size = s.value_or(bottomSheetAutoSize(H));
    const int h = int(size.height);
    if (e.isColumn()) {
      // Full width, reaching the bottom edge, top corners rounded.
      if (guard) guard->setRadius(e.dp(70), true);
      return {0, hs.height() - h, hs.width(), h};
    }
    if (guard) guard->setRadius(e.dp(70), false);
    const int w = int(size.width);
    return {(hs.width() - w) / 2, hs.height() - int(e.dp(50)) - h, w, h};
  };
  auto* route = new MyPopupRoute(myPopupHost, card, enableDismissible, place, env.switchValueAnimatedLevel(),
                                 QEasingCurve::OutQuart);
  route->setObjectName("sheetRoute");
  auto pushed = pushRoute(route);
  co_await std::move(pushed);
}

// The content is built lazily inside showBottomSheetBase, so builder only runs when there is a
// host. The header's close button appears only when the sheet is dismissible; without builder a
// stretch fills the middle.
QCoro::Task<void> MyPopup::showBottomSheet(std::function<QWidget*()> builder, const QString& title,
                                           MyBottomSheetArgs args) {
  std::function<QWidget*()> content = [builder, title, args]() -> QWidget* {
    auto* w = new QWidget;
    w->setObjectName("sheetContent");
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(myPopupSheetHeader(title, true, args.enableDismissible,
                                    MyKitEnv::instance().theme().contentBlockColor3));
    if (!args.depict.isEmpty()) {
      auto* d = new MyTextCross(args.depict, {.alignment = Qt::AlignLeft, .style = MyTextCrossStyle(40)});
      d->setObjectName("sheetDepict");
      d->setContentsMargins(MyEdgeInsets::symmetric(50, 10).toMargins());
      v->addWidget(d);
    }
    if (builder) {
      if (QWidget* body = builder()) v->addWidget(body, 1);
    } else {
      v->addStretch(1);
    }
    if (args.onConfirm) {
      auto* b = MyFullBtn::create(args.onConfirm, "确定");
      b->setObjectName("sheetConfirm");
      v->addWidget(b);
    }
    v->addWidget(MySizedBox(std::nullopt, 20).build());
    return w;
  };
  // No colour means the theme's sheet background.
  auto shown = showBottomSheetBase(std::nullopt, content, args.enableDismissible, args.sizeBuilder);
  co_await std::move(shown);
}

QCoro::Task<void> MyPopup::showBottomSheetMarkdown(const QString& markdown) {
  std::function<QWidget*()> body = [markdown]() -> QWidget* { return new MyMarkdown(markdown); };
  auto shown = showBottomSheet(body, QStringLiteral("网络代理初始化失败"));
  co_await std::move(shown);
}

// ---- selection sheets

namespace {

// The controller is the owned one first, then args.controller, else a new one from args.data;
// args.data is ignored when a controller is given. adopt is true unless the caller supplied the
// controller, and an adopted controller is reparented to the content widget so it dies with the
// sheet.
QCoro::Task<void> myPopupShowSelect(const QString& title, MySelectArgs args, MySettingListController* owned) {
  const QString depict = args.depict;
  QPointer<MySettingListController> ctrl = args.controller;
  if (owned) ctrl = owned;
  if (!ctrl) ctrl = new MySettingListController(std::move(args.data));
  const bool adopt = owned || !args.controller;
  auto isSelect = args.isSelect;
  const bool enableCopy = args.enableCopy;
  std::function<QWidget*()> content = [ctrl, adopt, title, depict, isSelect, enableCopy]() -> QWidget* {
    auto* w = new QWidget;
    w->setObjectName("selectContent");
    // A controller made here dies with the sheet.
    if (adopt && ctrl) ctrl->setParent(w);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(myPopupSheetHeader(title, false, true, MyKitEnv::instance().theme().contentBlockColor4));
    if (!depict.isEmpty()) {
      auto* d = new MyTextCross(depict, {.alignment = Qt::AlignLeft, .style = MyTextCrossStyle(40)});
      d->setObjectName("sheetDepict");
      d->setContentsMargins(MyEdgeInsets::symmetric(50, 10).toMargins());
      v->addWidget(d);
    }
    v->addWidget(MySizedBox(std::nullopt, 30).build());
    MyPopupSelectList::OnLongPress longPress = nullptr;
    if (enableCopy) {
      // A long press copies the row's title and info joined by a colon and shows a toast.
      longPress = [](MySimpleListControllerBase*, MySettingListItemData_c& item, int) {
        MyPopup::showEasyToast("已复制");
        QGuiApplication::clipboard()->setText(item.title + ":" + item.infoCross);
      };
    }
    auto* list = new MyPopupSelectList(ctrl, isSelect, longPress);
    list->setObjectName("selectList");
    v->addWidget(list, 1);
    return w;
  };
  // Selection sheets are always dismissible and ignore any size function.
  auto shown = MyPopup::showBottomSheetBase(MyKitEnv::instance().theme().contentBlockColor2, content, true);
  co_await std::move(shown);
  // Never shown (no host): a controller made here would be left over.
  if (adopt && ctrl && !ctrl->parent()) delete ctrl.data();
}

}  // namespace

// Runs the shared selection body with no owned controller.
QCoro::Task<void> MyPopup::showSelect(const QString& title, MySelectArgs args) {
  auto shown = myPopupShowSelect(title, std::move(args), nullptr);
  co_await std::move(shown);
}

QCoro::Task<void> MyPopup::showListInfo(std::function<QCoro::Task<std::vector<MySettingListItemData_c>>()> loader,
                                        const QString& title) {
  // The controller starts empty and is adopted by the sheet. Loading starts after listInfoDelayMs
  // and runs on its own, not awaited; the fill checks the guard again after loading.
  auto* ctrl = new MySettingListController({}, true);
  QPointer<MySettingListController> guard(ctrl);
  // Tied to the controller: when the sheet is gone first, nothing runs.
  QTimer::singleShot(timing().listInfoDelayMs, ctrl, [loader, guard] { myPopupFillListInfo(loader, guard); });
  MySelectArgs a;
  a.enableCopy = true;
  auto shown = myPopupShowSelect(title, std::move(a), ctrl);
  co_await std::move(shown);
}

// Each row's tap finds the sheet content as its controller's parent, the widget it was adopted
// into, and starts myPopupRunSelectTap without awaiting it. After the sheet ends result holds the
// index last accepted, or nullopt.
QCoro::Task<std::optional<int>> MyPopup::showSelectSimpleRows(
    std::vector<SimpleRow> rows, const QString& title, const QString& depict,
    std::function<QCoro::Task<std::optional<bool>>(int)> onTap) {
  auto result = std::make_shared<std::optional<int>>();
  std::vector<MySettingListItemData_c> data;
  std::vector<bool> selected;
  for (size_t i = 0; i < rows.size(); ++i) {
    MySettingListItemData_c d;
    d.title = rows[i].title;
    d.infoCross = rows[i].infoCross;
    d.isTitleMain = true;
    selected.push_back(rows[i].selected);
    d.onTap = [onTap, result, i](MySimpleListControllerBase* c, MySettingListItemData_c&, int) {
      QPointer<QWidget> content;
      if (c) content = qobject_cast<QWidget*>(c->parent());
      myPopupRunSelectTap(onTap, int(i), result, content);
    };
    data.push_back(std::move(d));
  }
  MySelectArgs a;
  a.data = std::move(data);
  a.depict = depict;
  // Uses the precomputed flags; indexes out of range are unselected.
  a.isSelect = [selected](const MySettingListItemData_c&, int i) { return i >= 0 && i < int(selected.size()) && selected[size_t(i)]; };
  auto shown = showSelect(title, std::move(a));
  co_await std::move(shown);
  co_return *result;
}

// ---- colour

QCoro::Task<void> MyPopup::showSelectColor(QColor color, std::function<void(QColor)> onChange,
                                           QList<QColor> recentColors, const QString& title) {
  // The picker sits in a scroll area so it fits the sheet, which always takes the maximum size.
  std::function<QWidget*()> body = [color, onChange, recentColors]() -> QWidget* {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    MyScrollView::themeScrollBars(scroll);
    auto* picker = new MyColorPicker(color, recentColors, onChange);
    picker->setObjectName("colorPicker");
    scroll->setWidget(picker);
    picker->setAutoFillBackground(false);
    return scroll;
  };
  MyBottomSheetArgs a;
  a.sizeBuilder = [](double H) -> std::optional<MySize_c> { return bottomSheetMaxSize(H); };
  auto shown = showBottomSheet(body, title, a);
  co_await std::move(shown);
}
