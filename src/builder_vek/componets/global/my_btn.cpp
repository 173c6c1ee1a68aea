/*
 * Implements the button widgets. MyBtn paints an optional decoration and then its icon and text.
 * It cross-fades that content to loading dots, driven by a MyBtnLoading_c flag that several
 * buttons may share. MyFullBtn stretches horizontally inside a margin and uses its own text style
 * and corner radius. MyCtrlBtns builds a scrollable stepper row of MyBtns that all call one shared
 * callback. A tap runs either the plain action or the coroutine onAsyncDo, which sets the flag
 * around the awaited work. MyUrlOpener screens web links before opening them.
 */
#include "builder_vek/componets/global/my_btn.h"

#include "builder_vek/componets/global/my_animated.h"
#include "builder_vek/componets/global/my_loading_dots.h"
#include "builder_vek/componets/global/my_scroll_view.h"
#include "builder_vek/componets/global/my_svg.h"
#include "util_vek/loggervek.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QUrl>
#include <QVariantAnimation>

#include <cmath>

bool MyUrlOpener::openWeb(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
    Loggervek("MyUrlOpener").warning("拒绝打开链接", {scheme});
    return false;
  }
  if (open) return open(url);
  return QDesktopServices::openUrl(url);
}

// An async action given without a flag gets a private one, so repeated taps are still blocked.
// Taps are enabled only when some action exists. A flag that is already true starts at full fade
// and calls onLoadingChanged(true) directly, because changed only fires on a new value.
MyBtn::MyBtn(MyBtnArgs args, QWidget* parent) : MyGestureDetector(nullptr, parent), args_(std::move(args)) {
  setAttribute(Qt::WA_TranslucentBackground);
  if (args_.onAsyncTap && !args_.isLoading) args_.isLoading = std::make_shared<MyBtnLoading_c>();
  setTapEnabled(hasAction());
  if (args_.isLoading) {
    fade_ = args_.isLoading->value() ? 1 : 0;
    connect(args_.isLoading.get(), &MyBtnLoading_c::changed, this, &MyBtn::onLoadingChanged);
    if (fade_ > 0) onLoadingChanged(true);
  }
  // On each kit change the hint is recomputed and the widget is pinned to it. MyFullBtn adds a
  // second callback that clears these bounds again.
  myKitFollow(this, [this] {
    updateGeometry();
    setFixedSize(sizeHint());
    update();
  });
}

// Forces greyWhenIdle and the Medium loading level over whatever the caller set. The flag itself
// comes from the constructor.
MyBtn* MyBtn::loading(MyBtnArgs args, QWidget* parent) {
  args.greyWhenIdle = true;
  args.loadingLevel = MyAnimatedLevel_e::Medium;
  return new MyBtn(std::move(args), parent);
}

MyBtn* MyBtn::build_help(const QString& address, bool isInContentBlock, QWidget* parent) {
  MyBtnArgs a;
  a.svgName = "help";
  a.text = "使用帮助";
  a.shadow = true;
  a.selected = false;
  a.isInContentBlock = isInContentBlock;
  // The address is captured by value and checked only at tap time, so a bad address fails silently
  // apart from the log.
  a.onTap = [address] { MyUrlOpener::openWeb(QUrl(address)); };
  return new MyBtn(std::move(a), parent);
}

// Estimates the width from counts rather than font metrics. With an icon, a raised button reserves
// one full height, while a flat one reserves the icon side plus a 20 dp gap. Each character of
// text adds half a height. For example, a raised 128 dp button with an icon and 4 characters is
// 128 + 4·64 = 384 dp.
double MyBtn::contentWidth() const {
  const double size = sizePx();
  double w = 0;
  if (!args_.svgName.isEmpty() || !args_.svgImg.isEmpty()) w = args_.shadow ? size : iconSizePx() + myDp(20);
  if (!args_.text.isEmpty()) w += args_.text.size() * size / 2;
  return w;
}

// Priority: explicit colour, then grey for an idle button that has no action, then selected,
// raised, and finally the plain icon colour.
QColor MyBtn::contentColor() const {
  if (args_.color) return *args_.color;
  const auto& t = MyKitEnv::instance().theme();
  if (args_.greyWhenIdle && !hasAction()) return t.disabledBtnContentColor;
  if (args_.selected) return t.selectedBtnContentColor;
  if (args_.shadow) return t.raisedBtnContentColor;
  return t.iconColor;
}

std::optional<MyBoxDecoration_c> MyBtn::decoration() const {
  if (args_.selected) return MyDecoration::selectedBtn(sizePx(), contentWidth(), args_.shape, args_.isInContentBlock);
  if (args_.shadow) return MyDecoration::raisedBtn(sizePx(), contentWidth(), args_.shape, args_.isInContentBlock);
  return std::nullopt;
}

