#pragma once
// Window position and size as JSON.

#include "util_vek/json.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

class MyJsonObj_c {
public:
  static Json toJson_Offset(const QPointF& offset);
  static Json toJson_Size(const QSizeF& size);
  // Both values must be present and be JSON reals (800 is not, 800.0 is).
  static std::optional<QPointF> fromJson_Offset(const Json& map);
  static std::optional<QSizeF> fromJson_Size(const Json& map);
};
