#pragma once
// The parsed lyric: an information map plus its lines. Its JSON text is what
// the server, the lyric caches and the overlay exchange, and what a lyric's
// digest is computed over, so key order and reals with a fraction matter.

#include "util_vek/json.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

// Keys compare without regard to case; the first spelling of a key is kept.
class LyricInfoMap {
public:
  void set(const QString& key, Json value);
  const Json* get(const QString& key) const;
  bool contains(const QString& key) const { return get(key) != nullptr; }
  bool remove(const QString& key);
  int size() const { return static_cast<int>(entries_.size()); }
  bool isEmpty() const { return entries_.isEmpty(); }
  const QList<QPair<QString, Json>>& entries() const { return entries_; }

private:
  int indexOf(const QString& key) const;
  QList<QPair<QString, Json>> entries_;
};

struct LyricSrcItemEntity_c {
  double time = -1;  // seconds; -1 marks an untimed line
  QString content;

  LyricSrcItemEntity_c() = default;
  LyricSrcItemEntity_c(double t, QString c) : time(t), content(std::move(c)) {}

  // Throws on a "content" that is neither missing, null nor text.
  static LyricSrcItemEntity_c fromJson(const Json& j);
  Json toJson() const;
  bool operator==(const LyricSrcItemEntity_c& o) const { return time == o.time && content == o.content; }
};

class LyricSrcEntity_c {
public:
  // The given map is used as it is (shared, not copied).
  explicit LyricSrcEntity_c(std::shared_ptr<LyricInfoMap> info = nullptr);

  std::shared_ptr<LyricInfoMap> info;
  QList<LyricSrcItemEntity_c> lrc;

  // Throws when a line is not an object, a "content" has the wrong type, or an
  // "lrc" text is not the JSON of a list.
  static LyricSrcEntity_c fromJson(const Json& j);
  Json toJson() const;
  QString toJsonStr() const { return jsonvek::dump(toJson()); }

  bool isNotEmpty() const { return !info->isEmpty() || !lrc.isEmpty(); }
  std::optional<LyricSrcItemEntity_c> getLrcItemByIndex(int index) const;
  // New line records; the information map is shared with this lyric.
  LyricSrcEntity_c copyWith() const;
  bool isTranslate_original(int index) const;
  bool isTranslate(int index, bool isOriginal) const;
};
