/*
 * Implements the colour picker: a pair of tab buttons switches a stack between a grid of fixed
 * swatches and an embedded QColorDialog, with a row of recent colours below. Every route (swatch
 * tap, dialog change, recent tap or a direct call) ends in pick, which updates the current colour
 * and the recent list, syncs the dialog, redraws the recent row and reports the colour.
 */
#include "builder_vek/componets/global/my_color_picker.h"

#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/my_gesture_detector.h"
#include "builder_vek/componets/global/my_text.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A tappable square, 110 design px wide, that fills a rounded rectangle with its colour and
// outlines it in the accent colour when selected.
class MyColorSwatch : public MyGestureDetector {
public:
  MyColorSwatch(QColor c, bool selected) : color_(c), selected_(selected) {
    setFixedSize(myDpInt(110), myDpInt(110));
    setProperty("swatchColor", c);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(selected_ ? QPen(MyKitEnv::instance().theme().accentColor, 3) : Qt::NoPen);
    p.setBrush(color_);
    const double r = MyRadius(24).x();
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), r, r);
  }

private:
  QColor color_;
  bool selected_;
};

}  // namespace

QList<QColor> MyColorPicker::primarySwatches() {
  // Nineteen fixed colours, laid out five per column-row by the grid below; the last row holds
  // four.
  return {QColor(0xFFF44336), QColor(0xFFE91E63), QColor(0xFF9C27B0), QColor(0xFF673AB7), QColor(0xFF3F51B5),
          QColor(0xFF2196F3), QColor(0xFF03A9F4), QColor(0xFF00BCD4), QColor(0xFF009688), QColor(0xFF4CAF50),
          QColor(0xFF8BC34A), QColor(0xFFCDDC39), QColor(0xFFFFEB3B), QColor(0xFFFFC107), QColor(0xFFFF9800),
          QColor(0xFFFF5722), QColor(0xFF795548), QColor(0xFF9E9E9E), QColor(0xFF607D8B)};
}

MyColorPicker::MyColorPicker(QColor color, QList<QColor> recent, std::function<void(QColor)> onChange,
                             QWidget* parent)
    : QWidget(parent), color_(color), recent_(recent.mid(0, 5)), onChange_(std::move(onChange)) {
  auto* v = new QVBoxLayout(this);
  v->setSpacing(myDpInt(30));

  auto* tabs = new QHBoxLayout;
  tabs->addStretch(1);
  const QStringList names{"推荐", "自定义选色盘"};
  for (int i = 0; i < names.size(); ++i) {
    MyBtnArgs a;
    a.text = names[i];
    a.size = 100;
    a.shadow = true;
    a.onTap = [this, i] { showPage(i); };
    auto* b = new MyBtn(a);
    b->setObjectName(i == 0 ? "tabRecommend" : "tabCustom");
    tabs->addWidget(b);
    if (i == 0) tabs->addSpacing(myDpInt(40));
  }
  tabs->addStretch(1);
  v->addLayout(tabs);

  pages_ = new QStackedWidget;
  auto* swatches = new QWidget;
  auto* grid = new QGridLayout(swatches);
  grid->setSpacing(myDpInt(20));
  const auto all = primarySwatches();
  for (int i = 0; i < all.size(); ++i) {
    auto* s = new MyColorSwatch(all[i], false);
    s->setObjectName("swatch");
    const QColor c = all[i];
    connect(s, &MyGestureDetector::tapped, this, [this, c] { pick(c); });
    grid->addWidget(s, i / 5, i % 5);
  }
  pages_->addWidget(swatches);

  dialog_ = new QColorDialog(color_);
  // The Qt::Widget flag embeds the dialog as a plain child page rather than a separate window, and
  // NoButtons hides its OK/Cancel buttons.
  dialog_->setWindowFlags(Qt::Widget);
  dialog_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
  connect(dialog_, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
    // syncing_ blocks the echo raised when pick itself moves the dialog, which would otherwise
    // call pick again.
    if (!syncing_) pick(c);
  });
  pages_->addWidget(dialog_);
  v->addWidget(pages_, 1);

  auto* recentBox = new QWidget;
  recentBox->setObjectName("recentColors");
  recentRow_ = new QHBoxLayout(recentBox);
  recentRow_->setSpacing(myDpInt(20));
  v->addWidget(recentBox);
  rebuildRecent();
}

int MyColorPicker::pageIndex() const { return pages_->currentIndex(); }

void MyColorPicker::showPage(int index) { pages_->setCurrentIndex(index); }

void MyColorPicker::pick(QColor c) {
  // Invalid colours are ignored. A picked colour moves to the front without duplicates:
  // [A,B,C,D,E] with C gives [C,A,B,D,E], and with F gives [F,A,B,C,D].
  if (!c.isValid()) return;
  color_ = c;
  recent_.removeAll(c);
  recent_.prepend(c);
  while (recent_.size() > 5) recent_.removeLast();
  syncing_ = true;
  dialog_->setCurrentColor(c);
  syncing_ = false;
  rebuildRecent();
  if (onChange_) onChange_(c);
}

void MyColorPicker::rebuildRecent() {
  while (QLayoutItem* it = recentRow_->takeAt(0)) {
    // deleteLater is needed because tapping a recent swatch calls pick, which rebuilds this row
    // while that swatch's signal is still running.
    if (auto* w = it->widget()) w->deleteLater();
    delete it;
  }
  for (const QColor& c : recent_) {
    auto* s = new MyColorSwatch(c, c == color_);
    s->setObjectName("recentSwatch");
    connect(s, &MyGestureDetector::tapped, this, [this, c] { pick(c); });
    recentRow_->addWidget(s);
  }
  // The stretch was removed along with the old items, so it is added again to keep the swatches
  // left-aligned.
  recentRow_->addStretch(1);
}
