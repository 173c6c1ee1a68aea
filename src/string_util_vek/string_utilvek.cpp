/*
 * String helpers: case-insensitive equality and containment, whitespace trimming, path normalising
 * and splitting that accept both '/' and '\\', and a natural sort order. For sorting, a CompareKey
 * lower-cases a text once and holds a pinyin syllable for each non-digit position, taken from one
 * process-wide cache over an ICU transliterator. compareExtend then walks two keys, reading digit
 * runs as numbers and ordering other characters by syllable, then by code unit. A mutex guards the
 * cache, so keys can be built from several threads.
 */
#include "string_util_vek/string_utilvek.h"

#include <QHash>
#include <QRegularExpression>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace {

bool strutilIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool strutilIsSep(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// ICU's Han-Latin covers simplified and traditional characters; Latin-ASCII
// then drops the tone marks. Creating the transliterator is costly and a
// lookup is not cheap either, so one instance serves the process and every
// character is converted once.
class StrutilPinyin {
public:
  static StrutilPinyin& instance() {
    static StrutilPinyin p;
    return p;
  }

  std::optional<QString> key(char32_t c) {
    std::lock_guard<std::mutex> lock(mutex_);
    return keyLocked(c);
  }

  // Keys of every non-digit position of an already lower-cased text, under one lock.
  void fill(const QString& lower, std::vector<QString>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (qsizetype i = 0; i < lower.size(); ++i) {
      const char16_t c = lower.at(i).unicode();
      // Digits get no key because compareExtend reads them as numbers. Lone surrogate halves
      // cannot be transliterated, so characters outside the basic plane keep a null slot in a
      // CompareKey.
      if (strutilIsDigit(c) || QChar::isSurrogate(c)) continue;
      if (auto k = keyLocked(c)) out[i] = std::move(*k);
    }
  }

private:
  // There is one slot for each basic-plane code unit. If ICU cannot build the transliterator,
  // translit_ stays null and convert can then key only a..z.
  StrutilPinyin() : bmpState_(0x10000, 0), bmpKey_(0x10000) {
    UErrorCode status = U_ZERO_ERROR;
    translit_.reset(icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"),
                                                        UTRANS_FORWARD, status));
    if (U_FAILURE(status)) translit_.reset();
  }

  std::optional<QString> keyLocked(char32_t c) {
    if (c < 0x10000) {
      // Flat table for the basic plane: this runs for every character of every sorted name.
      uint8_t& st = bmpState_[c];
      // Misses are cached as state 1 as well, so a character that has no key is never converted
      // twice.
      if (st == 0) {
        auto k = convert(c);
        st = k ? 2 : 1;
        if (k) bmpKey_[c] = std::move(*k);
      }
      if (st == 1) return std::nullopt;
      return bmpKey_[c];
    }
    // Outside the basic plane, the hash stores both hits and misses (nullopt).
    auto it = other_.constFind(c);
    if (it != other_.constEnd()) return *it;
    std::optional<QString> k = convert(c);
    other_.insert(c, k);
    return k;
  }

  std::optional<QString> convert(char32_t c) {
    // An ASCII lower-case letter is its own key, so "b" sorts just before the syllable "ba".
    if (c >= U'a' && c <= U'z') return QString(QChar(char16_t(c)));
    if (!translit_) return std::nullopt;
    icu::UnicodeString u(static_cast<UChar32>(c));
    translit_->transliterate(u);
    QString s = QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length()).trimmed().toLower();
    // The first syllable only.
    const qsizetype space = s.indexOf(QLatin1Char(' '));
    if (space >= 0) s.truncate(space);
    // A result that does not start with an ASCII letter, such as punctuation that ICU leaves
    // unchanged, gets no key and falls back to code-unit order.
    if (s.isEmpty() || !StringUtilvek_c::isCode_AZaz(s.at(0).unicode())) return std::nullopt;
    return s;
  }

  std::mutex mutex_;
  std::unique_ptr<icu::Transliterator> translit_;
  std::vector<uint8_t> bmpState_;  // 0 not converted yet, 1 no key, 2 key in bmpKey_
  std::vector<QString> bmpKey_;
  QHash<char32_t, std::optional<QString>> other_;
};

