/*
 * Builds the translation table once from the TNR_VIEW_STR_KEYS list and resolves keys against a
 * process-wide locale that starts as "zh" and "CH". lookup tries the table of the exact tag first,
 * then other tables of the same language in sorted order, and returns the key itself when none has
 * it.
 */
#include "manager/my_view_str.h"

#include "manager/tnr_view_str_keys.h"

namespace {
struct ViewStrLocale {
  QString language = QStringLiteral("zh");
  QString region = QStringLiteral("CH");
};
ViewStrLocale& viewStrLocale() {
  static ViewStrLocale l;
  return l;
}
}  // namespace

const MyViewStr_c::Table& MyViewStr_c::keys() {
  // Built on the first call and shared afterwards; every key gets a zh_CN text, while en_US only
  // receives keys whose English text is not null.
  static const Table table = [] {
    QHash<QString, QString> zh, en;
#define TNR_VIEW_STR_FILL(key, zhText, enText)                                        \
  zh.insert(QStringLiteral(#key), QString::fromUtf16(zhText));                       \
  if (const char16_t* e = enText) en.insert(QStringLiteral(#key), QString::fromUtf16(e));
    TNR_VIEW_STR_KEYS(TNR_VIEW_STR_FILL)
#undef TNR_VIEW_STR_FILL
    Table t;
    t.insert(QStringLiteral("zh_CN"), zh);
    t.insert(QStringLiteral("en_US"), en);
    return t;
  }();
  return table;
}

void MyViewStr_c::setLocale(const QString& language, const QString& region) {
  viewStrLocale().language = language;
  viewStrLocale().region = region;
}

QString MyViewStr_c::language() { return viewStrLocale().language; }
QString MyViewStr_c::region() { return viewStrLocale().region; }

QString MyViewStr_c::lookup(const QString& key) {
  const Table& t = keys();
  const ViewStrLocale& loc = viewStrLocale();
  // An empty region makes the tag the bare language, e.g. "zh", which can then only match in the
  // language loop below.
  const QString full = loc.region.isEmpty() ? loc.language : loc.language + QLatin1Char('_') + loc.region;
  if (auto it = t.constFind(full); it != t.constEnd()) {
    if (auto k = it->constFind(key); k != it->constEnd()) return *k;
  }
  // A table of the same language. Tags are sorted so the choice is stable when several match.
  QStringList tags = t.keys();
  tags.sort();
  for (const QString& tag : tags) {
    // With locale zh_CH and tags sorted to en_US, zh_CN: zh_CH has no table, en_US is skipped for
    // its "en" language, and zh_CN supplies the text.
    if (tag == full || tag.section(QLatin1Char('_'), 0, 0) != loc.language) continue;
    const auto& table = t[tag];
    if (auto k = table.constFind(key); k != table.constEnd()) return *k;
  }
  return key;
}
