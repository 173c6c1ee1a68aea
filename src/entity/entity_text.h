#pragma once
// Text helpers private to the records.

#include <QByteArray>
#include <QString>

namespace entitytext {

// MD5 over one byte per UTF-16 unit (its low 8 bits), as lower-case hex. This
// is the stored form of audio-source cache keys; the low-byte rule means
// different non-Latin texts can share a key.
QString lowByteMd5Hex(const QString& text);

}  // namespace entitytext
