/*
 * Tests MyTickerProviderStateMixin, which creates tickers and mutes or unmutes all of them through
 * setTickerEnable. Under the manual clock, a started ticker is called every 16 ms with the time
 * elapsed since it started. Muting stops the calls but not the elapsed time. A stopped ticker
 * stays silent even after it is unmuted. A ticker can also dispose of itself from inside its own
 * callback.
 */
#include "builder_vek/store/my_ticker_provider_state_mixin.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

class MyTickerTest : public ::testing::Test {
protected:
  void SetUp() override { EventvekClock_c::setManual(true); }
  void TearDown() override { EventvekClock_c::setManual(false); }
};

TEST_F(MyTickerTest, TickersTickUntilMutedAndResumeWhenEnabled) {
  MyTickerProviderStateMixin store;
  store.setTickerEnable(false);  // no tickers yet: nothing
  std::vector<qint64> ticks;
  MyWidgetTicker* t = store.createTicker([&](std::chrono::milliseconds e) { ticks.push_back(e.count()); });
  EXPECT_EQ(store.tickerCount(), 1);
  EXPECT_FALSE(t->muted());
  t->start();
  EventvekClock_c::advance(48ms);
  EXPECT_EQ(ticks, (std::vector<qint64>{16, 32, 48}));

  store.setTickerEnable(false);
  EXPECT_TRUE(t->muted());
  EventvekClock_c::advance(100ms);
  EXPECT_EQ(ticks.size(), 3u);

  store.setTickerEnable(true);
  EventvekClock_c::advance(16ms);
  // The ticker was muted at 48 ms and unmuted at 148 ms. Its next tick, 16 ms later, reports 164
  // ms since start.
  EXPECT_EQ(ticks.back(), 164);  // time since start keeps running while muted

  t->stop();
  EventvekClock_c::advance(100ms);
  EXPECT_EQ(ticks.size(), 4u);
  store.setTickerEnable(false);
  store.setTickerEnable(true);  // unmuted but not active: asks for no frame
  EventvekClock_c::advance(100ms);
  EXPECT_EQ(ticks.size(), 4u);
}

TEST_F(MyTickerTest, DisposeFromInsideItsOwnTick) {
  MyTickerProviderStateMixin store;
  int n = 0;
  MyWidgetTicker* t = nullptr;
  t = store.createTicker([&](std::chrono::milliseconds) {
    // Disposing of the ticker during its second tick removes it from the store, and no call
    // follows in the rest of the 200 ms.
    if (++n == 2) t->dispose();
  });
  t->start();
  EventvekClock_c::advance(200ms);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(store.tickerCount(), 0);
}

}  // namespace
