/*
 * Registers the application's two exit steps with TnrAppExit_c under the DisposeEngine and
 * DisposeOverlay slots. Each registered lambda builds a new task only when its step runs.
 */
#include "store/tnr_app_exit_steps.h"

#include "builder_vek/manager/tnr_app_exit.h"
#include "store/audio_store.h"
#include "store/theme_store.h"

namespace {

QCoro::Task<void> tnrExitDisposeEngine() {
  if (AudioStore* a = AudioStore::to()) a->onClose();
  co_return;
}

QCoro::Task<void> tnrExitCloseOverlay() {
  const auto registered = ThemeStore::hooks().overlayLyricRegistered;
  const auto show = ThemeStore::hooks().overlayShowLyric;
  // Skipped when either hook is unset or no lyric user is registered. The hook is called directly
  // rather than through showLyricOverlay, so the kShowOverlay row is not rewritten.
  if (!show || !registered || !registered()) co_return;
  auto closed = show(false);
  co_await std::move(closed);
}

}  // namespace

void TnrAppExitSteps::install() {
  auto& exit = TnrAppExit_c::instance();
  exit.addStep(TnrAppExit_c::DisposeEngine, "engine", [] { return tnrExitDisposeEngine(); });
  exit.addStep(TnrAppExit_c::DisposeOverlay, "lyric overlay", [] { return tnrExitCloseOverlay(); });
}
