/*
 * Keeps audio-filter parts as ordered name and text pairs in afParts and joins their texts into
 * one comma-separated filter chain, in the order the names were first set.
 */
#include "player/tnr_k_property.h"

void TnrKProperty_c::set(const QString& name, const QString& text) {
  for (auto& [n, t] : afParts) {
    if (n == name) {
      // Replacing in place keeps the part's first position in the chain.
      t = text;
      return;
    }
  }
  afParts.emplace_back(name, text);
}

bool TnrKProperty_c::remove(const QString& name) {
  for (auto it = afParts.begin(); it != afParts.end(); ++it) {
    if (it->first == name) {
      afParts.erase(it);
      return true;
    }
  }
  return false;
}

bool TnrKProperty_c::contains(const QString& name) const {
  for (const auto& p : afParts)
    if (p.first == name) return true;
  return false;
}

QString TnrKProperty_c::value(const QString& name) const {
  for (const auto& p : afParts)
    if (p.first == name) return p.second;
  return QString();
}

QStringList TnrKProperty_c::names() const {
  QStringList out;
  for (const auto& p : afParts) out << p.first;
  return out;
}

QString TnrKProperty_c::toAf() const {
  QStringList parts;
  for (const auto& p : afParts)
    if (!p.second.isEmpty()) parts << p.second;
  return parts.join(',');
}
