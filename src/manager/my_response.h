#pragma once
// The account server's reply envelope {"code", "data", "tip"}.

#include "util_vek/json.h"

#include <QString>

struct MyNetResponse_c;

class MyResponse_c {
public:
  int code = -1;  // -1: no usable reply
  Json data = "";
  QString tip;

  // Code -1, an empty data text, an empty tip.
  static MyResponse_c failed() { return MyResponse_c{}; }

  // The envelope of a reply, parsed once and kept on the reply ("myRespCache").
  // Only HTTP status 200 is parsed; anything else gives the failed envelope.
  static MyResponse_c fromResp(MyNetResponse_c* response);
  // Throws when "code" is not an integer or "tip" not a text.
  static MyResponse_c fromJson(const Json& map);
  // Never throws: a non-map gives the failed envelope; bad JSON is also logged.
  static MyResponse_c fromJsonStr(const QString& text);

  Json toJson() const;
  QString toJsonStr() const;
  QString toString() const;

  // 2000 and 2777 are successes; with checkDataNotEmpty the data must also hold something.
  bool isSuccess(bool checkDataNotEmpty = false, bool checkDataNotNull = false) const;
  bool isFaild_external() const { return code == -1; }
};
