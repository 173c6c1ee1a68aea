/*
 * Resolves text styles from the theme, then wraps, limits, elides and paints multi-line text.
 * MyTextStyle fills any unset size, colour or weight from its kind and builds a QFont on top of
 * the application font. MyText splits the text on newlines, wraps each paragraph unless it is
 * limited to one line, cuts to maxLines and elides when asked. heightForWidth, shownLines and
 * paintEvent share layoutLines, so the measured and drawn lines agree; shadows are painted beneath
 * the text.
 */
#include "builder_vek/componets/global/my_text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

std::optional<double> MyTextStyle::fontSize() const {
  // Order of precedence: explicit pixels, then the design size through myDp, then the kind's
  // default; Plain keeps the application size.
  if (fontSizePx) return fontSizePx;
  if (designFontSize) return myDp(*designFontSize);
  switch (kind_) {
    case Kind::Main: return myDp(25);
    case Kind::Cross: return myDp(21);
    case Kind::InnerLine: return myDp(30);
    case Kind::Plain: break;
  }
  return std::nullopt;
}

QColor MyTextStyle::resolvedColor() const {
  if (color) return *color;
  const auto& t = MyKitEnv::instance().theme();
  switch (kind_) {
    case Kind::Main: return t.mainTextColor;
    case Kind::Cross: return t.secondaryTextColor;
    case Kind::InnerLine: return t.innerLineTextColor;
    case Kind::Plain: break;
  }
  return t.mainTextColor;
}

int MyTextStyle::resolvedWeight() const {
  if (weight) return *weight;
  switch (kind_) {
    case Kind::Main: return 700;
    case Kind::InnerLine: return 400;
    case Kind::Cross:
    case Kind::Plain: break;
  }
  return 400;
}

QFont MyTextStyle::font() const {
  QFont f = QApplication::font();
  // The given families come first, and the application's families follow as fallbacks.
  if (!families.isEmpty()) {
    QStringList fams = families;
    fams << f.families();
    f.setFamilies(fams);
  }
  // The size is rounded and kept at least 1 px.
  if (auto s = fontSize()) f.setPixelSize(std::max(1, static_cast<int>(std::lround(*s))));
  f.setWeight(static_cast<QFont::Weight>(resolvedWeight()));
  if (letterSpacing) f.setLetterSpacing(QFont::AbsoluteSpacing, myDp(*letterSpacing));
  return f;
}

MyTextStyle& MyTextStyle::withShadow(MyTextShadowStyle_e e) {
  // Replaces any earlier shadows; a style with no shadow definition leaves the list empty.
  shadows.clear();
  if (auto s = MyTextShadowStyle_c::toShadow(e))
    shadows << MyShadow(QColor::fromRgba(s->argb), MyOffset(s->dx, s->dy), s->blur);
  return *this;
}

MyText::MyText(const QString& text, Args args, MyTextStyle defaultStyle, QWidget* parent)
    : QWidget(parent), text_(text), args_(std::move(args)), style_(args_.style.value_or(defaultStyle)) {
  setAttribute(Qt::WA_TranslucentBackground);
  QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // One-line text keeps a fixed height; any other text reports height for width, so layouts give
  // wrapped lines room.
  sp.setHeightForWidth(hasHeightForWidth());
  setSizePolicy(sp);
  myKitFollow(this, [this] {
    setFont(style_.font());
    updateGeometry();
    update();
  });
}

void MyText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

void MyText::setStyle(const MyTextStyle& style) {
  style_ = style;
  setFont(style_.font());
  updateGeometry();
  update();
}

QList<MyText::Line> MyText::layoutLines(double width) const {
  QList<Line> out;
  const QFont f = style_.font();
  const QFontMetricsF fm(f);
  // 0 or unset means no line limit.
  const int limit = args_.maxLines.value_or(0);
  const bool single = limit == 1;
  const MyTextOverflow ov = overflow();
  const QStringList paragraphs = text_.split('\n');
  for (int pi = 0; pi < paragraphs.size(); ++pi) {
    const QString& para = paragraphs[pi];
    if (single) {
      // A one-line text is not wrapped, so its width may exceed the box; the overflow mode handles
      // that below.
      out << Line{para, fm.horizontalAdvance(para)};
    } else {
      QTextLayout layout(para, f);
      QTextOption opt;
      opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      layout.setTextOption(opt);
      layout.beginLayout();
      while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1.0, width));
        out << Line{para.mid(line.textStart(), line.textLength()), line.naturalTextWidth()};
      }
      layout.endLayout();
      // An empty paragraph still takes a blank line, so blank lines between paragraphs keep their
      // height.
      if (para.isEmpty()) out << Line{QString(), 0};
    }
    if (limit > 0 && out.size() >= limit) {
      const bool cut = out.size() > limit || pi + 1 < paragraphs.size();
      while (out.size() > limit) out.removeLast();
      if (cut) out.last().cut = true;
      break;
    }
  }
  if (ov == MyTextOverflow::Ellipsis) {
    const QString dots(QChar(0x2026));
    for (auto& l : out) {
      if (l.cut) {
        // More text follows: the last shown line ends with the mark in any case.
        l.text = fm.elidedText(l.text + dots + dots, Qt::ElideRight, width);
        // Any result that lacks the mark, such as an empty string, has the mark appended.
        if (!l.text.endsWith(dots)) l.text += dots;
      } else if (l.width > width) {
        l.text = fm.elidedText(l.text, Qt::ElideRight, width);
      }
      // The width is capped at the box, so centred or right alignment never pushes a line past the
      // left edge.
      l.width = std::min(width, fm.horizontalAdvance(l.text));
    }
  }
  return out;
}

