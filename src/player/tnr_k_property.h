#pragma once
// The audio-filter chain as named parts. Each feature owns one part, so
// changing one (equalizer, pitch, effect) never drops another. Parts keep the
// order in which their names were first added; a removed name added again goes last.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TnrKProperty_c {
public:
  static constexpr const char* kEqualizer = "equalizer";
  static constexpr const char* kRubberband = "rubberband";
  static constexpr const char* kEffect = "effect";

  void set(const QString& name, const QString& text);
  bool remove(const QString& name);
  bool contains(const QString& name) const;
  // The text of a part, empty when absent.
  QString value(const QString& name) const;
  QStringList names() const;
  bool isEmpty() const { return afParts.empty(); }
  // The non-empty parts joined with "," in order: the value of libmpv's "af".
  QString toAf() const;

  std::vector<std::pair<QString, QString>> afParts;
};
