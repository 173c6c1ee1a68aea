/*
 * Supplies one process-wide random generator, securely seeded on first call, and a strict URL
 * parser that rejects text without a scheme.
 */
#include "util_vek/utilvek.h"

QRandomGenerator& Utilvek_c::random() {
  static QRandomGenerator generator = QRandomGenerator::securelySeeded();
  return generator;
}

std::optional<QUrl> Utilvek_c::tryParseFullUri(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  return url;
}
