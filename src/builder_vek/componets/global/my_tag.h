#pragma once
// Pill-shaped labels: `MyTag` (white text on a colour) and `MyTagContent`
// (main text on the content-pill colour).

#include "builder_vek/componets/global/my_screen.h"

#include <QWidget>

#include <optional>

class MyText;

struct MyTagArgs {
  QWidget* lead = nullptr;
  // Fixed width of the pill in design px.
  std::optional<double> width = std::nullopt;
  std::optional<QColor> color = std::nullopt;
  std::optional<MyEdgeInsets> margin = std::nullopt;
  std::optional<int> fontSize = std::nullopt;
};

class MyTag : public QWidget {
  Q_OBJECT
public:
  using Args = MyTagArgs;
  explicit MyTag(const QString& text, Args args = {}, QWidget* parent = nullptr);
  // A white icon of 30 design px before the text, with a 7 design px gap only when the text is not empty.
  static MyTag* leadSvg(const QString& svgName, const QString& text, QWidget* parent = nullptr);

  QColor color() const;
  MyText* textView() const { return text_; }
  // The pill, inside the margin.
  QRect pillRect() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  Args args_;
  MyText* text_ = nullptr;
};

class MyTagContent : public QWidget {
  Q_OBJECT
public:
  MyTagContent(const QString& text, std::optional<double> width, MyEdgeInsets margin, int fontSize,
               QWidget* parent = nullptr);
  QRect pillRect() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  MyEdgeInsets margin_;
};
