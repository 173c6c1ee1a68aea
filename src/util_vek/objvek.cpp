/*
 * Demangles a type's name through the C++ ABI and falls back to the raw mangled name when that
 * fails.
 */
#include "util_vek/objvek.h"

#include <cxxabi.h>

#include <cstdlib>

QString objvekTypeName(const std::type_info& t) {
  int status = 0;
  char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  QString out = (status == 0 && name) ? QString::fromUtf8(name) : QString::fromUtf8(t.name());
  std::free(name);
  return out;
}
