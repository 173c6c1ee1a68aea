/*
 * Checks the drawn output and geometry of the kit's view widgets: SVG icons and pictures, tags,
 * the underlined title, the marquee, the scroll view and the markdown view. Two helpers judge
 * rendered images. One tests for a single flat colour, the other measures mean brightness, and
 * both skip pixels with alpha under 200. Most sizes are compared against `env().dp()` at the
 * fixture's scale. Tests that need real layout or painting show the widget and spin the event loop
 * before reading geometry or grabbing pixels.
 */
#include "builder_vek/componets/global/kit_test_env.h"
#include "builder_vek/componets/global/my_markdown.h"
#include "builder_vek/componets/global/my_scroll_view.h"
#include "builder_vek/componets/global/my_svg.h"
#include "builder_vek/componets/global/my_tag.h"
#include "builder_vek/componets/global/my_text_inner_line.h"
#include "builder_vek/componets/global/my_text_marquee.h"
#include "support/run_task.h"

#include <QLayout>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Every visible pixel of `img` has the colour `c` (alpha aside).
bool myViewsFlat(const QImage& img, QColor c) {
  // `seen` makes a fully transparent image fail, since an empty picture would otherwise count as
  // flat.
  int seen = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor p = img.pixelColor(x, y);
      // Edge pixels with alpha under 200 are skipped. Each remaining pixel may differ by at most 2
      // per channel, to allow for rounding.
      if (p.alpha() < 200) continue;
      ++seen;
      if (std::abs(p.red() - c.red()) > 2 || std::abs(p.green() - c.green()) > 2 || std::abs(p.blue() - c.blue()) > 2)
        return false;
    }
  return seen > 0;
}

// Mean brightness of the opaque pixels.
double myViewsBrightness(const QImage& img) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor p = img.pixelColor(x, y);
      if (p.alpha() < 200) continue;
      sum += p.lightnessF();
      ++n;
    }
  // Returns 0 when no pixel is opaque enough, so that case never divides by zero.
  return n ? sum / n : 0;
}

}  // namespace

class MyViewsTest : public tnrtest::KitTest {};

TEST_F(MyViewsTest, SvgIconsAreTintedFlatAndCachedPerColour) {
  // The cache is emptied first so the cache-key comparisons below start from a known state.
  QPixmapCache::clear();
  MySvg plain("help", 128);
  EXPECT_EQ(plain.color(), QColor::fromRgba(0xFFA3B4CE));
  // 128 design px at a scale of 0.5625 gives 72 px.
  EXPECT_EQ(plain.size(), QSize(72, 72));  // 128 design px at 0.5625

  // A tinted icon must come out as one flat colour, whatever colours the SVG file uses.
  const QPixmap blue = MySvg::pixmap("help", {64, 64}, QColor(0xFF66CCFF));
  ASSERT_FALSE(blue.isNull());
  EXPECT_TRUE(myViewsFlat(blue.toImage(), QColor(0xFF66CCFF)));
  // The same name, size and colour comes from the cache; another colour is another picture.
  EXPECT_EQ(MySvg::pixmap("help", {64, 64}, QColor(0xFF66CCFF)).cacheKey(), blue.cacheKey());
  const QPixmap red = MySvg::pixmap("help", {64, 64}, Qt::red);
  EXPECT_NE(red.cacheKey(), blue.cacheKey());
  EXPECT_TRUE(myViewsFlat(red.toImage(), Qt::red));
  // The size is part of the cache identity as well: the same name and colour at 32x32 gives a
  // different picture.
  EXPECT_NE(MySvg::pixmap("help", {32, 32}, Qt::red).cacheKey(), red.cacheKey());
  // An unknown icon name gives a null pixmap rather than an error.
  EXPECT_TRUE(MySvg::pixmap("no_such_icon", {64, 64}, Qt::red).isNull());

  // The trailing arrows: 64 design px in the theme's icon colour, no taps.
  MySimpleBtn_pointRight arrow;
  // 64 design px at 0.5625 gives 36 px. The colour is read from the theme on each call, so it
  // changes with the night theme.
  EXPECT_EQ(arrow.size(), QSize(36, 36));
  EXPECT_EQ(arrow.color(), env().theme().iconColor);
  EXPECT_TRUE(arrow.testAttribute(Qt::WA_TransparentForMouseEvents));
  env().setTheme(MyThemeValues_c::night(), false);
  EXPECT_EQ(arrow.color(), QColor(0xFFDDE8FC));
}

