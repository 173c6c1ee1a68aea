#pragma once
// The one button of the system: icon, text or both; round or square; flat,
// raised or selected; with an optional asynchronous action that shows loading
// dots and cannot be started twice.

#include "builder_vek/componets/global/my_decoration.h"
#include "builder_vek/componets/global/my_gesture_detector.h"
#include "builder_vek/componets/global/my_text.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

// The loading state; buttons sharing one flag block each other.
class MyBtnLoading_c : public QObject {
  Q_OBJECT
public:
  bool value() const { return value_; }
  void setValue(bool v) {
    if (v == value_) return;
    value_ = v;
    Q_EMIT changed(v);
  }
Q_SIGNALS:
  void changed(bool value);

private:
  bool value_ = false;
};
using MyBtnLoadingPtr = std::shared_ptr<MyBtnLoading_c>;

struct MyBtnArgs {
  MyBoxShape shape = MyBoxShape::Rectangle;
  bool isInContentBlock = false;
  // Height of the button and unit of its layout, in design px; absent: 128.
  std::optional<double> size = std::nullopt;
  QString svgName = QString();
  QString svgImg = QString();
  QString text = QString();
  bool selected = false;
  bool shadow = true;
  std::function<void()> onTap = nullptr;
  std::function<QCoro::Task<void>()> onAsyncTap = nullptr;
  MyBtnLoadingPtr isLoading = nullptr;
  std::optional<QColor> color = std::nullopt;
  // A button without any action is drawn in the disabled colour.
  bool greyWhenIdle = true;
  MyAnimatedLevel_e loadingLevel = MyAnimatedLevel_e::Medium;
};

class MyBtn : public MyGestureDetector {
  Q_OBJECT
public:
  explicit MyBtn(MyBtnArgs args, QWidget* parent = nullptr);
  // The loading form: a fresh flag when `onAsyncTap` is given without one.
  static MyBtn* loading(MyBtnArgs args, QWidget* parent = nullptr);
  // "使用帮助" with the icon "help"; opens the address with the system's handler (http/https only).
  static MyBtn* build_help(const QString& address, bool isInContentBlock = false, QWidget* parent = nullptr);

  // 128 and 72 design px in logical px.
  static double defSize() { return myDp(128); }
  static double defSimpleSize() { return myDp(72); }

  const MyBtnArgs& args() const { return args_; }
  bool hasAction() const { return bool(args_.onAsyncTap) || bool(args_.onTap); }
  MyBtnLoadingPtr loadingFlag() const { return args_.isLoading; }
  bool isLoading() const { return args_.isLoading && args_.isLoading->value(); }

  // Logical px: the button height, the icon side and the layout width w.
  double sizePx() const { return myDp(args_.size.value_or(128)); }
  double iconSizePx() const { return sizePx() / 2; }
  virtual double contentWidth() const;
  QColor contentColor() const;
  // The decoration of step "selected / raised / none".
  std::optional<MyBoxDecoration_c> decoration() const;
  // 0: content shown, 1: loading dots shown (between while cross-fading).
  double loadingShare() const { return fade_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The tap handler of async buttons: ignored while the flag is set.
  QCoro::Task<void> onAsyncDo();

protected:
  void paintEvent(QPaintEvent*) override;
  void onTap() override;
  virtual MyTextStyle textStyle() const;
  // Draws the framed view: decoration and content inside `frame`.
  virtual void buildDetail(QPainter& p, const std::optional<MyBoxDecoration_c>& deco, const QRectF& frame);
  void paintContent(QPainter& p, const QRectF& box);

private:
  void onLoadingChanged(bool loading);

  MyBtnArgs args_;
  double fade_ = 0;
  double dotsPhase_ = 0;
  QPointer<QVariantAnimation> fadeAnim_;
  QPointer<QVariantAnimation> dotsAnim_;
};

struct MyFullBtnOptions {
  bool isInContentBlock = false;
  std::optional<MyEdgeInsets> margin = std::nullopt;
  int rLetterSpacing = 10;
  bool selected = true;
  MyBtnLoadingPtr isLoading = nullptr;
  QString svgImg = QString();
  QString svgName = QString();
};

// The full-width main action at the bottom of a page or content block.
class MyFullBtn : public MyBtn {
  Q_OBJECT
public:
  using Options = MyFullBtnOptions;
  static MyFullBtn* create(std::function<void()> onTap, const QString& text, Options o = {}, QWidget* parent = nullptr);
  static MyFullBtn* loading(std::function<QCoro::Task<void>()> onAsyncTap, const QString& text, Options o = {},
                            QWidget* parent = nullptr);
  static MyFullBtn* inContent(std::function<void()> onTap, const QString& text, Options o = {},
                              QWidget* parent = nullptr);

  MyEdgeInsets margin() const { return margin_; }
  int rLetterSpacing() const { return rLetterSpacing_; }
  // The framed box inside the margin.
  QRectF frameRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  MyFullBtn(MyBtnArgs args, MyEdgeInsets margin, int rLetterSpacing, QWidget* parent);
  MyTextStyle textStyle() const override;
  void buildDetail(QPainter& p, const std::optional<MyBoxDecoration_c>& deco, const QRectF& frame) override;
  void paintEvent(QPaintEvent*) override;

private:
  MyEdgeInsets margin_;
  int rLetterSpacing_;
};

struct MyCtrlBtnsOptions {
  double interval = 1;
  bool isInContentBlock = false;
  std::optional<double> littleInterval = 0.1;
  QString svgImg = QString();
  QString svgName = "speed";
};

class MyCtrlBtns {
public:
  using Options = MyCtrlBtnsOptions;
  // The stepper row: minus, fine minus, value, fine plus, plus. The value
  // button reports nothing (a return to the default); no clamping or rounding.
  static QWidget* buildSetBtns(std::function<void(std::optional<double>)> onChange,
                               std::function<QString(double)> label, double current, Options o = {},
                               QWidget* parent = nullptr);
};

// Where "open this address" goes; tests replace it.
class MyUrlOpener {
public:
  static inline std::function<bool(const QUrl&)> open = nullptr;
  // http/https only; anything else is refused and logged.
  static bool openWeb(const QUrl& url);
};
