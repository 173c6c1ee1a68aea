/*
 * Drives throttle, debounce, their chain, the once guard and the timer with the manual clock, so
 * each recorded run carries its exact offset from the start of the test. Throttles run the latest
 * value at each window's end, and leading ones also run the first value at once. Debounce runs
 * once after the notifies stop. Callback errors are logged rather than thrown. Owners may be
 * destroyed before or during a pending run. Only the last test uses the real Qt timer.
 */
#include "util_vek/eventvek.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Time is moved by hand: nothing here waits on a real clock.
class EventvekTiming : public ::testing::Test {
protected:
  void SetUp() override {
    EventvekClock_c::setManual(true);
    // The start is read after manual time is on, so offsets count from 0.
    t0_ = EventvekClock_c::nowMs();
  }
  void TearDown() override { EventvekClock_c::setManual(false); }
  qint64 now() const { return EventvekClock_c::nowMs() - t0_; }
  static void advance(std::chrono::milliseconds ms) { EventvekClock_c::advance(ms); }

  // (value, time since start) of each run.
  std::vector<std::pair<int, qint64>> runs;
  std::function<void(const int&)> record() {
    // The callback captures the fixture, which outlives every helper made inside a test.
    return [this](const int& v) { runs.push_back({v, now()}); };
  }

private:
  qint64 t0_ = 0;
};

using Runs = std::vector<std::pair<int, qint64>>;

TEST_F(EventvekTiming, TrailingThrottleRunsLatestOncePerWindow) {
  // false makes this a trailing throttle. notify gives true only when it opens a window, and the
  // run at 300 ms takes the latest value, 3.
  EventvekThrottle_c<int> th(300ms, record(), false);
  EXPECT_TRUE(th.notify(1));
  advance(100ms);
  EXPECT_FALSE(th.notify(2));
  advance(100ms);
  EXPECT_FALSE(th.notify(3));
  EXPECT_TRUE(runs.empty());
  advance(100ms);
  EXPECT_EQ(runs, (Runs{{3, 300}}));
  advance(1000ms);  // nothing new came: nothing more runs
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_FALSE(th.isWindowOpen());
}

