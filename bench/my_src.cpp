// Parsing and writing 100,000 source strings.
#include "util/my_src.h"

#include <benchmark/benchmark.h>


namespace {

// A typed info shaped like the audio info: kind plus several optional fields.
class BenchAudioInfo_c : public MySrcInfoCopy_t<BenchAudioInfo_c> {
public:
  // Each field may be empty; toJson writes size and duration as null when empty and leaves out
  // fileName and hashMd5 when empty.
  std::optional<qint64> size, duration;
  std::optional<QString> fileName, hashMd5;

  // Starts from the base JSON; an Undefined kind returns just those base fields. Size and duration
  // are always present, as null when empty, while the two text fields appear only when set.
  Json toJson() const override {
    Json j = MySrcInfo_c::toJson();
    if (type == MySrcType_e::Undefined) return j;
    j["size"] = size ? Json(*size) : Json();
    j["duration"] = duration ? Json(*duration) : Json();
    if (fileName) j["fileName"] = fileName->toStdString();
    if (hashMd5) j["hash_md5"] = hashMd5->toStdString();
    return j;
  }
  // Fails only when the base parse fails. A missing key and a null value both give an empty field,
  // so a null size written by toJson reads back as empty.
  bool oFromJson(const Json& map) override {
    if (!MySrcInfo_c::oFromJson(map)) return false;
    auto optInt = [&](const char* k) -> std::optional<qint64> {
      auto it = map.find(k);
      return it == map.end() || it->is_null() ? std::nullopt : std::optional<qint64>(it->get<qint64>());
    };
    auto optText = [&](const char* k) -> std::optional<QString> {
      auto it = map.find(k);
      return it == map.end() || it->is_null() ? std::nullopt : std::optional<QString>(it->get<QString>());
    };
    size = optInt("size");
    duration = optInt("duration");
    fileName = optText("fileName");
    hashMd5 = optText("hash_md5");
    return true;
  }
  // Feeds the base fields first, then size, duration, fileName and hashMd5 in that order; the
  // optionals are passed as they are, so empty fields take part as well.
  void addHashFields(MySrcHasher_c& h) const override {
    MySrcInfo_c::addHashFields(h);
    h.addInt(size);
    h.addInt(duration);
    h.addText(fileName);
    h.addText(hashMd5);
  }
  // `o` must really be a BenchAudioInfo_c, because the cast is unchecked. The comparison covers
  // the base fields, then each optional, and two empty optionals count as equal.
  bool sameFields(const MySrcInfo_c& o) const override {
    const auto& b = static_cast<const BenchAudioInfo_c&>(o);
    return MySrcInfo_c::sameFields(o) && size == b.size && duration == b.duration && fileName == b.fileName &&
           hashMd5 == b.hashMd5;
  }
};

// The input shape is chosen by i % 4: 0 is a local entry with full info and a Chinese path, 1 is a
// bili entry with null size and duration, 2 is a bare URL with no JSON prefix, and 3 is a webdav
// entry whose rest begins with a second JSON object. In case 0, i = 26 gives the hash "1a"
// left-padded with zeros to 32 characters.
QStringList benchTexts(int n) {
  QStringList out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    switch (i % 4) {
      case 0:
        out << QString(R"({"type":"local","size":%1,"duration":%2,"fileName":"歌曲 %3.mp3","hash_md5":"%4"}/home/u/音乐/歌曲 %3.mp3)")
                   .arg(1000000 + i).arg(180000 + i).arg(i).arg(QString::number(i, 16).rightJustified(32, '0'));
        break;
      case 1: out << QString(R"({"type":"bili","size":null,"duration":null}BV1xx411c7%1)").arg(i); break;
      case 2: out << QString("https://example.com/a/%1.flac").arg(i); break;
      default: out << QString(R"({"type":"webdav","size":%1,"duration":null}{"type":"myid","path":"/m/%1.mp3"}12)").arg(i); break;
    }
  }
  return out;
}

void BM_ParseMySrc100k(benchmark::State& state) {
  const QStringList texts = benchTexts(100000);
  for (auto _ : state) {
    // Parsing only; each parsed source is thrown away.
    for (const auto& t : texts) benchmark::DoNotOptimize(MySrc_c<BenchAudioInfo_c>::fromString(t));
  }
}
BENCHMARK(BM_ParseMySrc100k)->Unit(benchmark::kMillisecond);

// First write of each source: JSON built and cached.
void BM_WriteMySrc100kFresh(benchmark::State& state) {
  const QStringList texts = benchTexts(100000);
  for (auto _ : state) {
    // Building the sources is left out of the timing, so only the first toString of each source is
    // measured.
    state.PauseTiming();
    std::vector<MySrc_c<BenchAudioInfo_c>> srcs;
    srcs.reserve(texts.size());
    for (const auto& t : texts) srcs.push_back(MySrc_c<BenchAudioInfo_c>::fromString(t));
    state.ResumeTiming();
    for (const auto& s : srcs) benchmark::DoNotOptimize(s.toString());
  }
}
BENCHMARK(BM_WriteMySrc100kFresh)->Unit(benchmark::kMillisecond);

// Repeated writes of unchanged sources: the cached text form.
void BM_WriteMySrc100kCached(benchmark::State& state) {
  const QStringList texts = benchTexts(100000);
  std::vector<MySrc_c<BenchAudioInfo_c>> srcs;
  for (const auto& t : texts) srcs.push_back(MySrc_c<BenchAudioInfo_c>::fromString(t));
  // One untimed write per source comes first, so the timed loop sees only repeat writes.
  for (const auto& s : srcs) s.toString();
  for (auto _ : state) {
    for (const auto& s : srcs) benchmark::DoNotOptimize(s.toString());
  }
}
BENCHMARK(BM_WriteMySrc100kCached)->Unit(benchmark::kMillisecond);

}  // namespace
