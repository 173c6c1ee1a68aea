/*
 * Restores the main window at start from three settings rows (maximised, size, position) and
 * records later changes to the same rows through a listener. initDesktopWindow reads the rows and
 * lets restoreGeometry turn them into a checked geometry. It then positions the window, swaps in a
 * fresh MyWindowEventListener and runs the show step, in which optional hooks set the background
 * and toolbar. The listener and the hooks live in function-local statics shared by all calls.
 * installSettingStoreHooks separately gives the settings store lambdas that query displays,
 * pointer and window size when called.
 */
#include "manager/tnr_desktop_window.h"

#include "database/tnr_data_base.h"
#include "manager/tnr_global_util.h"
#include "store/setting_store.h"
#include "util/my_json_obj.h"
#include "util_vek/loggervek.h"

#include <memory>

namespace {

// Owns the one listener; the window manager only receives its raw pointer.
std::unique_ptr<MyWindowEventListener>& listenerSlot() {
  static std::unique_ptr<MyWindowEventListener> l;
  return l;
}

void writeSetting(qint64 key, const QString& value) {
  // Before the database exists, changes are dropped rather than queued.
  if (!TnrDataBase::singletion) return;
  auto t = TnrDataBase::setSingle(TnrSingleValue(value), key);
}

// Absent text and text that is not valid JSON both give none, so restoreGeometry treats them
// alike.
std::optional<Json> parseJson(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  try {
    return Json::parse(text->toStdString());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

static std::optional<QString> tnrRowText(const QList<std::optional<SingletionEntityDB>>& rows, int i) {
  // A short result list or an empty slot both mean no stored row.
  if (i >= rows.size() || !rows[i]) return std::nullopt;
  return rows[i]->info.data;
}

void MyWindowEventListener::onWindowMoved() {
  if (auto* wm = TnrWindowManager::instance())
    writeSetting(TnrWindowKeys::position, QString::fromStdString(MyJsonObj_c::toJson_Offset(wm->getPosition()).dump()));
}

void MyWindowEventListener::onWindowResized() {
  if (auto* wm = TnrWindowManager::instance())
    writeSetting(TnrWindowKeys::size, QString::fromStdString(MyJsonObj_c::toJson_Size(wm->getSize()).dump()));
}

void MyWindowEventListener::onWindowMaximize() { writeSetting(TnrWindowKeys::maximized, QStringLiteral("true")); }
void MyWindowEventListener::onWindowUnmaximize() { writeSetting(TnrWindowKeys::maximized, QStringLiteral("false")); }

TnrDesktopWindow_c::Hooks& TnrDesktopWindow_c::hooks() {
  static Hooks h;
  return h;
}

MyWindowEventListener* TnrDesktopWindow_c::listener() { return listenerSlot().get(); }

// Example: display at (1920, 0), 1920 x 1080, window 960 x 540, p = (4000, 1000). Relative x 2080
// is capped at 1920 - 240 = 1680 and y 1000 at 1080 - 200 = 880, giving (3600, 880). p = (1000,
// -50) gives x -920, raised to -720, and y 0, so (1200, 0).
QPointF TnrDesktopWindow_c::clampPosition(QPointF p, QSizeF w, const TnrDisplay_c& display) {
  // Relative to the display's own origin, so a display that does not start at
  // (0, 0) keeps the window on itself.
  const QPointF origin = display.position;
  double x = p.x() - origin.x();
  double y = p.y() - origin.y();
  const double W = display.size.width();
  const double H = display.size.height();
  if (y < 0) {
    y = 0;
  } else if (y > 0) {
    double cap = H - 200;
    // A display 200 high or less would leave no room, so three quarters of its height is used
    // instead.
    if (cap <= 0) cap = H * 3 / 4;
    y = std::min(y, cap);
  }
  if (x < 0) {
    // At least a quarter of the window's width stays on the display when it hangs off the left
    // edge.
    x = std::max(x, -w.width() * 3 / 4);
  } else if (x > 0) {
    double cap = W - w.width() / 4;
    if (cap < 0) cap = W * 3 / 4;
    x = std::min(x, cap);
  }
  return QPointF(x + origin.x(), y + origin.y());
}

TnrWindowGeometry_c TnrDesktopWindow_c::restoreGeometry(const std::optional<QString>& maximized,
                                                        const std::optional<QString>& size,
                                                        const std::optional<QString>& position,
                                                        const QList<TnrDisplay_c>& displays,
                                                        const TnrDisplay_c& fallback) {
  TnrWindowGeometry_c g;
  // Only the exact text "true" maximises; anything else, or no row, leaves it off.
  if (maximized == QStringLiteral("true")) g.maximized = true;
  if (auto j = parseJson(size))
    if (auto s = MyJsonObj_c::fromJson_Size(*j)) g.size = *s;
  if (auto j = parseJson(position))
    if (auto p = MyJsonObj_c::fromJson_Offset(*j)) g.position = *p;
  // Either side too small resets both, so a stored 300 x 800 opens as 400 x 400.
  if (g.size.width() < kMinSide || g.size.height() < kMinSide) g.size = QSizeF(kMinSide, kMinSide);
  if (g.position) {
    // The centre picks the display; a window whose centre lies on no connected display is clamped
    // against the fallback.
    const QPointF centre = *g.position + QPointF(g.size.width() / 2, g.size.height() / 2);
    TnrDisplay_c target = fallback;
    for (const auto& d : displays) {
      if (QRectF(d.position, d.size).contains(centre)) {
        target = d;
        break;
      }
    }
    g.position = clampPosition(*g.position, g.size, target);
  }
  return g;
}

QCoro::Task<void> TnrDesktopWindow_c::initDesktopWindow(bool useConfig) {
  TnrWindowManager* wm = TnrWindowManager::instance();
  // Without a window manager nothing is shown.
  if (!wm) {
    Loggervek::instance().config("initDesktopWindow", {"no window manager"});
    co_return;
  }
  if (!useConfig) {
    TnrWindowOptions_c opt;
    opt.size = QSizeF(960, 540);
    opt.center = true;
    opt.minimumSize = QSizeF(kMinSide, kMinSide);
    auto t = wm->waitUntilReadyToShow(opt, [wm]() -> QCoro::Task<void> {
      wm->show();
      co_return;
    });
    co_await t;
    co_return;
  }

  std::optional<QString> maxText, sizeText, posText;
  if (TnrDataBase::singletion) {
    // The rows come back in the order of these keys, which the indexes 0 to 2 below rely on.
    const QList<qint64> keys = {TnrWindowKeys::maximized, TnrWindowKeys::size, TnrWindowKeys::position};
    auto read = TnrDataBase::singletion->gets(keys);
    const auto rows = co_await read;
    maxText = tnrRowText(rows, 0);
    sizeText = tnrRowText(rows, 1);
    posText = tnrRowText(rows, 2);
  }
  const TnrWindowGeometry_c g = restoreGeometry(maxText, sizeText, posText, TnrScreenRetriever_c::getAllDisplays(),
                                                TnrScreenRetriever_c::displayUnderCursor());

  TnrWindowOptions_c opt;
  opt.size = g.size;
  // No stored position means the window is centred instead of placed.
  opt.center = !g.position;
  opt.minimumSize = QSizeF(kMinSide, kMinSide);
  opt.skipTaskbar = false;
  opt.titleBarHidden = true;
  opt.windowButtonVisibility = false;
  if (g.position) {
    auto t = wm->setPosition(*g.position);
    co_await t;
  }
  // The old listener is unregistered before the reassignment destroys it, so the window manager
  // never keeps a pointer to a freed listener.
  if (listenerSlot()) wm->removeListener(listenerSlot().get());
  listenerSlot() = std::make_unique<MyWindowEventListener>();
  wm->addListener(listenerSlot().get());

  // Copied so the show step, which runs later, does not depend on g.
  const bool maximize = g.maximized;
  auto ready = wm->waitUntilReadyToShow(opt, [wm, maximize]() -> QCoro::Task<void> {
    if (maximize) wm->maximize();
    // The background style is awaited before the toolbar is set and the window shown; unset hooks
    // are skipped.
    if (hooks().updateWindowBackgroundStyle) {
      auto style = hooks().updateWindowBackgroundStyle();
      co_await style;
    }
    if (hooks().setWindowToolbar) hooks().setWindowToolbar();
    wm->show();
  });
  co_await ready;
}

static SettingStore::Display_c tnrSettingDisplay(const TnrDisplay_c& d) {
  SettingStore::Display_c out;
  out.fullSize = d.size.toSize();
  if (d.visibleSize) out.visibleSize = d.visibleSize->toSize();
  // Without a visible area the position falls back to the display's full position, and visibleSize
  // stays unset.
  out.visiblePosition = d.visiblePosition.value_or(d.position).toPoint();
  return out;
}

void TnrDesktopWindow_c::installSettingStoreHooks() {
  auto& h = SettingStore::hooks();
  h.displays = [] {
    QList<SettingStore::Display_c> out;
    for (const TnrDisplay_c& d : TnrScreenRetriever_c::getAllDisplays()) out << tnrSettingDisplay(d);
    return out;
  };
  h.primaryDisplay = [] { return tnrSettingDisplay(TnrScreenRetriever_c::getPrimaryDisplay()); };
  h.pointer = [] { return TnrScreenRetriever_c::getCursorScreenPoint().toPoint(); };
  // Gives an empty size while no window manager exists.
  h.windowSize = [] {
    TnrWindowManager* wm = TnrWindowManager::instance();
    return wm ? wm->getSize().toSize() : QSize();
  };
  h.moveWindow = [](QPoint p) -> QCoro::Task<void> {
    if (TnrWindowManager* wm = TnrWindowManager::instance()) {
      auto t = wm->setPosition(QPointF(p));
      co_await t;
    }
  };
  h.isFullScreen = [] { return TnrGlobalUtil_c::isFullScreen(); };
  h.applyFullScreen = [](bool on) { auto t = TnrGlobalUtil_c::setFullScreen(on); };
}