TEST_F(EventvekTiming, LeadingThrottleRunsFirstAtOnceAndLastAtWindowEnd) {
  EventvekThrottle_c<int> th(1000ms, record(), true);
  EXPECT_TRUE(th.notify(1));
  EXPECT_EQ(runs, (Runs{{1, 0}}));
  advance(100ms);
  EXPECT_FALSE(th.notify(2));
  advance(100ms);
  EXPECT_FALSE(th.notify(3));
  advance(800ms);
  EXPECT_EQ(runs, (Runs{{1, 0}, {3, 1000}}));
  // The trailing run at 1000 ms opened another window, which closed without running because
  // nothing was pending.
  advance(3000ms);  // the run at the window's end opened one more window, with nothing pending
  EXPECT_EQ(runs.size(), 2u);

  runs.clear();
  // Once all windows have closed, this notify opens a new one and runs 9 at once, with no repeat
  // when that window ends.
  EXPECT_TRUE(th.notify(9));  // a single notify runs once
  advance(5000ms);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(EventvekTiming, ThrottleClear) {
  for (bool leading : {true, false}) {
    SCOPED_TRACE(leading ? "leading" : "trailing");
    runs.clear();
    EventvekThrottle_c<int> th(300ms, record(), leading);
    // clear(true, v) runs v even when no window is open.
    th.clear(true, 5);  // no window open: runs the given value anyway
    EXPECT_EQ(runs, (Runs{{5, now()}}));

    th.notify(1);
    th.notify(2);
    // clear(false, ...) closes the window and drops the pending 2. A leading throttle had already
    // run 1.
    th.clear(false, 0);  // closes the window and forgets what was pending
    EXPECT_FALSE(th.isWindowOpen());
    EXPECT_FALSE(th.isPending());
    advance(1000ms);
    // Both throttles ran the cleared value once, and the leading one also ran 1.
    const size_t before = leading ? 2u : 1u;  // leading ran 1 at once
    EXPECT_EQ(runs.size(), before);

    EXPECT_TRUE(th.notify(7));  // starts fresh
    advance(300ms);
    EXPECT_EQ(runs.back().first, 7);
    EXPECT_EQ(runs.size(), before + 1);
  }
}

// Notifies come every 100 ms against a 200 ms delay; the tenth comes at 900 ms, so the run happens
// at 1100 ms with 10.
TEST_F(EventvekTiming, DebounceRunsOnceAfterTheLastNotify) {
  EventvekDebounce_c<int> d(200ms, record());
  for (int i = 1; i <= 10; ++i) {
    d.notify(i);
    advance(100ms);
  }
  EXPECT_TRUE(runs.empty());
  advance(100ms);
  EXPECT_EQ(runs, (Runs{{10, 1100}}));

  d.notify(11);
  // cancel drops the pending 11, so it never runs.
  d.cancel();
  advance(1000ms);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(EventvekTiming, DebounceFromStreamListensUntilDestroyed) {
  Streamvek_c<int> s(0);
  // fromMyStream returns an owner that listens to the stream; with two quick sets, only the latest
  // value runs, 200 ms later.
  auto d = EventvekDebounce_c<int>::fromMyStream(record(), s);
  s.setValue(1);
  s.setValue(2);
  advance(199ms);
  EXPECT_TRUE(runs.empty());
  advance(1ms);
  EXPECT_EQ(runs, (Runs{{2, 200}}));
  EXPECT_EQ(s.listenerCount(), 1);
  d.reset();
  // Destroying the owner removes its listener, so later values are not delivered.
  EXPECT_EQ(s.listenerCount(), 0);
  s.setValue(3);  // no dangling listener
  advance(500ms);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(EventvekTiming, DebounceThrottleChainsThrottleToDebounce) {
  Runs firsts;
  // The second callback gets the throttle's runs, 1 at once and 3 at 500 ms. Each throttle run
  // feeds the debounce, which calls the first callback 3000 ms after the last run, at 3500 ms.
  EventvekDebounceThrottle_c<int> dt([&](const int& v) { firsts.push_back({v, now()}); }, record());
  dt.notify(1);
  advance(100ms);
  dt.notify(2);
  advance(100ms);
  dt.notify(3);
  advance(300ms);
  EXPECT_EQ(runs, (Runs{{1, 0}, {3, 500}}));
  EXPECT_TRUE(firsts.empty());
  advance(3000ms);
  EXPECT_EQ(firsts, (Runs{{3, 3500}}));

  dt.notify(4);
  // Only the debounce is cancelled: the throttle still runs 4, but the first callback gets
  // nothing.
  dt.debounce.cancel();
  advance(10000ms);
  EXPECT_EQ(firsts.size(), 1u);
}

TEST_F(EventvekTiming, CallbackErrorsAreLoggedNeverThrown) {
  tnrtest::LogCapture log;
  auto boom = [](const int&) { throw std::runtime_error("bad run"); };
  EventvekDebounce_c<int> d(10ms, boom);
  EventvekThrottle_c<int> lead(10ms, boom, true);
  EventvekThrottle_c<int> trail(10ms, boom, false);
  // Both delays are given here as 10 ms, so every timer fires within the 100 ms advance.
  EventvekDebounceThrottle_c<int> dt(boom, boom, 10ms, 10ms);
  d.notify(1);
  EXPECT_NO_THROW(lead.notify(1));
  trail.notify(1);
  EXPECT_NO_THROW(dt.notify(1));
  EXPECT_NO_THROW(lead.clear(true, 2));
  advance(100ms);
  // debounce, leading, clear, trailing, debounce-throttle's throttle (its debounce was not fed)
  const auto errs = log.severe("MyEvent.run Error");
  EXPECT_EQ(errs.size(), 5);
  // Each error carries the exception text as its message list.
  for (const auto& e : errs) EXPECT_EQ(e.item.msg.value(), QStringList{"bad run"});
}

TEST_F(EventvekTiming, OwnerGoneBeforeTheTimerFires) {
  {
    EventvekDebounce_c<int> d(100ms, record());
    d.notify(1);
    EventvekThrottle_c<int> th(100ms, record(), false);
    th.notify(1);
  }
  advance(1000ms);
  EXPECT_TRUE(runs.empty());
}

TEST_F(EventvekTiming, CallbackMayDestroyItsOwner) {
  auto th = std::make_unique<EventvekThrottle_c<int>>(100ms, nullptr, false);
  th = std::make_unique<EventvekThrottle_c<int>>(100ms, [&](const int&) { th.reset(); }, false);
  th->notify(1);
  // The callback resets the very pointer that owns the throttle, destroying it during its own run.
  advance(200ms);
  EXPECT_EQ(th, nullptr);
}

TEST(EventvekOnce, RunsOnceEvenWhenTheCallbackThrows) {
  int n = 0;
  EventvekOnce_c once([&] { ++n; });
  EXPECT_TRUE(once.notify());
  EXPECT_FALSE(once.notify());
  EXPECT_FALSE(once.notify());
  EXPECT_EQ(n, 1);

  EventvekOnce_c bad([] { throw std::runtime_error("x"); });
  // A throwing callback still uses up the single run, so the next notify gives false.
  EXPECT_THROW(bad.notify(), std::runtime_error);
  EXPECT_FALSE(bad.notify());
}

TEST(EventvekTimer, RealTimerFiresOnTheEventLoop) {
  // The one check of the Qt-backed timer; everything else runs on the manual clock.
  EventvekTimer_c t;
  bool fired = false;
  // The single check of the Qt timer on the real event loop.
  t.start(1ms, [&] { fired = true; });
  EXPECT_TRUE(t.isActive());
  QElapsedTimer w;
  w.start();
  while (!fired && w.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  EXPECT_TRUE(fired);
  // The timer fires once, so it is no longer active afterwards.
  EXPECT_FALSE(t.isActive());
}

}  // namespace