TEST_F(MyViewsTest, SvgPicturesDarkenOnlyAtNightWhenAsked) {
  struct Case {
    const char* name;
    bool night;
    std::optional<bool> flag;
    bool option;
    bool tinted;
  };
  // The tint is never used with the light theme. At night an explicit flag decides, and only when
  // the flag is absent does the global night-image option decide.
  const Case cases[] = {
      {"light theme never", false, true, true, false},
      {"night, flag on", true, true, false, true},
      {"night, flag off beats the option", true, false, true, false},
      {"night, no flag: the option", true, std::nullopt, true, true},
      {"night, no flag, option off", true, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env().setTheme(c.night ? MyThemeValues_c::night() : MyThemeValues_c{}, !c.night);
    env().setNightImageTint(c.option);
    MySvgImage img("balloon", 100, MyBoxFit::Contain, c.flag);
    EXPECT_EQ(img.isTinted(), c.tinted);
  }
  // Passing a half-transparent black tint must lower the mean brightness of the opaque pixels to
  // below 75% of the untinted picture.
  const QImage plain = MySvgImage::pixmap("balloon", {80, 80}, MyBoxFit::Contain, std::nullopt).toImage();
  const QImage dark =
      MySvgImage::pixmap("balloon", {80, 80}, MyBoxFit::Contain, QColor(0, 0, 0, 128)).toImage();
  EXPECT_LT(myViewsBrightness(dark), myViewsBrightness(plain) * 0.75);
}

TEST_F(MyViewsTest, TagsPillsAndLeadGap) {
  MyTag tag("新");
  EXPECT_EQ(tag.color(), QColor(0xFF66CCFF));
  tag.adjustSize();
  // Default margin: 7 design px on the right only.
  EXPECT_EQ(tag.width() - tag.pillRect().width(), int(std::lround(env().dp(7))));
  EXPECT_EQ(tag.pillRect().left(), 0);

  // Finds the lead SVG inside the tag and reads the right margin of its parent's layout, which is
  // the gap between the icon and the text.
  const auto leadGap = [](MyTag* t) {
    auto* svg = t->findChild<MySvg*>();
    EXPECT_NE(svg, nullptr);
    return svg->parentWidget()->layout()->contentsMargins().right();
  };
  std::unique_ptr<MyTag> empty(MyTag::leadSvg("help", ""));
  // With empty text there is no gap after the icon. With text there is a 7 design px gap.
  EXPECT_EQ(leadGap(empty.get()), 0);
  std::unique_ptr<MyTag> text(MyTag::leadSvg("help", "热门"));
  EXPECT_EQ(leadGap(text.get()), int(std::lround(env().dp(7))));
  EXPECT_EQ(text->findChild<MySvg*>()->color(), QColor(Qt::white));

  // `only(20)` puts 20 design px on the left alone, so the pill starts at dp(20) and the widget is
  // 200 + 20 = 220 design px wide.
  MyTagContent content("标签", 200, MyEdgeInsets::only(20), 40);
  EXPECT_EQ(content.pillRect().left(), int(std::lround(env().dp(20))));
  EXPECT_EQ(content.width(), int(std::lround(env().dp(220))));
}

TEST_F(MyViewsTest, InnerLineStrokeSitsUnderTheText) {
  MyTextInnerLine line("歌单", 20, Qt::AlignLeft);
  line.resize(400, 60);
  // The stroke is drawn 16 design px above the bottom of a 60 px line. The text has 10 design px
  // of padding on each side and uses the inner-line style's 30 design px, weight 400.
  EXPECT_DOUBLE_EQ(line.strokeY(), 60 - env().dp(16));
  EXPECT_DOUBLE_EQ(MyTextInnerLine::strokeWidth(), env().dp(40));
  EXPECT_EQ(line.textView()->contentsMargins().left(), int(std::lround(env().dp(10))));
  EXPECT_EQ(line.textView()->contentsMargins().right(), int(std::lround(env().dp(10))));
  EXPECT_EQ(line.textView()->style().resolvedWeight(), 400);
  EXPECT_DOUBLE_EQ(*line.textView()->style().fontSize(), env().dp(30));
  EXPECT_DOUBLE_EQ(MyTextInnerLine::defFontSize(), env().dp(30));

  // The stroke covers the padded text only, not the room the title is stretched to.
  for (Qt::Alignment a : {Qt::AlignLeft, Qt::AlignCenter, Qt::AlignRight}) {
    SCOPED_TRACE(int(a));
    MyTextInnerLine wide("歌单", 20, a);
    wide.resize(1200, 60);
    // The widget is never shown, so the layout is activated by hand so the text view gets its
    // geometry before it is read.
    wide.layout()->activate();
    const QRect text = wide.textView()->geometry();
    const auto [from, to] = wide.strokeSpan();
    EXPECT_DOUBLE_EQ(from, text.left());
    EXPECT_DOUBLE_EQ(to, text.left() + text.width());
    EXPECT_LT(to - from, 600);
  }
}

TEST_F(MyViewsTest, MarqueeScrollsOnlyWhenTheTextDoesNotFit) {
  // A single short character fits in 400 px, so the text does not scroll. When centred, it rests
  // more than 100 px from the left edge.
  MyTextMarquee centred("短", Qt::AlignCenter);
  centred.resize(400, 40);
  centred.show();
  EXPECT_FALSE(centred.isScrolling());
  EXPECT_GT(centred.restX(), 100);
  EXPECT_DOUBLE_EQ(centred.velocityPx(), env().dp(100));

  // Forty wide characters cannot fit in 200 px, so the text scrolls at the slow speed of 50 design
  // px per second.
  MyTextMarquee slow(QString(40, QChar(0x6B4C)), std::nullopt, MyTextMarquee::defVelocitySlow());
  slow.resize(200, 40);
  slow.show();
  EXPECT_TRUE(slow.isScrolling());
  EXPECT_DOUBLE_EQ(slow.velocityPx(), env().dp(50));
  // One pass covers the text and ten spaces at the given speed.
  EXPECT_NEAR(slow.passDurationMs(), slow.passDistance() / slow.velocityPx() * 1000, 1);
  // Once the widget is wide enough for the text, scrolling stops again.
  slow.resize(5000, 40);
  EXPECT_FALSE(slow.isScrolling());
}

TEST_F(MyViewsTest, ScrollViewCentresOnlyWhenAsked) {
  for (bool centre : {true, false}) {
    SCOPED_TRACE(centre);
    auto* a = new QWidget;
    a->setFixedSize(50, 30);
    MyScrollView view(Qt::Horizontal, {a}, centre);
    view.resize(400, 60);
    view.show();
    tnrtest::spinFor(5);
    // A 50 px child in a 400 px view is centred at (400 − 50) / 2 = 175. Without centring it sits
    // at 0. The 2 px tolerance allows for rounding.
    const int x = a->mapTo(&view, QPoint(0, 0)).x();
    if (centre) EXPECT_NEAR(x, 175, 2);
    else EXPECT_EQ(x, 0);
  }
}

TEST_F(MyViewsTest, ShrinkWrappedMarkdownNeverScrolls) {
  // The third argument shrink-wraps the view. The view grows past the 100 px it was given to show
  // all twenty paragraphs, so its vertical scroll bar has no range and is switched off.
  MyMarkdown md("# 标题\n\n" + QString("一行文字\n\n").repeated(20), std::nullopt, true);
  md.resize(500, 100);
  md.show();
  tnrtest::spinFor(5);
  EXPECT_GT(md.height(), 100);
  EXPECT_EQ(md.verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(md.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // Headings in the main text style at their design size (not rescaled by the heading level).
  const QTextCharFormat h1 = md.document()->begin().begin().fragment().charFormat();
  // The first fragment of the first block is the level-one heading. It must be 60 design px in the
  // theme's main text colour.
  EXPECT_EQ(h1.font().pixelSize(), int(std::lround(env().dp(60))));
  EXPECT_EQ(h1.foreground().color(), env().theme().mainTextColor);
  MyMarkdown levels("## b\n\n### c\n\n#### d\n\n###### f");
  // Sizes in design px for levels 2, 3, 4 and 6, in document order. Blocks with empty text are
  // skipped, so that only headings are counted.
  const int sizes[] = {56, 42, 48, 40};
  int i = 0;
  for (QTextBlock b = levels.document()->begin(); b.isValid(); b = b.next()) {
    if (b.text().isEmpty()) continue;
    ASSERT_LT(i, 4);
    EXPECT_EQ(b.begin().fragment().charFormat().font().pixelSize(), int(std::lround(env().dp(sizes[i])))) << i;
    ++i;
  }
  EXPECT_EQ(i, 4);
}

// Code blocks and quotes sit on rounded blocks of the content-pill colour.
TEST_F(MyViewsTest, MarkdownCodeBlocksAreRoundedPills) {
  // At 1080x1920 the scale is 1, so design px equal screen px.
  env().setWindowSize({1080, 1920});  // scale 1: the radius is 30 px
  MyMarkdown md("文字\n\n```\nlet a = 1\nlet b = 2\nlet c = 3\n```\n\n尾", MyEdgeInsets::all(0), true);
  md.resize(600, 400);
  md.show();
  tnrtest::spinFor(5);
  const auto pills = md.pillRects();
  ASSERT_EQ(pills.size(), 1);
  const QRect r = pills[0].toAlignedRect();
  ASSERT_GT(r.height(), 40);
  const QImage img = md.viewport()->grab().toImage();
  // A pill taller than 40 px has its middle point well clear of the rounded corners, so that point
  // must be fully opaque and in the content-pill colour.
  const QPoint inside(r.center().x(), r.top() + r.height() / 2);
  EXPECT_EQ(img.pixelColor(inside).alpha(), 255);
  EXPECT_EQ(img.pixelColor(inside).rgb(), env().theme().contentPillColor.rgb());
  // The corner itself is cut away.
  EXPECT_LT(img.pixelColor(r.topLeft() + QPoint(1, 1)).alpha(), 128);
}
