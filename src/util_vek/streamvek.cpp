/*
 * Turns an exception pointer into text: a standard exception's what(), otherwise a fixed fallback
 * for null or unknown exceptions.
 */
#include "util_vek/streamvek.h"

#include <QString>

QString streamvekErrorText(std::exception_ptr e) {
  if (!e) return QStringLiteral("unknown error");
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return QString::fromUtf8(ex.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}
