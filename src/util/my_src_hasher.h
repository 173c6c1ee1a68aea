#pragma once
// Hash codes of sources and their infos. They decide equality and whether a
// cached text form is still valid, and may end up in cache bookkeeping, so
// they come from MD5 over a fixed byte layout: the same on every run and
// machine (never std::hash or a seeded qHash).

#include <QByteArray>
#include <QString>

#include <optional>

class MySrcHasher_c {
public:
  void addText(const QString& s);
  void addText(const std::optional<QString>& s);
  void addInt(std::optional<qint64> v);
  void addReal(std::optional<double> v);
  void addBool(std::optional<bool> v);
  // First 8 bytes of the MD5 digest, read little-endian.
  qint64 result() const;

private:
  void addTag(char tag) { buf_.append(tag); }
  void addRaw64(quint64 v);
  QByteArray buf_;
};
