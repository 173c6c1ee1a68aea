// Player start and playback cost on a real libmpv core (null audio output).
//  - Start: from the play request (resetSource, then doPlay) to the Play state,
//    for a local file; against a bare libmpv client doing loadfile and waiting
//    for playback-restart on the same file. Our figure includes the start
//    poll: at its 200 ms interval and at 10 ms (the cost of our side alone).
//  - Playback: main-thread CPU time per second of playback while position
//    reports flow to the published values; against a bare client thread that
//    only drains the same position reports.
// The ratios are printed after the runs.
#include "player/my_player_media_kit.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <mpv/client.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <thread>

namespace {

// Set by main to a temporary folder that lives for the whole run; tone() writes its files into it.
QTemporaryDir* g_dir = nullptr;
// Figures shared with main. The reporter stores mean times under full benchmark names, and the two
// CPU benchmarks store ms-per-second figures under fixed keys.
std::map<std::string, double> g_results;

// Returns the path of a 440 Hz sine WAV of the given length. ffmpeg makes it the first time a name
// is asked for; after that the existing file is returned at once, so benchmarks that use the same
// name share one file.
QString tone(const char* name, double seconds) {
  const QString path = g_dir->filePath(QString::fromLatin1(name));
  if (QFile::exists(path)) return path;
  QProcess p;
  p.start(QStandardPaths::findExecutable("ffmpeg"),
          {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
           QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds), path});
  // Waits up to 60 s for ffmpeg to finish.
  p.waitForFinished(60000);
  return path;
}

// CPU time of the calling thread only, in milliseconds, so work on mpv's own threads is not
// counted.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wraps a file path as a Local-kind audio source whose other info fields keep their defaults.
SongAudioSrc localSrc(const QString& path) {
  auto info = std::make_shared<SongAudioSrcInfo_c>();
  info->type = MySrcType_e::Local;
  return SongAudioSrc(path, info);
}

// This is the request order the start figure covers: resetSource must finish before doPlay is
// issued.
QCoro::Task<void> openAndPlay(MyPlayerMediaKit_c* p, QString path, qint64 sid) {
  auto r = p->resetSource(sid, {localSrc(path)});
  co_await r;
  auto d = p->doPlay();
  co_await d;
}