QSize MyBtn::sizeHint() const {
  return {int(std::ceil(contentWidth())), int(std::ceil(sizePx()))};
}

MyTextStyle MyBtn::textStyle() const {
  MyTextCrossStyle s(45);
  s.color = contentColor();
  return s;
}

// tapped is emitted before either action runs. When both actions are set, the async one wins and
// onTap is skipped.
void MyBtn::onTap() {
  Q_EMIT tapped();
  if (args_.onAsyncTap) {
    onAsyncDo();
  } else if (args_.onTap) {
    args_.onTap();
  }
}

QCoro::Task<void> MyBtn::onAsyncDo() {
  // The flag and the action are held locally: the button may be gone when the action ends.
  MyBtnLoadingPtr flag = args_.isLoading;
  auto action = args_.onAsyncTap;
  if (!action) co_return;
  // A true flag means work is already in flight, possibly started by another button sharing the
  // flag, so the tap is dropped.
  if (flag && flag->value()) co_return;
  if (flag) flag->setValue(true);
  // Exceptions are logged and swallowed, so control always reaches the reset below and the flag
  // cannot stay stuck after a throw.
  try {
    auto work = action();
    co_await std::move(work);
  } catch (const std::exception& e) {
    Loggervek("MyBtn").severe("MyBtn.onAsyncDo", {QString::fromUtf8(e.what())});
  } catch (...) {
    Loggervek("MyBtn").severe("MyBtn.onAsyncDo", {"unknown error"});
  }
  if (flag) flag->setValue(false);
}

void MyBtn::onLoadingChanged(bool loading) {
  const double target = loading ? 1 : 0;
  // A running fade is stopped; with DeleteWhenStopped it deletes itself and the QPointer clears.
  if (fadeAnim_) fadeAnim_->stop();
  if (loading && !dotsAnim_) {
    auto* a = new QVariantAnimation(this);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(1200);
    // Loops until stopped, sweeping the phase from 0 to 1 every 1200 ms. Because it deletes itself
    // when stopped, dotsAnim_ becomes null and the next loading start creates a fresh loop.
    a->setLoopCount(-1);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      dotsPhase_ = v.toDouble();
      update();
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
    dotsAnim_ = a;
  }
  // The dots keep moving during a fade-out and stop only once the fade has reached 0.
  const auto stopDots = [this] {
    if (fade_ <= 0 && dotsAnim_) dotsAnim_->stop();
  };
  if (!MyAnimated::isAllowed(args_.loadingLevel)) {
    fade_ = target;
    stopDots();
    update();
    return;
  }
  // Each new fade starts from the current fade_, so reversing mid-fade continues smoothly. For
  // example, 0.4 → 0 runs over the full 300 ms. finished snaps to the exact target.
  auto* a = new QVariantAnimation(this);
  a->setStartValue(fade_);
  a->setEndValue(target);
  a->setDuration(300);
  connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    fade_ = v.toDouble();
    update();
  });
  connect(a, &QVariantAnimation::finished, this, [this, target, stopDots] {
    fade_ = target;
    stopDots();
    update();
  });
  a->start(QAbstractAnimation::DeleteWhenStopped);
  fadeAnim_ = a;
}