// Digit runs compared by value without overflow: leading zeros dropped, then
// the longer run is the bigger number.
int strutilCompareNum(QStringView a, QStringView b) {
  // Both runs must already be stripped of leading zeros. "12" against "9" gives 1 by length alone,
  // and equal lengths compare digit by digit. Two empty views are equal, meaning no number is
  // pending.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// "007" becomes "7", and "000" becomes empty, which stands for 0.
QStringView strutilStripZeros(QStringView v) {
  qsizetype i = 0;
  while (i < v.size() && v.at(i) == QLatin1Char('0')) ++i;
  return v.mid(i);
}

}  // namespace

bool StringUtilvek_c::isIgnoreCaseEqual(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  return a.toLower() == b.toLower();
}

bool StringUtilvek_c::isIgnoreCaseContains(const QString& a, const QString& b) {
  return a.toLower().contains(b.toLower());
}

bool StringUtilvek_c::isIgnoreCaseContainsAny(const QString& a, const QString& b) {
  // The test is whether the shorter string occurs in the longer one, whichever side it was passed
  // on.
  if (a.size() < b.size()) return isIgnoreCaseContains(b, a);
  return isIgnoreCaseContains(a, b);
}

QString StringUtilvek_c::removeAllSpace(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s)
    if (!c.isSpace()) out.append(c);
  return out;
}

QString StringUtilvek_c::removeBetweenSpace(const QString& s) {
  if (s.isEmpty()) return s;
  // Only space, tab, CR and LF are trimmed here, while removeAllSpace drops everything
  // QChar::isSpace accepts.
  auto isTrim = [](QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
  };
  qsizetype b = 0, e = s.size();
  while (b < e && isTrim(s.at(b))) ++b;
  while (e > b && isTrim(s.at(e - 1))) --e;
  return s.mid(b, e - b);
}

std::optional<QString> StringUtilvek_c::removeBetweenSpaceMayNull(const std::optional<QString>& s) {
  if (!s) return std::nullopt;
  QString r = removeBetweenSpace(*s);
  if (r.isEmpty()) return std::nullopt;
  return r;
}

QString StringUtilvek_c::toStandardPath(const QString& path) {
  static const QRegularExpression backs(QStringLiteral(R"(\\{2,})"));
  static const QRegularExpression slashes(QStringLiteral("/{2,}"));
  static const QRegularExpression mixed(QStringLiteral(R"([\\/]{2,})"));
  QString p = path;
  // The order matters: backslash runs collapse first, then slash runs, then any remaining mixed
  // run such as "/\\" becomes one backslash. So "a/\\b" gives "a\\b".
  p.replace(backs, QStringLiteral("\\"));
  p.replace(slashes, QStringLiteral("/"));
  p.replace(mixed, QStringLiteral("\\"));
  return p;
}

QString StringUtilvek_c::toUnixStandardPath(const QString& path) {
  static const QRegularExpression seps(QStringLiteral(R"([\\/]+)"));
  QString p = path;
  // Every run of either separator becomes one '/', so "C:\\\\x//y" gives "C:/x/y".
  p.replace(seps, QStringLiteral("/"));
  return p;
}

QString StringUtilvek_c::getFileName(const QString& path, bool removeEXT) {
  if (path.isEmpty()) return path;
  qsizetype end = path.size();
  while (end > 0 && strutilIsSep(path.at(end - 1))) --end;
  // A path made only of separators is returned unchanged.
  if (end == 0) return path;
  if (end < path.size()) removeEXT = false;  // names a folder
  qsizetype start = end;
  while (start > 0 && !strutilIsSep(path.at(start - 1))) --start;
  QString name = path.mid(start, end - start);
  if (removeEXT && !name.startsWith(QLatin1Char('.'))) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The last dot is cut only when it is neither first nor last: "a.tar.gz" gives "a.tar", and
    // "file." is kept whole.
    if (dot > 0 && dot < name.size() - 1) name.truncate(dot);
  }
  return name;
}

std::optional<QString> StringUtilvek_c::getFileNameEXT(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  const QChar last = path.back();
  if (last == QLatin1Char('.') || strutilIsSep(last)) return std::nullopt;
  // Only the last component counts, and a leading dot names a hidden file, not an extension.
  qsizetype start = path.size();
  while (start > 0 && !strutilIsSep(path.at(start - 1))) --start;
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // The dot must lie in the last component and after its first character. "a/b.c" gives "c", while
  // "x/.bashrc" and "d.x/file" give nullopt.
  if (dot < start + 1) return std::nullopt;
  return path.mid(dot + 1);
}

