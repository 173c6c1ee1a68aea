/*
 * Builds the page layer of secondary screens. MyPageBase places a frame inside a MyWindowBase and
 * rebuilds everything around the body each time myKitFollow calls back. It picks one of three
 * layouts, and the media views come from the MyPageBaseSlots functions, with empty boxes or
 * default routes as fallbacks. MyPageBaseVH hands MyPageBase a holder as its body, then swaps the
 * holder's contents between a column body and two side-by-side halves, fading in only on a real
 * switch. The remaining classes are content helpers: a scrolling column with a fixed button, a
 * centred scroll view, and a square illustration sized from the page content area.
 */
#include "components/global/my_page_base.h"

#include "builder_vek/componets/global/my_animated.h"
#include "builder_vek/componets/global/my_decoration.h"
#include "builder_vek/componets/global/my_gesture_detector.h"
#include "builder_vek/componets/global/my_scroll_view.h"
#include "builder_vek/componets/global/my_svg.h"
#include "builder_vek/componets/global/my_text_inner_line.h"
#include "builder_vek/manager/my_route.h"
#include "components/global/my_window_base.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A rounded block in the first content-block colour.
class MyPageBlock : public MyGestureDetector {
public:
  MyPageBlock() {
    setAttribute(Qt::WA_TranslucentBackground);
    // Tap stays off unless a caller turns it on, as the full header does.
    setTapEnabled(false);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(MyKitEnv::instance().theme().contentBlockColor1);
    const double r = MyRadius(50).x();
    p.drawRoundedRect(rect(), r, r);
  }
};

void myPageBack() {
  // An installed back slot takes precedence over the navigator.
  if (MyPageBaseSlots::back) MyPageBaseSlots::back();
  else MyRoute_c::back();
}

MyBtn* myPageBackBtn(const QString& icon, double size) {
  MyBtnArgs a;
  a.svgName = icon;
  a.size = size;
  a.shadow = false;
  a.onTap = [] { myPageBack(); };
  auto* b = new MyBtn(a);
  b->setObjectName("pageBack");
  return b;
}

// A missing slot view becomes an empty box of the design size, so the layout keeps the same space
// either way.
QWidget* myPageSlot(QWidget* w, double designW, double designH) {
  if (w) return w;
  return MySizedBox(designW, designH).build();
}

}  // namespace

MyPageBase::MyPageBase(QWidget* body, const QString& title, Args args, QWidget* parent)
    : QWidget(parent), title_(title), args_(std::move(args)), body_(body) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  frame_ = new QWidget;
  MyWindowBase::Args wa;
  wa.enableBackgroundImg = args_.enableBackgroundImg;
  wa.enableGradient = true;
  // frame_ is the window layer's child; the page's parts are put into frame_'s layout by rebuild.
  window_ = new MyWindowBase(frame_, wa);
  outer->addWidget(window_);
  new QVBoxLayout(frame_);
  frame_->layout()->setContentsMargins(0, 0, 0, 0);
  // Set only once frame_ has its layout, which rebuild needs; setBody rebuilds only after this
  // point.
  built_ = true;
  myKitFollow(this, [this] { rebuild(); });
}

// The side bar wins whenever the environment asks for it; otherwise the content height decides.
// For example, a height of 1300 dp against a 1200 dp threshold gives the header with footer, and
// 1000 dp gives the full header.
MyPageBaseLayout_e MyPageBase::chooseLayout() {
  auto& env = MyKitEnv::instance();
  if (env.isBuildPageLeftBar()) return MyPageBaseLayout_e::SideBar;
  return env.windowContentHeight() > env.dp(1200) ? MyPageBaseLayout_e::SimpleHeaderWithFooter
                                                  : MyPageBaseLayout_e::FullHeader;
}

void MyPageBase::setBody(QWidget* body) {
  body_ = body;
  if (built_) rebuild();
}

