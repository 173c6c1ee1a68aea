/*
 * Maps each source kind to its stored code and back. The reverse table is built from the forward
 * switch, so the two always agree for every value listed in kAll.
 */
#include "util/my_src_type.h"

#include <QHash>

// Feeds the reverse table. A value left out here would still have a code from toCode but could
// never be read back by toEnum.
const MySrcType_e MySrcType_c::kAll[14] = {
    MySrcType_e::Bili,     MySrcType_e::UrlLink,      MySrcType_e::AliDrive,   MySrcType_e::BaiduPan,
    MySrcType_e::Webdav,   MySrcType_e::MyLink,       MySrcType_e::MyId,       MySrcType_e::Orvane,
    MySrcType_e::Local,    MySrcType_e::LocalCache,   MySrcType_e::LocalCacheId, MySrcType_e::Asset,
    MySrcType_e::Disable,  MySrcType_e::Undefined,
};

QString MySrcType_c::toCode(MySrcType_e type) {
  switch (type) {
    case MySrcType_e::Bili: return QStringLiteral("bili");
    case MySrcType_e::UrlLink: return QStringLiteral("link");
    case MySrcType_e::AliDrive: return QStringLiteral("aliDrive");
    case MySrcType_e::BaiduPan: return QStringLiteral("baiduPan");
    case MySrcType_e::Webdav: return QStringLiteral("webdav");
    case MySrcType_e::MyLink: return QStringLiteral("mylink");
    case MySrcType_e::MyId: return QStringLiteral("myid");
    case MySrcType_e::Orvane: return QStringLiteral("orvane");
    case MySrcType_e::Local: return QStringLiteral("local");
    case MySrcType_e::LocalCache: return QStringLiteral("localCache");
    case MySrcType_e::LocalCacheId: return QStringLiteral("LocalCacheId");
    case MySrcType_e::Asset: return QStringLiteral("assest");
    case MySrcType_e::Disable: return QStringLiteral("disable");
    case MySrcType_e::Undefined: return QString();
  }
  // Reached only for an integer cast to the enum outside its fourteen values, such as 99.
  return QString();
}

std::optional<MySrcType_e> MySrcType_c::toEnum(const std::optional<QString>& code) {
  // A function-local static, built once on the first call, even when first calls happen at the
  // same time.
  static const QHash<QString, MySrcType_e> table = [] {
    QHash<QString, MySrcType_e> t;
    // All the codes are distinct, so each insert adds its own entry and none overwrites another.
    for (MySrcType_e v : kAll) t.insert(toCode(v), v);
    return t;
  }();
  if (!code) return std::nullopt;
  // Lookup is an exact, case-sensitive match, so "Bili" finds nothing while "bili" finds Bili.
  auto it = table.constFind(*code);
  if (it == table.constEnd()) return std::nullopt;
  return *it;
}