QStringList MyText::shownLines() const {
  QStringList out;
  for (const auto& l : layoutLines(contentsRect().width())) out << l.text;
  return out;
}

QSize MyText::sizeHint() const {
  const QFontMetricsF fm(style_.font());
  double w = 0;
  int lines = 0;
  // The hint uses the widest unwrapped paragraph, so wrapping happens only when a layout gives
  // less width.
  for (const QString& p : text_.split('\n')) {
    w = std::max(w, fm.horizontalAdvance(p));
    ++lines;
  }
  // Height counts paragraphs up to maxLines; three paragraphs with maxLines 2 give two line
  // spacings.
  if (args_.maxLines && *args_.maxLines > 0) lines = std::min(lines, *args_.maxLines);
  const QMargins m = contentsMargins();
  return {static_cast<int>(std::ceil(w)) + 1 + m.left() + m.right(),
          static_cast<int>(std::ceil(fm.lineSpacing() * std::max(1, lines))) + m.top() + m.bottom()};
}

QSize MyText::minimumSizeHint() const {
  const QFontMetricsF fm(style_.font());
  const QMargins m = contentsMargins();
  // The widget may shrink to its margins in width but keeps the height of one line.
  return {m.left() + m.right(), static_cast<int>(std::ceil(fm.lineSpacing())) + m.top() + m.bottom()};
}

bool MyText::hasHeightForWidth() const { return args_.maxLines.value_or(0) != 1; }

int MyText::heightForWidth(int w) const {
  const QFontMetricsF fm(style_.font());
  const QMargins m = contentsMargins();
  // Lays out at the inner width, as paintEvent does, so the height matches the drawn lines; it is
  // never below one line.
  const auto lines = layoutLines(w - m.left() - m.right());
  return static_cast<int>(std::ceil(fm.lineSpacing() * std::max<qsizetype>(1, lines.size()))) + m.top() + m.bottom();
}

void MyText::paintLines(QPainter& p, const QList<Line>& lines, const QColor& color, QPointF shift) const {
  const QFontMetricsF fm(style_.font());
  const double total = fm.lineSpacing() * lines.size();
  const Qt::Alignment al = alignment();
  const QRectF cr = contentsRect();
  double y = cr.top();
  // Vertical alignment moves the whole block, while horizontal alignment uses each line's own
  // width.
  if (al & Qt::AlignVCenter) y += (cr.height() - total) / 2;
  else if (al & Qt::AlignBottom) y += cr.height() - total;
  p.setPen(color);
  for (const auto& l : lines) {
    double x = cr.left();
    if (al & Qt::AlignHCenter) x += (cr.width() - l.width) / 2;
    else if (al & Qt::AlignRight) x += cr.width() - l.width;
    // drawText places text by its baseline, so the ascent is added to the line's top.
    p.drawText(QPointF(x, y + fm.ascent()) + shift, l.text);
    y += fm.lineSpacing();
  }
}

void MyText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(style_.font());
  const auto lines = layoutLines(contentsRect().width());
  if (overflow() != MyTextOverflow::Visible) p.setClipRect(rect());
  for (const auto& s : style_.shadows) {
    // A soft shadow: the text drawn small and scaled up again spreads like a blur.
    const double blur = std::max(1.0, s.blurRadius());
    QImage img(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(devicePixelRatioF());
    img.fill(Qt::transparent);
    {
      QPainter ip(&img);
      ip.setFont(style_.font());
      paintLines(ip, lines, s.color(), s.offset().toPointF());
    }
    // The shrink factor is 1/blur, kept within 0.1..1: blur 4 shrinks to 25% and back, while blur
    // 1 or less stays sharp.
    const double factor = std::clamp(1.0 / blur, 0.1, 1.0);
    const QImage small = img.scaled(img.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage spread = small.scaled(img.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    spread.setDevicePixelRatio(devicePixelRatioF());
    p.drawImage(QPointF(0, 0), spread);
  }
  const QColor color = style_.resolvedColor();
  if (overflow() == MyTextOverflow::Fade && !lines.isEmpty() && lines.last().width > contentsRect().width()) {
    // Fade the end of an overflowing line instead of cutting it hard.
    QImage img(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(devicePixelRatioF());
    img.fill(Qt::transparent);
    {
      QPainter ip(&img);
      ip.setFont(style_.font());
      paintLines(ip, lines, color, {});
      // DestinationIn scales the text's alpha by the gradient: it is full up to 80% of the width
      // and fades to nothing at the right edge.
      ip.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      const QRect cr = contentsRect();
      QLinearGradient g(cr.left() + cr.width() * 0.8, 0, cr.right(), 0);
      g.setColorAt(0, Qt::black);
      g.setColorAt(1, Qt::transparent);
      ip.fillRect(rect(), g);
    }
    p.drawImage(QPointF(0, 0), img);
    // The faded image replaces the plain draw.
    return;
  }
  paintLines(p, lines, color, {});
}