// Runs the Qt loop until `done` or the time-out; answers whether it held.
template <class F>
bool loopUntil(F done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    // Each pass runs a nested event loop for about 1 ms, so timers, queued calls and coroutine
    // continuations can progress between checks of `done`.
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Baseline start figure: the time from an asynchronous loadfile to mpv's playback-restart event,
// with null audio and video output.
void BM_BareClientLoadToRestart(benchmark::State& state) {
  const QByteArray file = tone("start.wav", 30).toUtf8();
  mpv_handle* h = mpv_create();
  mpv_set_option_string(h, "ao", "null");
  mpv_set_option_string(h, "vo", "null");
  mpv_set_option_string(h, "vid", "no");
  // Idle mode keeps the core alive between files, so all 20 iterations reuse one handle.
  mpv_set_option_string(h, "idle", "yes");
  mpv_set_option_string(h, "ytdl", "no");
  mpv_initialize(h);
  for (auto _ : state) {
    const char* cmd[] = {"loadfile", file.constData(), "replace", nullptr};
    QElapsedTimer t;
    t.start();
    mpv_command_async(h, 0, cmd);
    for (;;) {
      // Waits up to 5 s for each event; MPV_EVENT_NONE means that wait timed out, and the
      // iteration is marked as an error.
      mpv_event* e = mpv_wait_event(h, 5);
      if (e->event_id == MPV_EVENT_PLAYBACK_RESTART) break;
      if (e->event_id == MPV_EVENT_NONE) {
        state.SkipWithError("no playback-restart");
        break;
      }
    }
    // Manual time, so only the span from load to restart is counted.
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
  }
  mpv_terminate_destroy(h);
  g_results["bare_start_ms"] = 0;  // filled by the reporter
}
BENCHMARK(BM_BareClientLoadToRestart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Times each iteration from openAndPlay until Play is reached and the request task has finished.
// range(0) sets doPlayInterval, and the benchmark runs once at 200 ms and once at 10 ms.
void BM_PlayerRequestToPlay(benchmark::State& state) {
  const QString file = tone("start.wav", 30);
  MyPlayerMediaKit_c player(false);
  if (!player.initPlayer({{"ao", "null"}})) {
    state.SkipWithError("engine did not start");
    return;
  }
  player.doPlayInterval = std::chrono::milliseconds(state.range(0));
  // Each iteration gets a new sid, so no two requests share one.
  qint64 sid = 1;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    auto task = openAndPlay(&player, file, sid++);
    // Waits up to 10 s for both the Play state and the finished task; a time-out marks an error
    // and ends the runs.
    if (!loopUntil([&] { return player.state.value() == TnrPlayState_e::Play && task.isReady(); }, 10000)) {
      state.SkipWithError("no Play state");
      break;
    }
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
  }
  player.dispose();
}
BENCHMARK(BM_PlayerRequestToPlay)->Arg(200)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr int kPlaySeconds = 4;

void BM_PlayerPlaybackCpu(benchmark::State& state) {
  const QString file = tone("long.wav", 60);
  MyPlayerMediaKit_c player(false);
  if (!player.initPlayer({{"ao", "null"}})) {
    state.SkipWithError("engine did not start");
    return;
  }
  // A reader on every position, as the lyric store is.
  qint64 reports = 0;
  // The listener counts every position the player publishes.
  player.current.addListener([&](const TnrDuration&, std::optional<bool>) { ++reports; }, {}, false);
  for (auto _ : state) {
    auto task = openAndPlay(&player, file, 1);
    // Reaching Play is not part of this figure; the CPU window starts after it.
    loopUntil([&] { return player.state.value() == TnrPlayState_e::Play; }, 10000);
    // Positions reported during start-up are dropped, so the count covers only the measured
    // window.
    reports = 0;
    const double cpu0 = threadCpuMs();
    QEventLoop loop;
    QTimer::singleShot(kPlaySeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = threadCpuMs() - cpu0;
    // The iteration time is the fixed window, given in seconds.
    state.SetIterationTime(kPlaySeconds);
    state.counters["cpu_ms_per_s"] = cpu / kPlaySeconds;
    state.counters["positions_per_s"] = double(reports) / kPlaySeconds;
    g_results["ours_cpu_ms_per_s"] = cpu / kPlaySeconds;
    // Stops playback and waits up to 2 s before the next step.
    auto stop = player.stop();
    loopUntil([&] { return stop.isReady(); }, 2000);
  }
  player.dispose();
}
BENCHMARK(BM_PlayerPlaybackCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Baseline CPU figure: a fresh mpv handle observes time-pos, and a separate thread waits for
// playback to start, then drains events for the same window. Only that thread's CPU time is
// counted.
void BM_BareClientPlaybackCpu(benchmark::State& state) {
  const QByteArray file = tone("long.wav", 60).toUtf8();
  for (auto _ : state) {
    mpv_handle* h = mpv_create();
    mpv_set_option_string(h, "ao", "null");
    mpv_set_option_string(h, "vo", "null");
    mpv_set_option_string(h, "vid", "no");
    mpv_set_option_string(h, "ytdl", "no");
    mpv_initialize(h);
    mpv_observe_property(h, 0, "time-pos", MPV_FORMAT_DOUBLE);
    const char* cmd[] = {"loadfile", file.constData(), "replace", nullptr};
    // mpv_command is synchronous, so the load has been queued before the reader thread starts.
    mpv_command(h, cmd);
    double cpu = 0;
    qint64 reports = 0;
    std::thread reader([&] {
      // Wait for the start, then drain position reports for the same time.
      for (;;) {
        mpv_event* e = mpv_wait_event(h, 5);
        // A 5 s time-out (NONE) also ends the wait, so the window still runs even if playback
        // never started.
        if (e->event_id == MPV_EVENT_PLAYBACK_RESTART || e->event_id == MPV_EVENT_NONE) break;
      }
      const double cpu0 = threadCpuMs();
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < kPlaySeconds * 1000) {
        // Short 0.1 s waits keep any overshoot past the window small. Each PROPERTY_CHANGE counts
        // as one position, because time-pos is the only property observed.
        mpv_event* e = mpv_wait_event(h, 0.1);
        if (e->event_id == MPV_EVENT_PROPERTY_CHANGE) ++reports;
      }
      cpu = threadCpuMs() - cpu0;
    });
    reader.join();
    mpv_terminate_destroy(h);
    state.SetIterationTime(kPlaySeconds);
    state.counters["cpu_ms_per_s"] = cpu / kPlaySeconds;
    state.counters["positions_per_s"] = double(reports) / kPlaySeconds;
    g_results["bare_cpu_ms_per_s"] = cpu / kPlaySeconds;
  }
}
BENCHMARK(BM_BareClientPlaybackCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps the mean time of each start benchmark for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  // Stores each run's mean adjusted real time, in the benchmark's unit, under its full name, for
  // example "BM_PlayerRequestToPlay/10/iterations:20/manual_time", then prints as usual. Runs that
  // errored are not stored.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred) g_results[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // libmpv expects the C numeric locale, and QCoreApplication may have changed it.
  std::setlocale(LC_NUMERIC, "C");
  QTemporaryDir dir;
  // `dir` lives until main returns, which covers every benchmark.
  g_dir = &dir;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // These keys must match the names the library builds from the registration options; a missing
  // entry reads as 0.
  const double bare = g_results["BM_BareClientLoadToRestart/iterations:20/manual_time"];
  const double ours200 = g_results["BM_PlayerRequestToPlay/200/iterations:20/manual_time"];
  const double ours10 = g_results["BM_PlayerRequestToPlay/10/iterations:20/manual_time"];
  // The start ratios are printed only when the baseline ran. For example, 46.0 ms against 40.0 ms
  // prints 1.15.
  if (bare > 0) {
    std::printf("start ratio, player (200 ms poll) / bare client: %.2f (%.1f ms / %.1f ms)\n", ours200 / bare, ours200,
                bare);
    std::printf("start ratio, player (10 ms poll) / bare client: %.2f (%.1f ms / %.1f ms)\n", ours10 / bare, ours10,
                bare);
  }
  const double oursCpu = g_results["ours_cpu_ms_per_s"];
  const double bareCpu = g_results["bare_cpu_ms_per_s"];
  // The ratio prints as 0 when the bare figure is missing.
  std::printf("playback CPU on our side: %.3f ms per second of playback (bare drain thread %.3f ms; ratio %.2f)\n",
              oursCpu, bareCpu, bareCpu > 0 ? oursCpu / bareCpu : 0.0);
  return 0;
}
