/*
 * Converts equalizer bands and presets to and from JSON and stores them in TnrDataBase under
 * AudioStoreKey keys. A preset holds its bands as a JSON text string, so loading parses twice:
 * first the outer array of pages, then each page's "list" string through listFromJsonStr. Every
 * storage call returns early when no database singleton exists; loads then give none, or 0 for the
 * index.
 */
#include "store/my_eq_config_item.h"

#include "database/tnr_data_base.h"
#include "store/audio_store_keys.h"
#include "util/tnr_parse.h"
#include "util_vek/loggervek.h"

#include <cmath>

namespace {

const Loggervek& eqLog() {
  static const Loggervek log("AudioStore");
  return log;
}

double eqNumberOr(const Json& j, const char* key, double fallback) {
  auto it = j.find(key);
  // A missing key or a non-numeric value, such as the string "31", gives the fallback instead of
  // throwing.
  if (it == j.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  return v;
}

double eqFiniteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

Json MyEQConfigItem_c::toJson() const {
  Json j = Json::object();
  // NaN or infinity is replaced here, so the JSON always holds a plain number that reads back.
  j["centerFrequency"] = eqFiniteOr(centerFrequency, 0.0);
  j["gain"] = eqFiniteOr(gain, 0.0);
  j["width"] = eqFiniteOr(width, 200.0);
  j["width_type"] = widthType.toStdString();
  return j;
}

MyEQConfigItem_c MyEQConfigItem_c::fromJson(const Json& j) {
  MyEQConfigItem_c b;
  if (!j.is_object()) return b;
  b.centerFrequency = eqNumberOr(j, "centerFrequency", 0.0);
  b.gain = eqNumberOr(j, "gain", 0.0);
  b.width = eqNumberOr(j, "width", 200.0);
  auto it = j.find("width_type");
  if (it != j.end() && it->is_string()) b.widthType = QString::fromStdString(it->get<std::string>());
  return b;
}

bool MyEQConfigItem_c::isValidBand() const {
  // Example: 0 Hz and 25000 Hz are rejected and 20000 Hz is accepted; width is not checked.
  return std::isfinite(centerFrequency) && centerFrequency > 0.0 && centerFrequency <= kMaxFrequency &&
         std::isfinite(gain);
}

QList<MyEQConfigItem_c> MyEQConfigItem_c::listFromJson(const Json& list) {
  QList<MyEQConfigItem_c> out;
  if (!list.is_array()) return out;
  // Elements that are not objects are dropped without logging, so the result can be shorter than
  // the input.
  for (const auto& e : list)
    if (e.is_object()) out.append(fromJson(e));
  return out;
}

std::optional<QList<MyEQConfigItem_c>> MyEQConfigItem_c::listFromJsonStr(const QString& text, const Loggervek& log) {
  // Empty text gives none without logging anything.
  if (text.isEmpty()) return std::nullopt;
  Json j;
  try {
    j = jsonvek::parse(text);
  } catch (const std::exception& e) {
    log.severe("Json 解析失败", {QString::fromUtf8(e.what()), text});
    return std::nullopt;
  }
  if (!j.is_array()) return std::nullopt;
  return listFromJson(j);
}

Json MyEQConfigItem_c::listToJson(const QList<MyEQConfigItem_c>& bands) {
  Json a = Json::array();
  for (const auto& b : bands) a.push_back(b.toJson());
  return a;
}

QString MyEQConfigItem_c::listToJsonStr(const QList<MyEQConfigItem_c>& bands) { return jsonvek::dump(listToJson(bands)); }

Json MyEQConfigPage_c::toJson() const {
  Json j = Json::object();
  j["name"] = name.toStdString();
  j["depict"] = depict.toStdString();
  // The bands are stored as a string, not a nested array, which is the form fromJson requires.
  j["list"] = MyEQConfigItem_c::listToJsonStr(list).toStdString();
  return j;
}

MyEQConfigPage_c MyEQConfigPage_c::fromJson(const Json& j) {
  MyEQConfigPage_c p;
  // The name is set before the object check, so a non-object input also gives "[未知]".
  p.name = QStringLiteral("[未知]");
  if (!j.is_object()) return p;
  if (auto it = j.find("name"); it != j.end() && it->is_string()) p.name = QString::fromStdString(it->get<std::string>());
  if (auto it = j.find("depict"); it != j.end() && it->is_string())
    p.depict = QString::fromStdString(it->get<std::string>());
  if (auto it = j.find("list"); it != j.end() && it->is_string()) {
    // A list text that fails to parse is logged through eqLog and leaves the preset with no bands.
    if (auto bands = MyEQConfigItem_c::listFromJsonStr(QString::fromStdString(it->get<std::string>()), eqLog()))
      p.list = *bands;
  }
  return p;
}

MyEQConfigPage_c MyEQConfigPage_c::defaultPage() {
  MyEQConfigPage_c p;
  p.name = QStringLiteral("自定义预设");
  for (double f : {31.0, 62.0, 250.0, 1000.0, 2000.0, 4000.0, 8000.0}) p.list.append(MyEQConfigItem_c(f, 0.0));
  return p;
}

QList<MyEQConfigPage_c> MyEQConfigPage_c::defaultPagelist() { return {defaultPage()}; }

QCoro::Task<std::optional<QList<MyEQConfigPage_c>>> MyEQConfigPage_c::loadPagelist() {
  if (!TnrDataBase::singletion) co_return std::nullopt;
  auto read = TnrDataBase::singletion->get(AudioStoreKey::eqPageList);
  auto row = co_await read;
  // A missing row, no data, or empty text gives none, which lets callers fall back to
  // defaultPagelist.
  if (!row || !row->info.data || row->info.data->isEmpty()) co_return std::nullopt;
  const QString text = *row->info.data;
  Json j;
  try {
    j = jsonvek::parse(text);
  } catch (const std::exception& e) {
    eqLog().severe("Json 解析失败", {QString::fromUtf8(e.what()), text});
    co_return std::nullopt;
  }
  if (!j.is_array()) co_return std::nullopt;
  QList<MyEQConfigPage_c> out;
  // Unlike listFromJson, non-object elements are kept here and become default "[未知]" pages.
  for (const auto& e : j) out.append(fromJson(e));
  co_return out;
}

QCoro::Task<void> MyEQConfigPage_c::savePagelist(QList<MyEQConfigPage_c> pages) {
  if (!TnrDataBase::singletion) co_return;
  Json a = Json::array();
  for (const auto& p : pages) a.push_back(p.toJson());
  auto w = TnrDataBase::setSingle(TnrSingleValue(jsonvek::dump(a)), AudioStoreKey::eqPageList);
  co_await w;
}

QCoro::Task<void> MyEQConfigPage_c::saveEQlist(QList<MyEQConfigItem_c> bands) {
  if (!TnrDataBase::singletion) co_return;
  auto w = TnrDataBase::setSingle(TnrSingleValue(MyEQConfigItem_c::listToJsonStr(bands)), AudioStoreKey::eqList);
  co_await w;
}

QCoro::Task<void> MyEQConfigPage_c::saveEQPageIndex(int index) {
  if (!TnrDataBase::singletion) co_return;
  TnrSetSingleOptions opt;
  // Setting removeData to 0 is what makes a saved index of 0 stored as absence, as the header
  // states.
  opt.removeData = TnrSingleValue(0);
  auto w = TnrDataBase::setSingle(TnrSingleValue(index), AudioStoreKey::eqPageIndex, opt);
  co_await w;
}

QCoro::Task<int> MyEQConfigPage_c::loadEQPageIndex(int pageCount) {
  if (!TnrDataBase::singletion) co_return 0;
  auto read = TnrDataBase::singletion->get(AudioStoreKey::eqPageIndex);
  auto row = co_await read;
  int index = 0;
  TnrParse_c::parseSingletionEntityDB_int(row ? row->info.data : std::nullopt, [&](qint64 v) {
    // Example: with pageCount 3, a stored 3 gives 0 and a stored 2 gives 2. If the callback never
    // runs, the index stays 0; with pageCount 0 the result is always 0.
    index = (v < 0 || v >= pageCount) ? 0 : int(v);
  });
  co_return index;
}
