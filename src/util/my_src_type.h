#pragma once
// The kind of a source and its stored code (the info JSON's "type" field).

#include <QString>

#include <optional>

enum class MySrcType_e : int {
  Bili = 0,
  UrlLink = 1,
  AliDrive = 2,
  BaiduPan = 3,
  Webdav = 4,
  MyLink = 5,
  MyId = 6,
  Orvane = 7,
  Local = 8,
  LocalCache = 9,
  LocalCacheId = 10,
  Asset = 11,
  Disable = 12,
  Undefined = 13,
};

class MySrcType_c {
public:
  // The stored code; the empty text for Undefined. Codes are case-sensitive
  // ("LocalCacheId", "assest" as stored).
  static QString toCode(MySrcType_e type);
  // Reverse of toCode; none for a missing or unknown code.
  static std::optional<MySrcType_e> toEnum(const std::optional<QString>& code);
  // Every value in declaration order.
  static const MySrcType_e kAll[14];
};

// The reverse table under its own name.
struct MySrcTypeStr_e {
  static std::optional<MySrcType_e> toType(const std::optional<QString>& code) { return MySrcType_c::toEnum(code); }
};
