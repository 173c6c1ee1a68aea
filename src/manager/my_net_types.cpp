/*
 * Implements the case-insensitive header lookups, the cancel token's one-shot signal and the text
 * forms of replies and errors.
 */
#include "manager/my_net_types.h"

// Only the first match is updated and it keeps its spelling: set("content-type", x) over
// "Content-Type" changes the value under "Content-Type".
void MyNetHeaders_c::set(const QString& name, const QString& value) {
  for (auto& [k, v] : list_)
    if (k.compare(name, Qt::CaseInsensitive) == 0) {
      v = value;
      return;
    }
  list_.append({name, value});
}

void MyNetHeaders_c::setAll(const MyNetHeaders_c& from) {
  for (const auto& [k, v] : from.list_) set(k, v);
}

std::optional<QString> MyNetHeaders_c::get(const QString& name) const {
  for (const auto& [k, v] : list_)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return std::nullopt;
}

// Unlike set and get, every entry under any spelling is removed.
void MyNetHeaders_c::remove(const QString& name) {
  list_.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// The flag is set before the signal, so slots see isCancelled() true and a second call emits
// nothing.
void MyCancelToken_c::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  emit cancelled();
}

// An absent header gives an empty array, just like a header with an empty value.
QByteArray MyNetResponse_c::header(const QByteArray& name) const {
  for (const auto& [k, v] : headers)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

QString MyNetError_c::toString() const {
  // The eight names follow the order of the eight kinds and are indexed by int(kind).
  static const char* names[] = {"connectionTimeout", "sendTimeout", "receiveTimeout", "badCertificate",
                                "badResponse", "cancel", "connectionError", "unknown"};
  return QString("MyNetError [%1]: %2").arg(names[int(kind)], message);
}
