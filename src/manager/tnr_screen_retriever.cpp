/*
 * Describes displays in screen coordinates, read from Qt's screens or from a Source that tests
 * install, where each callback that is set replaces one Qt read. displayUnderCursor combines the
 * three reads: it hit-tests the pointer against each display's pointer rectangle and falls back to
 * the primary display.
 */
#include "manager/tnr_screen_retriever.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

TnrScreenRetriever_c::Source& screenSource() {
  static TnrScreenRetriever_c::Source s;
  return s;
}

TnrDisplay_c fromScreen(const QScreen* s) {
  TnrDisplay_c d;
  // A missing screen, such as no primary screen yet, gives an unnamed 1920 by 1080 display at the
  // origin with no work area.
  if (!s) {
    d.size = QSizeF(1920, 1080);
    return d;
  }
  d.name = s->name();
  d.size = s->geometry().size();
  d.position = s->geometry().topLeft();
  d.visibleSize = QSizeF(s->availableGeometry().size());
  d.visiblePosition = QPointF(s->availableGeometry().topLeft());
  return d;
}

}  // namespace

// Example: position (0,0), visible position (0,25) and size 1920x1080 give a pointer rectangle
// running from y 25 to 1105.
QRectF TnrDisplay_c::pointerRect() const { return QRectF(visiblePosition.value_or(position), size); }

QRectF TnrDisplay_c::workArea() const {
  return QRectF(visiblePosition.value_or(position), visibleSize.value_or(size));
}

void TnrScreenRetriever_c::setSource(Source source) { screenSource() = std::move(source); }

TnrDisplay_c TnrScreenRetriever_c::getPrimaryDisplay() {
  // Each callback of the source is checked on its own, so a source may override only some of the
  // reads.
  if (screenSource().primary) return screenSource().primary();
  return fromScreen(QGuiApplication::primaryScreen());
}

QList<TnrDisplay_c> TnrScreenRetriever_c::getAllDisplays() {
  if (screenSource().all) return screenSource().all();
  QList<TnrDisplay_c> out;
  for (const QScreen* s : QGuiApplication::screens()) out.append(fromScreen(s));
  return out;
}

QPointF TnrScreenRetriever_c::getCursorScreenPoint() {
  if (screenSource().cursor) return screenSource().cursor();
  return QCursor::pos();
}

std::optional<TnrDisplay_c> TnrScreenRetriever_c::displayAt(const QList<TnrDisplay_c>& displays, QPointF p) {
  for (const auto& d : displays) {
    const QRectF r = d.pointerRect();
    if (p.x() >= r.left() && p.y() >= r.top() && p.x() < r.left() + r.width() && p.y() < r.top() + r.height())
      return d;
  }
  return std::nullopt;
}

TnrDisplay_c TnrScreenRetriever_c::displayUnderCursor() {
  const TnrDisplay_c primary = getPrimaryDisplay();
  const QList<TnrDisplay_c> all = getAllDisplays();
  const QPointF cursor = getCursorScreenPoint();
  return displayAt(all, cursor).value_or(primary);
}
