#pragma once
// A one-line title over a highlighter stroke.

#include "builder_vek/componets/global/my_text.h"

class MyTextInnerLine : public QWidget {
  Q_OBJECT
public:
  MyTextInnerLine(const QString& text, int inset, Qt::Alignment alignment = Qt::AlignCenter,
                  std::optional<MyTextStyle> style = std::nullopt, const QString& leadPicture = {},
                  QWidget* parent = nullptr);
  // 30 design px in logical px.
  static double defFontSize() { return myDp(30); }

  MyTextMain* textView() const { return text_; }
  void setText(const QString& text);
  // The stroke: y of its centre line and its thickness, in logical px.
  double strokeY() const { return height() - myDp(16); }
  static double strokeWidth() { return myDp(40); }
  // Ends of the stroke, round caps included: the text with its inset and the
  // lead picture, not the stretch around them.
  QPair<double, double> strokeSpan() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  MyTextMain* text_ = nullptr;
  QWidget* lead_ = nullptr;
};
