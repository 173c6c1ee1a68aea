// Decoding and encoding a 20,000-song list; adding 10,000 songs to a
// 20,000-song playlist with de-duplication.
#include "entity/playlist_entity.h"
#include "entity/song_entity.h"

#include <benchmark/benchmark.h>


namespace {

// Builds song i with its artist cycling over 97 names and its album over 311, and a lyric source
// with offset 0.5. i % 3 picks the source shape: 0 is a local file, 1 is bili audio plus bili
// video, and 2 is webdav with nested JSON.
SongRef benchSong(int i) {
  auto s = std::make_shared<SongEntity_c>(i, QString("歌曲 %1").arg(i), QString("歌手 %1").arg(i % 97));
  s->info->album = QString("专辑 %1").arg(i % 311);
  s->info->duration = 180000 + i;
  s->info->append_time = 1700000000000LL + i;
  switch (i % 3) {
    case 0:
      s->audio.append(SongAudioSrc::fromString(
          QString(R"({"type":"local","size":%1,"duration":%2,"quality":20,"fileName":"歌曲 %3.mp3"}/home/u/音乐/歌曲 %3.mp3)")
              .arg(4000000 + i).arg(180000 + i).arg(i)));
      break;
    case 1:
      s->audio.append(SongAudioSrc::fromString(QString(R"({"type":"bili","size":null,"duration":null,"quality":0,"appInfo1":"1"}BV1xx411c%1)").arg(i)));
      s->video.append(SongVideoSrc::fromString(QString(R"({"type":"bili","bitrate":2.0,"height":1080.0,"width":1920.0}BV1xx411c%1)").arg(i)));
      break;
    default:
      s->audio.append(SongAudioSrc::fromString(
          QString(R"({"type":"webdav","size":%1,"duration":null,"quality":0}{"type":"myid","path":"/m/%2.flac"}12)").arg(i).arg(i)));
      break;
  }
  s->lyric = SongLyricSrc::fromString(QString(R"({"type":"myid","offset":0.5}%1)").arg(i));
  return s;
}

QString benchListText(int n) {
  SongList list;
  for (int i = 0; i < n; ++i) list.append(benchSong(i));
  // The whole list as JSON text; it is the input for both the decode and the encode figures.
  return jsonvek::dump(SongEntity_c::listToJson(list));
}

void BM_DecodeSongList20k(benchmark::State& state) {
  const QString text = benchListText(20000);
  for (auto _ : state) {
    auto list = SongEntity_c::listFromJsonStr(text);
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_DecodeSongList20k)->Unit(benchmark::kMillisecond);

void BM_EncodeSongList20k(benchmark::State& state) {
  // Encodes a list that has already been decoded once from the same text.
  const auto list = *SongEntity_c::listFromJsonStr(benchListText(20000));
  for (auto _ : state) benchmark::DoNotOptimize(jsonvek::dump(SongEntity_c::listToJson(list)));
}
BENCHMARK(BM_EncodeSongList20k)->Unit(benchmark::kMillisecond);

// Half of the 10,000 new songs are already in the list.
void BM_AddSongs10kInto20kDedup(benchmark::State& state) {
  SongList base;
  // Ids run from 0 to 19999 and the incoming ones from 15000 to 24999. So ids 15000..19999 are the
  // 5,000 duplicates and 20000..24999 are the 5,000 new songs.
  for (int i = 0; i < 20000; ++i) base.append(benchSong(i));
  SongList incoming;
  for (int i = 15000; i < 25000; ++i) incoming.append(benchSong(i));
  for (auto _ : state) {
    state.PauseTiming();
    // The copy is left out of the timing, so every add starts from the same 20,000 songs.
    SongList list = base;
    state.ResumeTiming();
    benchmark::DoNotOptimize(PlaylistEntity_c::cAddSongs(list, incoming, true));
  }
}
BENCHMARK(BM_AddSongs10kInto20kDedup)->Unit(benchmark::kMillisecond);

}  // namespace
