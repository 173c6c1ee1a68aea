#pragma once
// The screen-mask plug-in's configuration (settings key 1230000).

#include "util_vek/json.h"

#include <QColor>
#include <QString>

class ScreenMaskConfig_c {
public:
  static constexpr double kMaxOpacity = 0.7;

  bool enable = false;
  QColor color = Qt::black;
  double opacity = 0.5;  // kept within 0..kMaxOpacity
  bool showNotifyButton = true;

  void setOpacity(double v);

  // {"enable", "color" ("#AARRGGBB"), "opacity", "showNotifyButton"}; missing
  // or wrong-typed keys keep their defaults; the opacity is clamped.
  static ScreenMaskConfig_c fromJson(const Json& j);
  static ScreenMaskConfig_c fromJsonStr(const QString& text);
  Json toJson() const;
  QString toJsonStr() const { return jsonvek::dump(toJson()); }
};