std::optional<QString> StringUtilvek_c::getParentDirPath(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  qsizetype end = path.size();
  while (end > 0 && strutilIsSep(path.at(end - 1))) --end;
  if (end == 0) return QStringLiteral("/");
  qsizetype sep = end - 1;
  while (sep >= 0 && !strutilIsSep(path.at(sep))) --sep;
  if (sep < 0) return std::nullopt;
  // The result keeps its trailing separator: "/a/b" and "/a/b/" both give "/a/".
  return path.left(sep + 1);
}

std::optional<QString> StringUtilvek_c::charPinyin(char32_t c) { return StrutilPinyin::instance().key(c); }

std::optional<QString> StringUtilvek_c::getFirstCharPinyin(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  if (i >= text.size()) return std::nullopt;
  const char16_t c = text.at(i).unicode();
  if (strutilIsDigit(c) || (c >= u'a' && c <= u'z')) return QString(QChar(c));
  if (c >= u'A' && c <= u'Z') return QString(QChar(c + (u'a' - u'A')));
  char32_t cp = c;
  // Unlike CompareKey, a surrogate pair is joined into one code point here, so a character outside
  // the basic plane can get a key.
  if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
    cp = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
  return charPinyin(cp);
}

StringUtilvek_c::CompareKey::CompareKey(const QString& text) {
  lower_.resize(text.size());
  // Lower-casing each code unit on its own keeps lower_ the same length as text, so index i
  // matches in lower_ and pinyin_.
  for (qsizetype i = 0; i < text.size(); ++i) lower_[i] = text.at(i).toLower();
  pinyin_.resize(text.size());
  StrutilPinyin::instance().fill(lower_, pinyin_);
}

int StringUtilvek_c::compareExtend(const QString& a, const QString& b) {
  return compareExtend(CompareKey(a), CompareKey(b));
}

int StringUtilvek_c::compareExtend(const CompareKey& ka, const CompareKey& kb) {
  const QString& a = ka.lower_;
  const QString& b = kb.lower_;
  const qsizetype la = a.size(), lb = b.size();
  // An empty text sorts before any non-empty one.
  if (la == 0) return lb == 0 ? 0 : -1;
  if (lb == 0) return 1;
  qsizetype i = 0, j = 0;
  // Both runs are read whole, so after them each side stands at a non-digit or at its end. The
  // numbers are compared only then.
  QStringView numA, numB;  // pending numbers, empty for 0
  while (i < la && j < lb) {
    const char16_t ca = a.at(i).unicode();
    const char16_t cb = b.at(j).unicode();
    const bool da = strutilIsDigit(ca), db = strutilIsDigit(cb);
    // At the same position a digit sorts before a non-digit, so "1" comes before "a".
    if (da != db) return da ? -1 : 1;
    if (da) {
      qsizetype si = i, sj = j;
      while (i < la && strutilIsDigit(a.at(i).unicode())) ++i;
      while (j < lb && strutilIsDigit(b.at(j).unicode())) ++j;
      numA = strutilStripZeros(QStringView(a).mid(si, i - si));
      numB = strutilStripZeros(QStringView(b).mid(sj, j - sj));
      continue;
    }
    // For example, "a2b" against "a10b" gives -1, because 2 is less than 10.
    if (int c = strutilCompareNum(numA, numB)) return c;
    const QString& pa = ka.pinyin_[i];
    const QString& pb = kb.pinyin_[j];
    int c = 0;
    if (pa.isNull() != pb.isNull()) {
      c = pa.isNull() ? -1 : 1;
    } else if (!pa.isNull()) {
      c = pa.compare(pb);
    } else {
      c = int(ca) - int(cb);
    }
    if (c != 0) return c < 0 ? -1 : 1;
    // Matched numbers are cleared so they are not compared again at the next character.
    numA = numB = QStringView();
    ++i;
    ++j;
  }
  if (int c = strutilCompareNum(numA, numB)) return c;
  // Equal up to here, the shorter text comes first, so "7" comes before "007".
  return la < lb ? -1 : (la > lb ? 1 : 0);
}