void MyPageBase::rebuild() {
  // Keep the body; everything around it is made anew.
  if (body_) body_->setParent(nullptr);
  QLayout* old = frame_->layout();
  // Every old item is removed; its widget, the previous page, is deleted later together with its
  // headers.
  while (QLayoutItem* it = old->takeAt(0)) {
    if (it->widget()) it->widget()->deleteLater();
    delete it;
  }
  layout_ = chooseLayout();
  auto* holder = new QWidget;
  holder->setObjectName("pageBody");
  auto* hl = new QVBoxLayout(holder);
  hl->setContentsMargins(args_.padding ? args_.padding->toMargins() : QMargins());
  if (body_) {
    hl->addWidget(body_);
    // Made visible again because taking the body out of its parent hid it.
    body_->setVisible(true);
  }

  QWidget* page = new QWidget;
  page->setObjectName("pageFrame");
  if (layout_ == MyPageBaseLayout_e::SideBar) {
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildSideBar());
    // The side bar keeps its fixed width and the body takes all the rest.
    row->addWidget(holder, 1);
  } else {
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (layout_ == MyPageBaseLayout_e::SimpleHeaderWithFooter) {
      col->addWidget(buildSimpleHeader());
      col->addWidget(holder, 1);
      // The footer exists only in the tall layout, and only if the slot returns a view.
      QWidget* footer = MyPageBaseSlots::footer ? MyPageBaseSlots::footer() : nullptr;
      if (footer) {
        footer->setObjectName("pageFooter");
        col->addWidget(footer);
      }
    } else {
      col->addWidget(buildFullHeader());
      col->addWidget(holder, 1);
    }
  }
  old->addWidget(page);
}

QWidget* MyPageBase::buildSideBar() {
  auto* bar = new QWidget;
  bar->setObjectName("pageSideBar");
  // 330 design px wide: the block above stretches, with a 30 px gap and the 300 px media icon
  // below.
  bar->setFixedWidth(myDpInt(330));
  auto* col = new QVBoxLayout(bar);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* block = new MyPageBlock;
  auto* inner = new QWidget;
  auto* bl = new QVBoxLayout(inner);
  bl->addWidget(myPageBackBtn("pointLeft_large", 128), 0, Qt::AlignHCenter);
  MyTextInnerLineStyle st(45);
  st.weight = 400;
  auto* t = new MyTextInnerLine(title_, 20, Qt::AlignCenter, st);
  t->setObjectName("pageTitle");
  bl->addWidget(t);
  bl->addStretch(1);
  block->setChild(inner);
  col->addWidget(block, 1);
  col->addWidget(MySizedBox(std::nullopt, 30).build());
  col->addWidget(myPageSlot(MyPageBaseSlots::mediaIcon ? MyPageBaseSlots::mediaIcon(300) : nullptr, 300, 300),
                 0, Qt::AlignHCenter);
  return bar;
}

QWidget* MyPageBase::buildSimpleHeader() {
  auto* header = new QWidget;
  header->setObjectName("pageSimpleHeader");
  // Rounded to whole pixels, since appBarSimpleHeight is a double.
  header->setFixedHeight(int(std::lround(appBarSimpleHeight())));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(MySizedBox(30).build());
  row->addWidget(myPageBackBtn("pointLeft_full_mini", 100));
  row->addWidget(MySizedBox(30).build());
  MyTextInnerLineStyle st(60);
  st.weight = 400;
  auto* t = new MyTextInnerLine(title_, 20, Qt::AlignLeft, st);
  t->setObjectName("pageTitle");
  row->addWidget(t, 1);
  return header;
}

