/*
 * Holds a lyric's information entries and its lines, and converts both to and from JSON.
 * LyricInfoMap keeps entries in insertion order in a list and finds keys by a linear
 * case-insensitive scan. fromJson sends the "lrc" key to the line records and every other key to
 * the information map; toJson writes the map first and "lrc" last. The translation checks pair a
 * timed line with the next line when that one is untimed or has the same time.
 */
#include "lyric_vek/lyric_src_entity.h"

#include <stdexcept>

int LyricInfoMap::indexOf(const QString& key) const {
  for (int i = 0; i < entries_.size(); ++i) {
    const QString& k = entries_[i].first;
    if (k.size() == key.size() && k.compare(key, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

void LyricInfoMap::set(const QString& key, Json value) {
  const int i = indexOf(key);
  if (i >= 0) {
    // An existing key keeps its first spelling and only the value changes: set("Title") after
    // set("title") leaves the key "title".
    entries_[i].second = std::move(value);
  } else {
    entries_.append({key, std::move(value)});
  }
}

const Json* LyricInfoMap::get(const QString& key) const {
  const int i = indexOf(key);
  return i >= 0 ? &entries_[i].second : nullptr;
}

bool LyricInfoMap::remove(const QString& key) {
  const int i = indexOf(key);
  if (i < 0) return false;
  entries_.removeAt(i);
  return true;
}

LyricSrcItemEntity_c LyricSrcItemEntity_c::fromJson(const Json& j) {
  if (!j.is_object()) throw std::runtime_error(std::string("lyric line of type '") + j.type_name() + "' is not a map");
  // Absent keys give time 0 and empty content, and a non-numeric "time" is ignored rather than
  // rejected.
  LyricSrcItemEntity_c it(0, QString());
  if (auto t = j.find("time"); t != j.end() && t->is_number()) it.time = t->get<double>();
  if (auto c = j.find("content"); c != j.end() && !c->is_null()) {
    if (!c->is_string()) throw std::runtime_error(std::string("lyric content of type '") + c->type_name() + "' is not a text");
    it.content = QString::fromStdString(c->get_ref<const std::string&>());
  }
  return it;
}

Json LyricSrcItemEntity_c::toJson() const {
  Json j = Json::object();
  j["time"] = time;
  j["content"] = content.toStdString();
  return j;
}

LyricSrcEntity_c::LyricSrcEntity_c(std::shared_ptr<LyricInfoMap> i)
    : info(i ? std::move(i) : std::make_shared<LyricInfoMap>()) {}

LyricSrcEntity_c LyricSrcEntity_c::fromJson(const Json& j) {
  if (!j.is_object()) throw std::runtime_error(std::string("lyric of type '") + j.type_name() + "' is not a map");
  LyricSrcEntity_c out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "lrc") {
      // An empty string or any other type leaves the list null, so such an "lrc" adds no lines.
      Json list;
      const Json& v = it.value();
      if (v.is_array()) {
        list = v;
      } else if (v.is_string() && !v.get_ref<const std::string&>().empty()) {
        list = Json::parse(v.get_ref<const std::string&>());
        if (!list.is_array()) throw std::runtime_error("\"lrc\" text does not hold a list");
      }
      if (list.is_array()) {
        for (const auto& e : list) out.lrc.append(LyricSrcItemEntity_c::fromJson(e));
      }
      continue;
    }
    // Every other key is stored as it is; keys that differ only in case end up as one entry.
    out.info->set(QString::fromStdString(it.key()), it.value());
  }
  return out;
}

Json LyricSrcEntity_c::toJson() const {
  Json j = Json::object();
  for (const auto& [k, v] : info->entries()) {
    // A map entry named "lrc" is skipped so that the line list written below is the only "lrc".
    if (k == "lrc") continue;
    j[k.toStdString()] = v;
  }
  Json lines = Json::array();
  for (const auto& l : lrc) lines.push_back(l.toJson());
  j["lrc"] = std::move(lines);
  return j;
}

std::optional<LyricSrcItemEntity_c> LyricSrcEntity_c::getLrcItemByIndex(int index) const {
  if (index < 0 || index >= lrc.size()) return std::nullopt;
  return lrc[index];
}

LyricSrcEntity_c LyricSrcEntity_c::copyWith() const {
  // The map pointer is shared, so editing the copy's map also changes this lyric's.
  LyricSrcEntity_c c(info);
  c.lrc = lrc;
  return c;
}

bool LyricSrcEntity_c::isTranslate_original(int index) const {
  // A following line is required, so the last index is never an original; times 12.5 then -1 give
  // true for index 0.
  if (index < 0 || index + 1 >= lrc.size()) return false;
  const double t = lrc[index].time;
  const double n = lrc[index + 1].time;
  return t >= 0 && (n < 0 || n == t);
}

bool LyricSrcEntity_c::isTranslate(int index, bool isOriginal) const {
  if (isOriginal || index <= 0 || index >= lrc.size()) return false;
  const double prev = lrc[index - 1].time;
  // The negated test also rejects a NaN previous time.
  if (!(prev >= 0)) return false;
  const double t = lrc[index].time;
  return t < 0 || t == prev;
}
