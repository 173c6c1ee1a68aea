/*
 * Shows markdown in a QTextBrowser styled by the kit's theme. restyle() re-imports the text in
 * GitHub dialect, then overrides the heading, link and inline-code formats fragment by fragment;
 * it runs again on each kit change and on setMarkdownText(). Code blocks and quotes get rounded
 * backgrounds, painted under the text from pillRects(). In shrink-wrap mode scrolling is off and
 * the height tracks the document. A clicked link never loads in the view: onAnchor() hands http
 * and https links to the launch-url popup and reports others through linkRefused().
 */
#include "builder_vek/componets/global/my_markdown.h"

#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/componets/global/my_scroll_view.h"
#include "builder_vek/componets/global/my_text.h"
#include "util_vek/loggervek.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

MyMarkdown::MyMarkdown(const QString& markdown, std::optional<MyEdgeInsets> padding, bool shrinkWrap, QWidget* parent)
    : QTextBrowser(parent), markdown_(markdown), padding_(padding), shrinkWrap_(shrinkWrap) {
  // Clicks are handled only by onAnchor; with both settings off the view itself never loads the
  // target.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet("QTextBrowser { background: transparent; }");
  MyScrollView::themeScrollBars(this);
  if (shrinkWrap_) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); setFixedHeight(sizeHint().height()); });
  }
  connect(this, &QTextBrowser::anchorClicked, this, &MyMarkdown::onAnchor);
  myKitFollow(this, [this] { restyle(); });
}

void MyMarkdown::setMarkdownText(const QString& markdown) {
  markdown_ = markdown;
  restyle();
}

bool MyMarkdown::isOpenableLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  // A relative link has no scheme and a file URL is neither http nor https, so both fail; an http
  // URL with an empty host fails too.
  return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

QSize MyMarkdown::sizeHint() const {
  if (!shrinkWrap_) return QTextBrowser::sizeHint();
  const QMargins m = viewportMargins();
  // The height is the document height rounded up, plus the top and bottom viewport margins and
  // both frame edges. The width stays the base hint.
  return {QTextBrowser::sizeHint().width(),
          int(std::ceil(document()->size().height())) + m.top() + m.bottom() + 2 * frameWidth()};
}

void MyMarkdown::resizeEvent(QResizeEvent* e) {
  QTextBrowser::resizeEvent(e);
  if (!shrinkWrap_) return;
  // Sized to the content at the width it got.
  document()->setTextWidth(viewport()->width());
  const int h = sizeHint().height();
  if (h != height()) setFixedHeight(h);
}

void MyMarkdown::restyle() {
  const auto& t = MyKitEnv::instance().theme();
  const MyTextCrossStyle body;
  QTextDocument* doc = document();
  doc->setDefaultFont(body.font());
  QPalette pal = palette();
  pal.setColor(QPalette::Text, body.resolvedColor());
  pal.setColor(QPalette::Link, t.accentColor);
  setPalette(pal);
  // Padding defaults to 50 by 70 design px when none was given.
  const MyEdgeInsets pad = padding_.value_or(MyEdgeInsets::symmetric(50, 70));
  setViewportMargins(pad.toMargins());
  // Re-importing resets every format, so the overrides below are applied again each time.
  doc->setMarkdown(markdown_, QTextDocument::MarkdownDialectGitHub);

  // Design sizes for heading levels 1 to 6; index 0 is unused because level 0 means the block is
  // not a heading.
  static const int kHeadingSizes[] = {0, 60, 56, 42, 48, 44, 40};
  QColor codeBg = t.secondaryTextColor;
  codeBg.setAlphaF(0.2f);
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    const bool codeBlock = b.blockFormat().hasProperty(QTextFormat::BlockCodeFence) ||
                           b.blockFormat().nonBreakableLines();
    // Code blocks and quotes get their rounded background in paintEvent.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      QTextCharFormat f = frag.charFormat();
      // Each fragment is selected by a cursor, and its whole char format is replaced with the
      // edited copy.
      QTextCursor fc(doc);
      fc.setPosition(frag.position());
      fc.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
      if (level >= 1 && level <= 6) {
        const MyTextMainStyle h(kHeadingSizes[level]);
        f.setFont(h.font());
        // The importer's relative heading size would scale the design size again.
        f.clearProperty(QTextFormat::FontSizeAdjustment);
        f.setForeground(h.resolvedColor());
      } else if (f.isAnchor()) {
        f.setForeground(t.accentColor);
        f.setFontUnderline(false);
      } else if (f.fontFixedPitch() && !codeBlock) {
        f.setForeground(t.accentColor);
        f.setBackground(codeBg);
        f.setFontPointSize(-1);
        QFont cf = MyTextStyle().size(21).withWeight(400).font();
        cf.setFamilies(QStringList{"HarmonyOS_Sans"} + cf.families());
        f.setFont(cf);
      }
      fc.setCharFormat(f);
    }
  }
  if (shrinkWrap_) setFixedHeight(sizeHint().height());
}

bool MyMarkdown::isPillBlock(const QTextBlock& b) {
  const QTextBlockFormat f = b.blockFormat();
  const bool code = f.hasProperty(QTextFormat::BlockCodeFence) || f.nonBreakableLines();
  // A quote counts only when its level property exists and is above zero.
  const bool quote = f.hasProperty(QTextFormat::BlockQuoteLevel) && f.intProperty(QTextFormat::BlockQuoteLevel) > 0;
  return code || quote;
}

QList<QRectF> MyMarkdown::pillRects() const {
  QList<QRectF> out;
  QRectF run;
  auto* layout = document()->documentLayout();
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    if (isPillBlock(b)) {
      // Neighbouring lines of one block of code share one background.
      const QRectF r = layout->blockBoundingRect(b);
      // Consecutive pill blocks merge into one rectangle. A non-pill block closes the run, and the
      // last run is closed after the loop.
      run = run.isNull() ? r : run.united(r);
    } else if (!run.isNull()) {
      out << run;
      run = QRectF();
    }
  }
  if (!run.isNull()) out << run;
  return out;
}

void MyMarkdown::paintEvent(QPaintEvent* e) {
  const QList<QRectF> pills = pillRects();
  if (!pills.isEmpty()) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(MyKitEnv::instance().theme().contentPillColor);
    // Pill rects are in document coordinates, so they are shifted by the scroll position to match
    // the viewport.
    const QPointF scrolled(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const double r = MyRadius(30).x();
    for (const QRectF& rect : pills) p.drawRoundedRect(rect.translated(scrolled), r, r);
  }
  // The base paint runs last so the text draws over the pills.
  QTextBrowser::paintEvent(e);
}

QString MyMarkdown::anchorText(const QUrl& url) const {
  // Returns the text of the first link fragment with this target, or the host when none matches.
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (frag.charFormat().isAnchor() && QUrl(frag.charFormat().anchorHref()) == url) return frag.text();
    }
  }
  return url.host();
}

void MyMarkdown::onAnchor(const QUrl& url) {
  // Refused links are logged with their scheme only.
  if (!isOpenableLink(url)) {
    Loggervek("MyMarkdown").warning("链接未打开", {url.scheme()});
    Q_EMIT linkRefused(url);
    return;
  }
  // The alert shows the full address before anything leaves the application.
  MyPopup::showLaunchUrl(anchorText(url), url);
}