QWidget* MyPageBase::buildFullHeader() {
  auto* block = new MyPageBlock;
  block->setObjectName("pageHeader");
  block->setFixedHeight(int(std::lround(appBarHeight())));
  // A tap that no inner control takes opens the now-playing screen.
  block->setTapEnabled(true);
  connect(block, &MyGestureDetector::tapped, block, [] {
    if (MyPageBaseSlots::openMusicWarp) MyPageBaseSlots::openMusicWarp();
    else MyRoute_c::toNamedRaw("/musicWarp");
  });
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* back = myPageBackBtn("pointLeft_full_mini", 200);
  row->addWidget(back);
  row->addWidget(MySizedBox(30).build());
  auto* titleArea = new MyGestureDetector;
  // Taps stay off while the title area is wired up and are switched on again below.
  titleArea->setTapEnabled(false);
  auto* tc = new QWidget;
  auto* col = new QVBoxLayout(tc);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(myDpInt(10));
  col->addStretch(1);
  MyTextInnerLineStyle st;
  st.weight = 400;
  auto* t = new MyTextInnerLine(title_, 20, Qt::AlignCenter, st);
  t->setObjectName("pageTitle");
  col->addWidget(t);
  if (QWidget* name = MyPageBaseSlots::songName ? MyPageBaseSlots::songName() : nullptr) col->addWidget(name, 0, Qt::AlignHCenter);
  col->addStretch(1);
  titleArea->setChild(tc);
  // A horizontal swipe over the title switches songs; a tap still opens the now-playing screen.
  connect(titleArea, &MyGestureDetector::tapped, block, &MyGestureDetector::tapped);
  // The pan start x is kept on the heap because the start and end handlers are separate lambdas.
  auto startX = std::make_shared<int>(0);
  connect(titleArea, &MyGestureDetector::panStarted, titleArea, [startX](QPoint p) { *startX = p.x(); });
  connect(titleArea, &MyGestureDetector::panEnded, titleArea, [startX](QPoint p) {
    const int dx = p.x() - *startX;
    // At least 100 design px of horizontal travel is needed. A leftward swipe goes to the next
    // song and a rightward one to the previous; for example, starting at x 400 and ending at 250
    // gives dx = -150, which calls switchSong(+1) when 100 design px are 100 px.
    if (std::abs(dx) >= myDp(100) && MyPageBaseSlots::switchSong) MyPageBaseSlots::switchSong(dx < 0 ? 1 : -1);
  });
  titleArea->setTapEnabled(true);
  row->addWidget(titleArea, 1);
  row->addWidget(MySizedBox(50).build());
  row->addWidget(myPageSlot(MyPageBaseSlots::cover ? MyPageBaseSlots::cover(160) : nullptr, 160, 160), 0,
                 Qt::AlignVCenter);
  row->addWidget(MySizedBox(20).build());
  block->setChild(inner);
  return block;
}

// ---- MyPageBaseVH

MyPageBaseVH::MyPageBaseVH(const QString& title, Builders builders, Args args, QWidget* parent)
    : MyPageBase(nullptr, title, std::move(args), parent), builders_(std::move(builders)) {
  holder_ = new QWidget;
  new QHBoxLayout(holder_);
  holder_->layout()->setContentsMargins(0, 0, 0, 0);
  // The holder becomes the base page's body, so base rebuilds move it around without touching the
  // two-pane contents.
  setBody(holder_);
  // Registered after the base constructor's follow callback, so the body swap is driven by the
  // same environment updates.
  myKitFollow(this, [this] { switchBody(); });
}

// An effect is present only between the start and the end of a fade.
bool MyPageBaseVH::isSwitchAnimating() const { return holder_->graphicsEffect() != nullptr; }

void MyPageBaseVH::switchBody() {
  column_ = MyKitEnv::instance().isColumn();
  // Runs only when the orientation actually changes; the first call always builds, because
  // column_shown_ is still empty.
  if (column_shown_ == column_) return;
  const bool firstBuild = !column_shown_.has_value();
  column_shown_ = column_;
  // The first build never fades. After that the Builders flag decides, or, when it is unset,
  // whether Medium-level animation is allowed.
  const bool animate = !firstBuild && builders_.enableAnimated.value_or(MyAnimated::isAllowed(MyAnimatedLevel_e::Medium));
  if (animate) {
    // The new body fades in; the effect goes when the fade ends.
    auto* effect = new QGraphicsOpacityEffect(holder_);
    // Setting a new effect replaces and deletes any previous one; the animation is a child of the
    // effect and goes with it.
    holder_->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(300);
    QPointer<QWidget> holder(holder_);
    // The QPointer guard covers a holder that is destroyed before the fade ends.
    QObject::connect(fade, &QPropertyAnimation::finished, holder_, [holder] {
      if (holder) holder->setGraphicsEffect(nullptr);
    });
    fade->start();
  } else if (holder_->graphicsEffect()) {
    // Without animation, any effect left by an unfinished fade is removed, so the new body is
    // fully opaque.
    holder_->setGraphicsEffect(nullptr);
  }
  QLayout* l = holder_->layout();
  while (QLayoutItem* it = l->takeAt(0)) {
    if (it->widget()) it->widget()->deleteLater();
    delete it;
  }
  // The cast is valid because the holder's layout is the QHBoxLayout created in the constructor.
  auto* hl = static_cast<QHBoxLayout*>(l);
  if (column_) {
    if (QWidget* w = builders_.columnBuilder ? builders_.columnBuilder() : nullptr) hl->addWidget(w, 1);
    return;
  }
  QWidget* main = builders_.rowBuilder ? builders_.rowBuilder() : nullptr;
  QWidget* second = builders_.rowSecondaryBuilder ? builders_.rowSecondaryBuilder() : nullptr;
  // Empty placeholders stand in for missing builders, so each pane keeps half the width.
  hl->addWidget(main ? main : new QWidget, 1);
  hl->addWidget(second ? second : new QWidget, 1);
}