// Draws two layers: the content at opacity 1 − fade_ and the dots at opacity fade_, so both are
// visible during a cross-fade.
void MyBtn::paintContent(QPainter& p, const QRectF& box) {
  const QColor color = contentColor();
  if (fade_ < 1) {
    p.save();
    p.setOpacity(1 - fade_);
    const bool hasIcon = !args_.svgName.isEmpty() || !args_.svgImg.isEmpty();
    const double icon = iconSizePx();
    const MyTextStyle ts = textStyle();
    const QFont font = ts.font();
    const QFontMetricsF fm(font);
    const double gap = hasIcon && !args_.text.isEmpty() ? myDp(20) : 0;
    const double textW = args_.text.isEmpty() ? 0 : fm.horizontalAdvance(args_.text);
    const double want = (hasIcon ? icon : 0) + gap + textW;
    // Centres using real font metrics but never starts left of the box. For example, a box 384
    // wide with want 300 gives x = left + 42.
    double x = box.left() + std::max(0.0, (box.width() - want) / 2);
    if (hasIcon) {
      const QRectF iconBox(x, box.center().y() - icon / 2, icon, icon);
      const QPixmap pm = !args_.svgName.isEmpty()
                             ? MySvg::pixmap(args_.svgName, iconBox.size(), color, MyBoxFit::Cover, devicePixelRatioF())
                             : MySvgImage::pixmap(args_.svgImg, iconBox.size(), MyBoxFit::Contain, std::nullopt,
                                                  devicePixelRatioF());
      if (!pm.isNull()) p.drawPixmap(iconBox.topLeft(), pm);
      x += icon + gap;
    }
    if (!args_.text.isEmpty()) {
      const double room = std::max(0.0, box.right() - x);
      // Text is drawn into an offscreen image sized to the remaining room, at least 1×1. This
      // clips it at the box's right edge and lets the fade mask affect only the text.
      QImage img((QSizeF(room, box.height()) * devicePixelRatioF()).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
      img.setDevicePixelRatio(devicePixelRatioF());
      img.fill(Qt::transparent);
      {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::TextAntialiasing);
        ip.setFont(font);
        ip.setPen(ts.resolvedColor());
        // Vertically centres the line box, then offsets by the ascent to reach the baseline.
        ip.drawText(QPointF(0, (box.height() - fm.height()) / 2 + fm.ascent()), args_.text);
        if (textW > room) {
          // One line; an overflowing label fades out.
          ip.setCompositionMode(QPainter::CompositionMode_DestinationIn);
          QLinearGradient g(room * 0.75, 0, room, 0);
          g.setColorAt(0, Qt::black);
          g.setColorAt(1, Qt::transparent);
          ip.fillRect(QRectF(0, 0, room, box.height()), g);
        }
      }
      p.drawImage(QPointF(x, box.top()), img);
    }
    p.restore();
  }
  if (fade_ > 0) {
    p.save();
    p.setOpacity(fade_);
    // The dots use the explicit colour, else the content colour, else a fixed fallback. They sit
    // in a square one button-height wide, and a text button shows the wave form.
    const QColor dots = args_.color.value_or(color.isValid() ? color : QColor(0xFF66CCFF));
    const double side = sizePx();
    const QRectF dotsBox(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    MyLoadingDots::paint(p, dotsBox, args_.text.isEmpty() ? MyLoadingDotsKind::FourRotating : MyLoadingDotsKind::Wave,
                         dots, dotsPhase_);
    p.restore();
  }
}

void MyBtn::buildDetail(QPainter& p, const std::optional<MyBoxDecoration_c>& deco, const QRectF& frame) {
  if (deco) {
    // The widget cannot paint outside itself: the raised box leaves room for its shadow.
    const double pad = deco->inContent ? 0 : std::min(myDp(10), frame.height() / 8);
    deco->paint(p, frame.adjusted(pad, pad, -pad, -pad));
  }
  paintContent(p, frame);
}

void MyBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // MyBtn paints at its content width from the left, not at the widget width.
  buildDetail(p, decoration(), QRectF(0, 0, contentWidth(), sizePx()));
}

// ---- MyFullBtn

MyFullBtn::MyFullBtn(MyBtnArgs args, MyEdgeInsets margin, int rLetterSpacing, QWidget* parent)
    : MyBtn(std::move(args), parent), margin_(margin), rLetterSpacing_(rLetterSpacing) {
  // Expands horizontally with a fixed height, so it fills its row.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Clears the min/max bounds that MyBtn's own follow callback pins, so only the height stays
  // fixed and the width can stretch.
  myKitFollow(this, [this] {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedHeight(sizeHint().height());
    update();
  });
}

MyFullBtn* MyFullBtn::create(std::function<void()> onTap, const QString& text, Options o, QWidget* parent) {
  MyBtnArgs a;
  a.onTap = std::move(onTap);
  a.text = text;
  a.size = 144;
  a.shadow = true;
  a.selected = o.selected;
  a.isInContentBlock = o.isInContentBlock;
  return new MyFullBtn(std::move(a), o.margin.value_or(MyEdgeInsets::symmetric(30, 50)), o.rLetterSpacing, parent);
}

// Uses the caller's flag when given; otherwise the constructor creates one. Letter spacing is
// fixed at 10 here, not taken from the options.
MyFullBtn* MyFullBtn::loading(std::function<QCoro::Task<void>()> onAsyncTap, const QString& text, Options o,
                              QWidget* parent) {
  MyBtnArgs a;
  a.onAsyncTap = std::move(onAsyncTap);
  a.isLoading = o.isLoading;
  a.text = text;
  a.size = 144;
  a.shadow = true;
  a.selected = o.selected;
  a.isInContentBlock = o.isInContentBlock;
  a.greyWhenIdle = true;
  a.loadingLevel = MyAnimatedLevel_e::Medium;
  return new MyFullBtn(std::move(a), o.margin.value_or(MyEdgeInsets::symmetric(30, 50)), 10, parent);
}

