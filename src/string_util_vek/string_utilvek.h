#pragma once
// Text operations of lists, searches and file features: case-insensitive
// matching, trimming, path clean-up ("/" and "\" are both separators) and the
// natural, pinyin-aware compare (track2 before track10, Chinese names by
// their pinyin among Latin ones).

#include "util_vek/utilvek.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

class StringUtilvek_c {
public:
  static bool isIgnoreCaseEqual(const QString& a, const QString& b);
  static bool isIgnoreCaseContains(const QString& a, const QString& b);
  // The longer text contains the shorter one, ignoring case.
  static bool isIgnoreCaseContainsAny(const QString& a, const QString& b);
  static bool isCode_AZaz(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

  static QString removeAllSpace(const QString& s);
  // Spaces, tabs, CR and LF at both ends only.
  static QString removeBetweenSpace(const QString& s);
  static std::optional<QString> removeBetweenSpaceMayNull(const std::optional<QString>& s);

  static QString toStandardPath(const QString& path);
  static QString toUnixStandardPath(const QString& path);
  static QString getFileName(const QString& path, bool removeEXT = false);
  // The extension of the last component only: "a.b/c" has none.
  static std::optional<QString> getFileNameEXT(const QString& path);
  static std::optional<QString> getParentDirPath(const QString& path);

  // Sort key of the first character: a digit or ASCII letter itself (lower
  // case), else the tone-less pinyin of the first character in lower case;
  // none when there is no such key.
  static std::optional<QString> getFirstCharPinyin(const QString& text);

  // Everything compareExtend needs of one text, computed once: sort with
  // these, never with texts (the pinyin lookups would run inside the comparator).
  class CompareKey {
  public:
    CompareKey() = default;
    explicit CompareKey(const QString& text);
    qsizetype size() const { return lower_.size(); }

  private:
    friend class StringUtilvek_c;
    QString lower_;                // lower-cased per code unit: positions stay aligned
    std::vector<QString> pinyin_;  // per position; null where there is no key
  };

  // Natural compare; only the sign is meaningful.
  static int compareExtend(const QString& a, const QString& b);
  static int compareExtend(const CompareKey& a, const CompareKey& b);

  // Stable natural sort by the text nameOf(item); keys built once per item.
  template <class List, class NameOf>
  static List sortByCompareExtend(const List& items, NameOf nameOf) {
    std::vector<CompareKey> keys;
    keys.reserve(items.size());
    for (const auto& it : items) keys.emplace_back(nameOf(it));
    std::vector<qsizetype> order(items.size());
    for (qsizetype i = 0; i < static_cast<qsizetype>(order.size()); ++i) order[i] = i;
    order = Utilvek_c::mergeSort(std::move(order),
                                 [&](qsizetype x, qsizetype y) { return compareExtend(keys[x], keys[y]); });
    List out;
    out.reserve(items.size());
    for (qsizetype i : order) out.push_back(items[i]);
    return out;
  }
  static QStringList sortByCompareExtend(const QStringList& texts) {
    return sortByCompareExtend(texts, [](const QString& s) -> const QString& { return s; });
  }

  // The pinyin key of one character (code point), cached per character.
  static std::optional<QString> charPinyin(char32_t c);
};