// ---- contents

MyPageContent::MyPageContent(const QList<QWidget*>& children, std::optional<MyEdgeInsets> padding, MyFullBtn* btn,
                             QWidget* parent)
    : QWidget(parent) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* scroll = new QScrollArea;
  scroll->setObjectName("pageContentScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area and the inner widget fill no background, so the page background shows through.
  scroll->viewport()->setAutoFillBackground(false);
  auto* inner = new QWidget;
  auto* l = new QVBoxLayout(inner);
  l->setContentsMargins(padding ? padding->toMargins() : QMargins());
  for (QWidget* c : children) l->addWidget(c);
  // The final stretch keeps the children packed at the top when they are shorter than the view.
  l->addStretch(1);
  scroll->setWidget(inner);
  inner->setAutoFillBackground(false);
  col->addWidget(scroll, 1);
  // The button stays below, outside the scrolling part.
  if (btn) col->addWidget(btn);
}

MyPageCenterContent::MyPageCenterContent(const QList<QWidget*>& children, QWidget* parent) : QWidget(parent) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  // 100 design px of empty space above and below the centred children.
  auto* sv = new MyScrollView(Qt::Vertical, children, true, MyEdgeInsets::symmetric(0, 100));
  sv->setObjectName("pageCenterScroll");
  col->addWidget(sv);
}

MyPageSvgImg::MyPageSvgImg(const QString& svgImg, QWidget* parent) : QWidget(parent), svgImg_(svgImg) {
  // The square side is recomputed and the widget repainted whenever myKitFollow calls back.
  myKitFollow(this, [this] {
    const int s = int(side());
    setFixedSize(s, s);
    update();
  });
}

double MyPageSvgImg::side() {
  auto& env = MyKitEnv::instance();
  // For example, content of 900 by 500 gives min(450, 500) / 1.5 = 300, and radius gives trunc(300
  // / 7) = 42.
  return std::min(env.pageContentWidth() / 2, env.pageContentHeight()) / 1.5;
}

QSize MyPageSvgImg::sizeHint() const { return {int(side()), int(side())}; }

void MyPageSvgImg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = radius();
  QPainterPath clip;
  clip.addRoundedRect(rect(), r, r);
  p.setClipPath(clip);
  auto& env = MyKitEnv::instance();
  // The fill is one of two fixed colours depending on the light or dark theme, clipped to the
  // rounded square.
  p.fillRect(rect(), env.isLight() ? QColor(0xFFFAF5FF) : QColor(0xFF28373C));
  const double pad = myDp(30);
  const QSizeF inner(width() - 2 * pad, height() - 2 * pad);
  std::optional<QColor> tint;
  // Only the dark theme tints the picture, with the image foreground colour.
  if (!env.isLight()) tint = env.imageForegroundColor();
  const QPixmap pm = MySvgImage::pixmap(svgImg_, inner, MyBoxFit::Contain, tint, devicePixelRatioF());
  // A picture that fails to load leaves only the rounded fill.
  if (!pm.isNull()) p.drawPixmap(QPointF(pad, pad), pm);
}
