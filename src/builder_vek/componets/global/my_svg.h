#pragma once
// Icons and pictures from the kit's SVG assets. Icons ("svg/<name>.svg") are
// drawn in one flat colour; pictures ("svg/img/<name>.svg") keep their colours
// and may be darkened in the night theme. Rendered pixmaps are cached by name,
// size, colour and pixel ratio.

#include "builder_vek/componets/global/my_screen.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

enum class MyBoxFit { Contain, Cover, Fill };

class MySvg : public QWidget {
  Q_OBJECT
public:
  static constexpr QRgb kDefColor = 0xFFA3B4CE;

  // `designSize` is the side of the square in design px.
  MySvg(const QString& name, double designSize, std::optional<QColor> color = std::nullopt,
        MyBoxFit fit = MyBoxFit::Contain, QWidget* parent = nullptr);

  QString name() const { return name_; }
  void setName(const QString& name);
  QColor color() const { return color_.value_or(QColor::fromRgba(kDefColor)); }
  void setColor(std::optional<QColor> color);
  double designSize() const { return designSize_; }

  QSize sizeHint() const override;

  // The icon tinted in `color` (source-in), or a null pixmap when the asset is missing.
  static QPixmap pixmap(const QString& name, QSizeF size, const QColor& color, MyBoxFit fit = MyBoxFit::Contain,
                        qreal dpr = 1.0);
  static bool exists(const QString& name);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString name_;
  double designSize_;
  std::optional<QColor> color_;
  MyBoxFit fit_;
};

class MySvgImage : public QWidget {
  Q_OBJECT
public:
  // `designSize` absent: the picture fills the widget.
  MySvgImage(const QString& name, std::optional<double> designSize = std::nullopt, MyBoxFit fit = MyBoxFit::Contain,
             std::optional<bool> nightTint = std::nullopt, QWidget* parent = nullptr);

  QString name() const { return name_; }
  // Whether the picture is darkened now (the flag, or the theme option, in the night theme).
  bool isTinted() const;

  QSize sizeHint() const override;

  // The picture, darkened (source-atop) with `tint` when given.
  static QPixmap pixmap(const QString& name, QSizeF size, MyBoxFit fit, std::optional<QColor> tint, qreal dpr = 1.0);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString name_;
  std::optional<double> designSize_;
  MyBoxFit fit_;
  std::optional<bool> nightTint_;
};

// The trailing arrows of rows: 64 design px, icon colour, no taps.
class MySimpleBtn_pointRight : public MySvg {
  Q_OBJECT
public:
  explicit MySimpleBtn_pointRight(QWidget* parent = nullptr);
};

class MySimpleBtn_right : public MySvg {
  Q_OBJECT
public:
  explicit MySimpleBtn_right(QWidget* parent = nullptr);
};

// Makes the kit's assets available (the kit is a static library).
void myKitAssetsInit();
