#pragma once
// A source: the text that locates a piece of media plus its typed info.
// Its text form (the info as compact JSON directly followed by the source
// text; the bare text for an info that writes no keys) is stored in records
// and used as a cache key, so it must stay byte-exact.

#include "util/my_src_info.h"

#include <QString>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace mysrcvek {
// Index of the "}" that closes a leading info, or -1 when the text has none.
qsizetype infoEnd(const QString& text);
// The compact JSON of a non-empty info map.
QString infoText(const Json& map);
}  // namespace mysrcvek

template <class T = MySrcInfo_c>
class MySrc_c {
  static_assert(std::is_base_of_v<MySrcInfo_c, T>, "the info must derive from MySrcInfo_c");

public:
  using Info = T;

  // The source text: path, URL, id or a nested source string.
  QString src;

  MySrc_c() : info_(std::make_shared<T>()) {}
  // A null info gives a fresh one of kind Undefined.
  MySrc_c(QString text, std::shared_ptr<T> info)
      : src(std::move(text)), info_(info ? std::move(info) : std::make_shared<T>()) {}
  // Copies are independent: the info is cloned. Only MySrcImage_c::fromMySrc shares one.
  MySrc_c(const MySrc_c& o)
      : src(o.src), info_(cloneOf(*o.info_)), cachedSrc_(o.cachedSrc_), cachedInfo_(o.cachedInfo_), cachedText_(o.cachedText_) {}
  MySrc_c& operator=(const MySrc_c& o) {
    if (this != &o) {
      src = o.src;
      info_ = cloneOf(*o.info_);
      cachedSrc_ = o.cachedSrc_;
      cachedInfo_ = o.cachedInfo_;
      cachedText_ = o.cachedText_;
    }
    return *this;
  }
  // A moved-from source only supports assignment and destruction.
  MySrc_c(MySrc_c&&) noexcept = default;
  MySrc_c& operator=(MySrc_c&&) noexcept = default;

  // A source with an empty text and the given info (fresh Undefined when
  // null), then filled from `text`.
  static MySrc_c fromString(const QString& text, std::shared_ptr<T> info = nullptr) {
    MySrc_c s(QString(), std::move(info));
    s.oFromString(text);
    return s;
  }
  static std::optional<MySrc_c> fromStringOrNull(const std::optional<QString>& text, std::shared_ptr<T> info = nullptr) {
    if (!text) return std::nullopt;
    return fromString(*text, std::move(info));
  }

  // Reads a source string into this source. A leading "{...}" up to the first
  // "}" is the info when the info accepts it; otherwise the whole text is the
  // source text and the info is left exactly as it was.
  void oFromString(const QString& text) {
    if (text.isEmpty()) {
      src = QString();
      return;
    }
    const qsizetype end = mysrcvek::infoEnd(text);
    if (end >= 0) {
      // A typed info may have changed some fields before rejecting the text.
      std::shared_ptr<MySrcInfo_c> before = info_->cloneInfo();
      if (info_->oFromJsonStr(text.left(end + 1))) {
        src = text.mid(end + 1);
        return;
      }
      info_->assignInfo(*before);
    }
    src = text;
  }

  QString toString() const {
    // The cache is valid while text and info are unchanged: compared field by
    // field against a snapshot, which is exact and far cheaper than hashing.
    if (cachedInfo_ && cachedSrc_ == src && *cachedInfo_ == *info_) return cachedText_;
    const Json map = info_->toJson();
    if (map.empty()) return src;
    cachedText_ = mysrcvek::infoText(map) + src;
    cachedSrc_ = src;
    cachedInfo_ = info_->cloneInfo();
    return cachedText_;
  }

  // Stable across runs and machines (MD5-based); equal sources hash alike.
  qint64 hashCode() const {
    MySrcHasher_c h;
    info_->addHashFields(h);
    h.addText(src);
    return h.result();
  }

  T& info() { return *info_; }
  const T& info() const { return *info_; }
  const std::shared_ptr<T>& infoPtr() const { return info_; }
  void setInfo(std::shared_ptr<T> info) {
    if (info) info_ = std::move(info);
  }

  // Same source text, info copied.
  MySrc_c copyWith() const { return MySrc_c(*this); }

  // Same source text and equal infos (same class, kind and fields).
  template <class U>
  bool operator==(const MySrc_c<U>& other) const {
    return src == other.src && *info_ == other.info();
  }

private:
  static std::shared_ptr<T> cloneOf(const T& info) {
    // Subclasses that derive through MySrcInfoCopy_t always clone to their own class.
    return std::static_pointer_cast<T>(info.cloneInfo());
  }

  std::shared_ptr<T> info_;
  // Last text form and what it was made from; the snapshot is never changed, so copies may share it.
  mutable QString cachedSrc_;
  mutable std::shared_ptr<const MySrcInfo_c> cachedInfo_;
  mutable QString cachedText_;
};

// The source of every picture (covers, avatars, backgrounds).
class MySrcImage_c : public MySrc_c<MySrcInfo_c> {
public:
  using MySrc_c<MySrcInfo_c>::MySrc_c;
  MySrcImage_c() = default;
  explicit MySrcImage_c(const MySrc_c<MySrcInfo_c>& s) : MySrc_c<MySrcInfo_c>(s) {}
  explicit MySrcImage_c(MySrc_c<MySrcInfo_c>&& s) : MySrc_c<MySrcInfo_c>(std::move(s)) {}

  static MySrcImage_c fromString(const QString& text, std::shared_ptr<MySrcInfo_c> info = nullptr) {
    return MySrcImage_c(MySrc_c<MySrcInfo_c>::fromString(text, std::move(info)));
  }
  static std::optional<MySrcImage_c> fromStringOrNull(const std::optional<QString>& text,
                                                      std::shared_ptr<MySrcInfo_c> info = nullptr) {
    if (!text) return std::nullopt;
    return fromString(*text, std::move(info));
  }
  // Shares the very same info object with `s`: a change through one is seen through the other.
  template <class U>
  static MySrcImage_c fromMySrc(const MySrc_c<U>& s) {
    return MySrcImage_c(s.src, std::static_pointer_cast<MySrcInfo_c>(s.infoPtr()));
  }
  template <class U>
  static std::optional<MySrcImage_c> fromMySrcOrNull(const std::optional<MySrc_c<U>>& s) {
    if (!s) return std::nullopt;
    return fromMySrc(*s);
  }
  MySrcImage_c copyWith() const { return MySrcImage_c(*this); }

  // A non-empty JSON text becomes an image of kind Bili; anything else none.
  static std::optional<MySrcImage_c> tryBuildImageSrc(const Json& value);
  // tryBuildImageSrc, or an empty image of kind Undefined.
  static MySrcImage_c buildImageSrc(const Json& value);
};
