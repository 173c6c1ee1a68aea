#include "util/my_src_hasher.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cmath>
#include <cstring>

void MySrcHasher_c::addRaw64(quint64 v) {
  char b[8];
  qToLittleEndian(v, b);
  buf_.append(b, 8);
}

// Every field is tagged and texts are length-prefixed, so ("ab","c") and
// ("a","bc") or a missing value and an empty one never feed the same bytes.
void MySrcHasher_c::addText(const QString& s) {
  addTag('s');
  addRaw64(static_cast<quint64>(s.size()));
  const qsizetype at = buf_.size();
  buf_.resize(at + s.size() * 2);
  qToLittleEndian<quint16>(s.utf16(), s.size(), buf_.data() + at);
}

void MySrcHasher_c::addText(const std::optional<QString>& s) {
  if (!s) return addTag('n');
  addText(*s);
}

void MySrcHasher_c::addInt(std::optional<qint64> v) {
  if (!v) return addTag('n');
  addTag('i');
  addRaw64(static_cast<quint64>(*v));
}

void MySrcHasher_c::addReal(std::optional<double> v) {
  if (!v) return addTag('n');
  addTag('d');
  double d = *v;
  if (d == 0.0) d = 0.0;  // -0.0 == 0.0, so they must hash alike
  quint64 bits;
  if (std::isnan(d)) {
    bits = 0x7ff8000000000000ULL;
  } else {
    std::memcpy(&bits, &d, 8);
  }
  addRaw64(bits);
}

void MySrcHasher_c::addBool(std::optional<bool> v) {
  if (!v) return addTag('n');
  addTag(*v ? 'T' : 'F');
}

qint64 MySrcHasher_c::result() const {
  const QByteArray d = QCryptographicHash::hash(buf_, QCryptographicHash::Md5);
  return qFromLittleEndian<qint64>(d.constData());
}
