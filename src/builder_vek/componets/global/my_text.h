#pragma once
// The text styles and text views every text of the system is drawn with.
// Styles resolve size, colour and weight when read, so one style follows
// resizes, scale changes and theme switches.

#include "builder_vek/componets/global/my_screen.h"
#include "util/my_text_shadow_style.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

#include <optional>

class MyTextStyle {
public:
  enum class Kind { Plain, Main, Cross, InnerLine };

  MyTextStyle() = default;
  // Logical px set directly; wins over the design size.
  std::optional<double> fontSizePx;
  // Design px.
  std::optional<int> designFontSize;
  std::optional<QColor> color;
  std::optional<int> weight;
  // Letter spacing in design px.
  std::optional<double> letterSpacing;
  // Preferred families, first first; the application font follows.
  QStringList families;
  QList<MyShadow> shadows;

  Kind kind() const { return kind_; }
  // Logical px, or none (a plain style with nothing set).
  std::optional<double> fontSize() const;
  QColor resolvedColor() const;
  int resolvedWeight() const;
  QFont font() const;

  // Builder helpers for call sites.
  MyTextStyle& size(int designPx) { designFontSize = designPx; return *this; }
  MyTextStyle& withColor(QColor c) { color = c; return *this; }
  MyTextStyle& withWeight(int w) { weight = w; return *this; }
  MyTextStyle& withShadow(MyTextShadowStyle_e e);

protected:
  explicit MyTextStyle(Kind k) : kind_(k) {}

private:
  Kind kind_ = Kind::Plain;
};

// 25 design px, main text colour, bold.
class MyTextMainStyle : public MyTextStyle {
public:
  MyTextMainStyle() : MyTextStyle(Kind::Main) {}
  explicit MyTextMainStyle(int designPx) : MyTextStyle(Kind::Main) { designFontSize = designPx; }
};
// 21 design px, secondary text colour, normal weight.
class MyTextCrossStyle : public MyTextStyle {
public:
  MyTextCrossStyle() : MyTextStyle(Kind::Cross) {}
  explicit MyTextCrossStyle(int designPx) : MyTextStyle(Kind::Cross) { designFontSize = designPx; }
};
// 30 design px, inner-line text colour, weight 400.
class MyTextInnerLineStyle : public MyTextStyle {
public:
  MyTextInnerLineStyle() : MyTextStyle(Kind::InnerLine) {}
  explicit MyTextInnerLineStyle(int designPx) : MyTextStyle(Kind::InnerLine) { designFontSize = designPx; }
};

enum class MyTextOverflow { Clip, Ellipsis, Fade, Visible };

// A painted text: plain text only (outside titles never become markup).
class MyText : public QWidget {
  Q_OBJECT
public:
  struct Args {
    std::optional<int> maxLines = std::nullopt;
    std::optional<Qt::Alignment> alignment = std::nullopt;
    std::optional<MyTextOverflow> overflow = std::nullopt;
    std::optional<MyTextStyle> style = std::nullopt;
  };

  QString text() const { return text_; }
  void setText(const QString& text);
  const MyTextStyle& style() const { return style_; }
  void setStyle(const MyTextStyle& style);
  std::optional<int> maxLines() const { return args_.maxLines; }
  Qt::Alignment alignment() const { return args_.alignment.value_or(Qt::AlignLeft | Qt::AlignVCenter); }
  MyTextOverflow overflow() const { return args_.overflow.value_or(MyTextOverflow::Clip); }
  // The text of the lines as drawn at the current width (after eliding).
  QStringList shownLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int w) const override;

protected:
  MyText(const QString& text, Args args, MyTextStyle defaultStyle, QWidget* parent);
  void paintEvent(QPaintEvent*) override;

private:
  struct Line {
    QString text;
    double width = 0;
    bool cut = false;
  };
  QList<Line> layoutLines(double width) const;
  void paintLines(QPainter& p, const QList<Line>& lines, const QColor& color, QPointF shift) const;

  QString text_;
  Args args_;
  MyTextStyle style_;
};

class MyTextMain : public MyText {
  Q_OBJECT
public:
  explicit MyTextMain(const QString& text, Args args = {}, QWidget* parent = nullptr)
      : MyText(text, std::move(args), MyTextMainStyle(), parent) {}
  // 25 design px in logical px.
  static double defFontSize() { return myDp(25); }
};

class MyTextCross : public MyText {
  Q_OBJECT
public:
  explicit MyTextCross(const QString& text, Args args = {}, QWidget* parent = nullptr)
      : MyText(text, std::move(args), MyTextCrossStyle(), parent) {}
  // 21 design px in logical px.
  static double defFontSize() { return myDp(21); }
};
