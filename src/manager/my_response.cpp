/*
 * Turns the account server's answers into a MyResponse_c envelope and back into JSON or text.
 * fromResp works on a network reply. It decodes the body only for status 200 and for replies not
 * typed as bytes, and hands a JSON map to fromJson. It stores the outcome on the reply, so later
 * calls return the same envelope without parsing again. fromJsonStr does the same for a bare text,
 * and parse failures are logged on the "MyNet_c" logger.
 */
#include "manager/my_response.h"

#include "manager/my_net_types.h"
#include "util_vek/loggervek.h"

namespace {
// Built on first use and shared by every function here.
Loggervek& myResponseLog() {
  static Loggervek log("MyNet_c");
  return log;
}
}  // namespace

MyResponse_c MyResponse_c::fromResp(MyNetResponse_c* response) {
  if (!response) return failed();
  // A cached envelope is returned even when it is the failed one, so a reply is decoded at most
  // once.
  if (response->myRespCache) return *response->myRespCache;
  try {
    MyResponse_c r;
    // Only exactly 200 carries an envelope; other 2xx answers are not the server's.
    if (response->statusCode == 200 && response->request.responseType != MyResponseType_e::Bytes) {
      const QString text = QString::fromUtf8(response->body);
      Json j;
      bool decoded = true;
      try {
        j = jsonvek::parse(text);
      } catch (const std::exception& e) {
        myResponseLog().severe("Json解析错误", {QString::fromUtf8(e.what()), text.left(2000)});
        decoded = false;
      }
      // A body that is valid JSON but not a map, such as [1,2], leaves r as the failed envelope.
      if (decoded && j.is_object()) r = fromJson(j);  // a wrong type throws: "resp 解析错误" below
    }
    // Failed envelopes are cached too; only a throw from fromJson returns before this line and
    // skips the cache.
    response->myRespCache = r;
    return r;
  } catch (const std::exception& e) {
    myResponseLog().severe("resp 解析错误", {QString::fromUtf8(e.what())});
    return failed();
  }
}

MyResponse_c MyResponse_c::fromJson(const Json& map) {
  MyResponse_c r;
  // Starts as an empty map, unlike failed(), whose data is an empty text; a "data" key that is
  // present replaces it even when it is null.
  r.data = Json::object();
  if (map.contains("code") && !map["code"].is_null()) {
    if (!map["code"].is_number_integer()) throw std::runtime_error("MyResponse_c: \"code\" is not an integer");
    r.code = map["code"].get<int>();
  }
  if (map.contains("data")) r.data = map["data"];
  if (map.contains("tip") && !map["tip"].is_null()) {
    if (!map["tip"].is_string()) throw std::runtime_error("MyResponse_c: \"tip\" is not a text");
    r.tip = QString::fromStdString(map["tip"].get<std::string>());
  }
  return r;
}

MyResponse_c MyResponse_c::fromJsonStr(const QString& text) {
  Json j;
  try {
    j = jsonvek::parse(text);
  } catch (const std::exception& e) {
    myResponseLog().severe("Json解析错误", {QString::fromUtf8(e.what()), text.left(2000)});
    return failed();
  }
  if (!j.is_object()) return failed();
  try {
    return fromJson(j);
  } catch (const std::exception& e) {
    myResponseLog().severe("Json解析错误", {QString::fromUtf8(e.what()), text.left(2000)});
    return failed();
  }
}

Json MyResponse_c::toJson() const { return Json{{"code", code}, {"data", data}, {"tip", tip.toStdString()}}; }

QString MyResponse_c::toJsonStr() const { return jsonvek::dump(toJson()); }

QString MyResponse_c::toString() const {
  const QString d = data.is_string() ? QString::fromStdString(data.get<std::string>()) : jsonvek::dump(data);
  return QString::number(code) + "; " + d + "; " + tip;
}

bool MyResponse_c::isSuccess(bool checkDataNotEmpty, bool /*checkDataNotNull*/) const {
  if (code != 2000 && code != 2777) return false;
  if (!checkDataNotEmpty) return true;
  if (data.is_number()) return true;
  // Example: code 2000 with data "" or [] gives false, while data 0 gives true; null and booleans
  // fall through to false.
  if (data.is_string() || data.is_array() || data.is_object()) return !data.empty() && !(data.is_string() && data.get<std::string>().empty());
  return false;
}