// Always in a content block with zero margin, so its decoration gets no shadow pad and no outer
// shadow.
MyFullBtn* MyFullBtn::inContent(std::function<void()> onTap, const QString& text, Options o, QWidget* parent) {
  MyBtnArgs a;
  a.onTap = std::move(onTap);
  a.text = text;
  a.size = 144;
  a.shadow = true;
  a.selected = o.selected;
  a.isInContentBlock = true;
  a.svgImg = o.svgImg;
  a.svgName = o.svgName;
  return new MyFullBtn(std::move(a), MyEdgeInsets::all(0), 10, parent);
}

// Without a decoration the frame spans the whole width with no margin. With one, it is inset by
// the left, right and top margins, and its height stays sizePx.
QRectF MyFullBtn::frameRect() const {
  if (!decoration()) return QRectF(0, 0, width(), sizePx());
  return QRectF(margin_.left(), margin_.top(), width() - margin_.left() - margin_.right(), sizePx());
}

// Margins count only when framed. For example, a raised 144 dp button adds its top and bottom
// margins to its 144 dp height.
QSize MyFullBtn::sizeHint() const {
  const bool framed = decoration().has_value();
  const int h = int(std::ceil(sizePx() + (framed ? margin_.top() + margin_.bottom() : 0)));
  return {int(std::ceil(contentWidth() + (framed ? margin_.left() + margin_.right() : 0))), h};
}

// A minimum width of 0 lets layouts shrink the button below its content width; overflowing text
// then fades out.
QSize MyFullBtn::minimumSizeHint() const { return {0, sizeHint().height()}; }

MyTextStyle MyFullBtn::textStyle() const {
  MyTextStyle s;
  s.designFontSize = 25;
  s.color = contentColor();
  s.letterSpacing = rLetterSpacing_;
  s.families = {"HarmonyOS_Sans"};
  return s;
}

void MyFullBtn::buildDetail(QPainter& p, const std::optional<MyBoxDecoration_c>& deco, const QRectF& frame) {
  if (deco) {
    MyBoxDecoration_c d = *deco;
    // The radius is fixed at 48 dp, replacing the height/4 radius of the decoration factories.
    d.radius = myDp(48);
    const double pad = d.inContent ? 0 : std::min(myDp(10), frame.height() / 8);
    d.paint(p, frame.adjusted(pad, pad, -pad, -pad));
  }
  paintContent(p, frame);
}

void MyFullBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  buildDetail(p, decoration(), frameRect());
}

// ---- MyCtrlBtns

QWidget* MyCtrlBtns::buildSetBtns(std::function<void(std::optional<double>)> onChange,
                                  std::function<QString(double)> label, double current, Options o, QWidget* parent) {
  // One heap-held callback backs all five buttons through shared copies. Values are computed once
  // from `current`: with current 1, interval 1 and fine step 0.1 the row reports 0, 0.9, nullopt,
  // 1.1 and 2, so it must be rebuilt after each change.
  auto shared = std::make_shared<std::function<void(std::optional<double>)>>(std::move(onChange));
  const auto step = [shared](const QString& icon, std::optional<double> value) {
    MyBtnArgs a;
    a.svgName = icon;
    a.shadow = false;
    a.selected = false;
    a.onTap = [shared, value] {
      if (*shared) (*shared)(value);
    };
    auto* b = new MyBtn(std::move(a));
    b->setObjectName(icon);
    return b;
  };
  QList<QWidget*> row;
  row << step("subtract", current - o.interval);
  if (o.littleInterval) {
    row << MySizedBox(50).build();
    row << step("subtract_circle", current - *o.littleInterval);
  }
  row << MySizedBox(50).build();
  MyBtnArgs v;
  v.svgName = o.svgName;
  // An icon image is used only when no icon name is given.
  v.svgImg = o.svgName.isEmpty() ? o.svgImg : QString();
  v.text = label ? label(current) : QString();
  v.shadow = true;
  v.selected = false;
  v.isInContentBlock = o.isInContentBlock;
  v.onTap = [shared] {
    if (*shared) (*shared)(std::nullopt);
  };
  auto* valueBtn = new MyBtn(std::move(v));
  valueBtn->setObjectName("value");
  row << valueBtn;
  if (o.littleInterval) {
    row << MySizedBox(50).build();
    row << step("add_circle_d", current + *o.littleInterval);
  }
  row << MySizedBox(50).build();
  row << step("addtion", current + o.interval);

  auto* box = new QWidget(parent);
  auto* lay = new QHBoxLayout(box);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new MyScrollView(Qt::Horizontal, row, true);
  scroll->setObjectName("stepperRow");
  lay->addWidget(scroll);
  MySizedBox(std::nullopt, 200).applyTo(box);
  // The 200 design px height is reapplied on every kit change, because myDp values depend on it.
  myKitFollow(box, [box] { MySizedBox(std::nullopt, 200).applyTo(box); });
  return box;
}
