/*
 * Renders the kit's SVG resources into cached pixmaps and wraps them in two widgets. A shared
 * helper rasterises an asset at device-pixel size with a box fit. MySvg then recolours the result
 * while keeping its alpha; MySvgImage keeps the colours and may lay a tint over them. Each pixmap
 * goes into QPixmapCache under a key of kind, name, logical size, fit, pixel ratio and colour, so
 * repeated paints skip rendering.
 */
#include "builder_vek/componets/global/my_svg.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in its own global function.
void myKitAssetsInitResource() { Q_INIT_RESOURCE(kit_assets); }

void myKitAssetsInit() {
  // The function-local static runs the registration only on the first call.
  static const bool once = [] {
    myKitAssetsInitResource();
    return true;
  }();
  (void)once;
}

namespace {

QRectF mySvgTargetRect(QSizeF box, QSizeF natural, MyBoxFit fit) {
  if (fit == MyBoxFit::Fill || natural.isEmpty()) return {QPointF(0, 0), box};
  // Contain fits inside the box and Cover covers it, overflowing; the result is centred. For
  // example, 100x50 in 64x64 with Contain gives 64x32 at (0, 16).
  QSizeF s = natural.scaled(box, fit == MyBoxFit::Contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
  return {QPointF((box.width() - s.width()) / 2, (box.height() - s.height()) / 2), s};
}

QImage mySvgRender(const QString& path, QSizeF size, MyBoxFit fit, qreal dpr) {
  myKitAssetsInit();
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return {};
  // Rounded up to at least 1 px per side, so zero or fractional sizes still give a valid image;
  // 24.5 at dpr 2 gives 49 px.
  const QSize px(std::max(1, int(std::ceil(size.width() * dpr))), std::max(1, int(std::ceil(size.height() * dpr))));
  QImage img(px, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The clip keeps a Cover rendering, which overflows the box, inside the image.
  p.setClipRect(QRect(QPoint(0, 0), px));
  renderer.render(&p, mySvgTargetRect(QSizeF(px), renderer.defaultSize(), fit));
  p.end();
  img.setDevicePixelRatio(dpr);
  return img;
}

// Sizes enter the key with two decimals; `extra` carries the colour or tint, or "-" for none.
QString mySvgKey(const char* kind, const QString& name, QSizeF size, MyBoxFit fit, qreal dpr, const QString& extra) {
  return QString("%1|%2|%3x%4|%5|%6|%7")
      .arg(kind, name)
      .arg(size.width(), 0, 'f', 2)
      .arg(size.height(), 0, 'f', 2)
      .arg(int(fit))
      .arg(dpr)
      .arg(extra);
}

}  // namespace

MySvg::MySvg(const QString& name, double designSize, std::optional<QColor> color, MyBoxFit fit, QWidget* parent)
    : QWidget(parent), name_(name), designSize_(designSize), color_(color), fit_(fit) {
  setAttribute(Qt::WA_TranslucentBackground);
  myKitFollow(this, [this] {
    setFixedSize(sizeHint());
    update();
  });
}

void MySvg::setName(const QString& name) {
  name_ = name;
  update();
}

void MySvg::setColor(std::optional<QColor> color) {
  color_ = color;
  update();
}

QSize MySvg::sizeHint() const {
  const int side = std::max(1, int(std::lround(myDp(designSize_))));
  return {side, side};
}

bool MySvg::exists(const QString& name) {
  myKitAssetsInit();
  return QFile::exists(":/svg/" + name + ".svg");
}

QPixmap MySvg::pixmap(const QString& name, QSizeF size, const QColor& color, MyBoxFit fit, qreal dpr) {
  const QString key = mySvgKey("svg", name, size, fit, dpr, QString::number(color.rgba(), 16));
  QPixmap pm;
  if (QPixmapCache::find(key, &pm)) return pm;
  QImage img = mySvgRender(":/svg/" + name + ".svg", size, fit, dpr);
  // A missing or invalid asset gives a null pixmap, which is not cached, so every paint renders
  // again.
  if (img.isNull()) return {};
  {
    QPainter p(&img);
    // SourceIn keeps each pixel's alpha but takes the colour from `color`, which gives a flat
    // one-colour icon.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), size), color);
  }
  pm = QPixmap::fromImage(img);
  QPixmapCache::insert(key, pm);
  return pm;
}

void MySvg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QSizeF s = size();
  // Rendered at the widget's actual size rather than the hint, so an icon that a layout has
  // resized still stays sharp.
  const QPixmap pm = pixmap(name_, s, color(), fit_, devicePixelRatioF());
  if (!pm.isNull()) p.drawPixmap(QPointF(0, 0), pm);
}

MySvgImage::MySvgImage(const QString& name, std::optional<double> designSize, MyBoxFit fit,
                       std::optional<bool> nightTint, QWidget* parent)
    : QWidget(parent), name_(name), designSize_(designSize), fit_(fit), nightTint_(nightTint) {
  setAttribute(Qt::WA_TranslucentBackground);
  myKitFollow(this, [this] {
    if (designSize_) setFixedSize(sizeHint());
    update();
  });
}

bool MySvgImage::isTinted() const {
  const auto& env = MyKitEnv::instance();
  // An explicit flag overrides the theme option, and a tint applies only when the theme is not
  // light.
  return nightTint_.value_or(env.nightImageTint()) && !env.isLight();
}

QSize MySvgImage::sizeHint() const {
  if (!designSize_) return {64, 64};
  const int side = std::max(1, int(std::lround(myDp(*designSize_))));
  return {side, side};
}

QPixmap MySvgImage::pixmap(const QString& name, QSizeF size, MyBoxFit fit, std::optional<QColor> tint, qreal dpr) {
  const QString key = mySvgKey("img", name, size, fit, dpr, tint ? QString::number(tint->rgba(), 16) : "-");
  QPixmap pm;
  if (QPixmapCache::find(key, &pm)) return pm;
  QImage img = mySvgRender(":/svg/img/" + name + ".svg", size, fit, dpr);
  if (img.isNull()) return {};
  if (tint) {
    QPainter p(&img);
    // SourceAtop lays the tint only over existing pixels, so transparent areas stay clear.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(QRectF(QPointF(0, 0), size), *tint);
  }
  pm = QPixmap::fromImage(img);
  QPixmapCache::insert(key, pm);
  return pm;
}

void MySvgImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  std::optional<QColor> tint;
  if (isTinted()) tint = MyKitEnv::instance().imageForegroundColor().value_or(QColor(0, 0, 0, 128));
  const QPixmap pm = pixmap(name_, size(), fit_, tint, devicePixelRatioF());
  if (!pm.isNull()) p.drawPixmap(QPointF(0, 0), pm);
}

MySimpleBtn_pointRight::MySimpleBtn_pointRight(QWidget* parent)
    : MySvg("pointRight", 64, std::nullopt, MyBoxFit::Contain, parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  myKitFollow(this, [this] { setColor(MyKitEnv::instance().theme().iconColor); });
}

MySimpleBtn_right::MySimpleBtn_right(QWidget* parent) : MySvg("right", 64, std::nullopt, MyBoxFit::Contain, parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  myKitFollow(this, [this] { setColor(MyKitEnv::instance().theme().iconColor); });
}
