#pragma once
// The page layer of every secondary screen: the title and back button in a
// left side bar or in a header above the content, chosen from the window size
// at every rebuild, and the mini-player footer on tall windows; all inside the
// window layer. The media views the headers carry (cover, song name, footer,
// media icon) come from the playback screens through the slots below.

#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/my_screen.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class MyWindowBase;

// The page frame's picks, from the window size.
enum class MyPageBaseLayout_e { SideBar, SimpleHeaderWithFooter, FullHeader };

class MyPageBaseSlots {
public:
  // Each returns a new view, or nullptr for an empty place.
  static inline std::function<QWidget*()> footer = nullptr;              // mini-player footer
  static inline std::function<QWidget*(double designSize)> mediaIcon = nullptr;  // side bar media icon
  static inline std::function<QWidget*()> songName = nullptr;            // name of the current song
  static inline std::function<QWidget*(double designSize)> cover = nullptr;      // cover of the current song
  // Switches songs on a horizontal swipe over the header's title area (+1 next, -1 previous).
  static inline std::function<void(int)> switchSong = nullptr;
  // Opens the now-playing screen; default: the route "/musicWarp".
  static inline std::function<void()> openMusicWarp = nullptr;
  // Closes the page; default: the navigator's back.
  static inline std::function<void()> back = nullptr;
};

class MyPageBase : public QWidget {
  Q_OBJECT
public:
  struct Args {
    std::optional<MyEdgeInsets> padding = std::nullopt;
    bool resizeToAvoidBottomInset = false;
    bool enableBackgroundImg = true;
  };
  MyPageBase(QWidget* body, const QString& title, Args args, QWidget* parent = nullptr);

  // 200 and 130 design px in logical px.
  static double appBarHeight() { return myDp(200); }
  static double appBarSimpleHeight() { return myDp(130); }
  // The layout a window of the current size gets.
  static MyPageBaseLayout_e chooseLayout();

  QString title() const { return title_; }
  MyPageBaseLayout_e currentLayout() const { return layout_; }
  MyWindowBase* windowBase() const { return window_; }
  QWidget* body() const { return body_; }

protected:
  void setBody(QWidget* body);

private:
  void rebuild();
  QWidget* buildSideBar();
  QWidget* buildSimpleHeader();
  QWidget* buildFullHeader();

  QString title_;
  Args args_;
  QPointer<QWidget> body_;
  QWidget* frame_ = nullptr;  // holds the page's parts inside the window layer
  MyWindowBase* window_ = nullptr;
  MyPageBaseLayout_e layout_ = MyPageBaseLayout_e::FullHeader;
  bool built_ = false;
};

// A page with a two-pane body: the column body in portrait, the row body and
// the secondary body side by side (half and half) in landscape.
class MyPageBaseVH : public MyPageBase {
  Q_OBJECT
public:
  struct Builders {
    std::function<QWidget*()> columnBuilder;
    std::function<QWidget*()> rowBuilder;
    std::function<QWidget*()> rowSecondaryBuilder = nullptr;
    // Fade the new body in when the layout switches; none: when level Medium may animate.
    std::optional<bool> enableAnimated = std::nullopt;
  };
  MyPageBaseVH(const QString& title, Builders builders, Args args = {}, QWidget* parent = nullptr);
  bool showsColumn() const { return column_; }
  // Whether the last switch is fading in now.
  bool isSwitchAnimating() const;

private:
  void switchBody();
  Builders builders_;
  QWidget* holder_ = nullptr;
  std::optional<bool> column_shown_;
  bool column_ = true;
};

// Children in an always-scrolling column, with an optional fixed button below.
class MyPageContent : public QWidget {
  Q_OBJECT
public:
  MyPageContent(const QList<QWidget*>& children, std::optional<MyEdgeInsets> padding = std::nullopt,
                MyFullBtn* btn = nullptr, QWidget* parent = nullptr);
};

// Children centred in a column that scrolls when they do not fit, 100 design px above and below.
class MyPageCenterContent : public QWidget {
  Q_OBJECT
public:
  explicit MyPageCenterContent(const QList<QWidget*>& children, QWidget* parent = nullptr);
};

// The illustration of feature pages: a coloured picture in a rounded square.
class MyPageSvgImg : public QWidget {
  Q_OBJECT
public:
  explicit MyPageSvgImg(const QString& svgImg, QWidget* parent = nullptr);
  // min(page content width / 2, page content height) / 1.5, and the corner radius trunc(side / 7).
  static double side();
  static double radius() { return std::trunc(side() / 7); }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString svgImg_;
};
