/*
 * Hashes one byte per UTF-16 unit; for example U+0141 and U+0041 both give byte 0x41, so those
 * texts collide.
 */
#include "entity/entity_text.h"

#include <QCryptographicHash>

namespace entitytext {

QString lowByteMd5Hex(const QString& text) {
  QByteArray bytes(text.size(), '\0');
  const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
  for (qsizetype i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(u[i] & 0xFF);
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

}  // namespace entitytext
