#pragma once
// Display enumeration: every connected display with its full size, its work
// area, the primary display and the pointer position, all in screen
// coordinates. Read from Qt's screens; tests may install their own layout.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

struct TnrDisplay_c {
  QString name;
  QSizeF size;                               // full size
  QPointF position;                          // top-left of the full area
  std::optional<QSizeF> visibleSize;         // the work area, when known
  std::optional<QPointF> visiblePosition;    // top-left of the work area, when known

  // The rectangle the pointer test uses: visible position (or the full area's
  // position) with the full size.
  QRectF pointerRect() const;
  // The work area, or the full area when the work area is unknown.
  QRectF workArea() const;
  bool operator==(const TnrDisplay_c& o) const = default;
};

class TnrScreenRetriever_c {
public:
  static TnrDisplay_c getPrimaryDisplay();
  static QList<TnrDisplay_c> getAllDisplays();
  static QPointF getCursorScreenPoint();

  // The first display whose pointer rectangle holds the point (left and top
  // edges inside, right and bottom outside); none when no display does.
  static std::optional<TnrDisplay_c> displayAt(const QList<TnrDisplay_c>& displays, QPointF point);
  // The display under the pointer, or the primary display.
  static TnrDisplay_c displayUnderCursor();

  struct Source {
    std::function<TnrDisplay_c()> primary;
    std::function<QList<TnrDisplay_c>()> all;
    std::function<QPointF()> cursor;
  };
  // Replaces the layout (tests); an empty source restores Qt's.
  static void setSource(Source source);
};
