/*
 * Checks that the exit steps installed on the exit singleton release the player's engine and hide
 * an open overlay lyric once before quit receives the exit code. The overlay and quit hooks it
 * swaps in are reset at the end so later tests don't inherit them.
 */
#include "builder_vek/manager/tnr_app_exit.h"
#include "player/my_player_media_kit.h"
#include "store/audio_store.h"
#include "store/theme_store.h"
#include "store/tnr_app_exit_steps.h"
#include "support/run_task.h"

// Leaving the application lets go of the real engine and closes an open overlay.
TEST(TnrAppExitSteps, EngineAndOverlayAreLetGoBeforeTheEnd) {
  MyPlayerMediaKit_c player(false);
  ASSERT_TRUE(player.initPlayer({{"ao", "null"}}));
  ASSERT_TRUE(player.engine()->isValid());
  AudioStore store(&player);
  AudioStore::registerInstance(&store);
  QList<bool> overlayCalls;
  ThemeStore::hooks().overlayLyricRegistered = [] { return true; };
  ThemeStore::hooks().overlayShowLyric = [&](bool show) -> QCoro::Task<void> {
    overlayCalls << show;
    co_return;
  };

  auto& exit = TnrAppExit_c::instance();
  exit.resetForTest();
  TnrAppExitSteps::install();
  int quitCode = -1;
  exit.quit = [&](int code) { quitCode = code; };
  exit.exitApp(0);
  // The steps run through the event loop, so it spins for up to 5000 ms until quit has been called
  // with 0.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return quitCode == 0; }, 5000));
  EXPECT_FALSE(player.engine()->isValid());
  EXPECT_EQ(overlayCalls, QList<bool>{false});

  exit.resetForTest();
  ThemeStore::hooks().overlayLyricRegistered = nullptr;
  ThemeStore::hooks().overlayShowLyric = nullptr;
  AudioStore::registerInstance(nullptr);
}
