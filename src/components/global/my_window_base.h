#pragma once
// The window layer of every screen: the window background (colour, picture,
// gradient, or nothing so the window effect shows) and the application's own
// title bar, which replaces the system frame. In full screen the title bar
// goes and the content starts 20 design px below the top edge.

#include <QLinearGradient>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class MyDeskTopWindowsHeader;

class MyWindowBase : public QWidget {
  Q_OBJECT
public:
  struct Args {
    std::optional<QColor> color = std::nullopt;
    // A local picture; empty: the active theme's background picture.
    QString backgroundImg = QString();
    bool enableBackgroundImg = true;
    bool enableGradient = false;
    std::optional<QLinearGradient> gradient = std::nullopt;
  };
  MyWindowBase(QWidget* child, Args args, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  MyDeskTopWindowsHeader* header() const { return header_; }
  // Whether this build draws the page colour and picture.
  bool drawsBackground() const;
  QString backgroundImgPath() const;
  int topGap() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  void rebuild();

  QPointer<QWidget> child_;
  Args args_;
  QVBoxLayout* lay_ = nullptr;
  MyDeskTopWindowsHeader* header_ = nullptr;
};
