/*
 * Checks the animation controller against a clock that moves only when the test advances it. Each
 * controller takes a ticker from the `vsync` provider and moves its value between 0 and 1 over its
 * duration, following repeat, animateTo or forward. Time moves in steps such as 496 ms, described
 * as 31 frames of 16 ms, so the expected values come out exact. Disposing a controller gives its
 * ticker back and makes later calls do nothing. Muting the provider freezes values until it is
 * unmuted.
 */
#include "builder_vek/store/my_animation_controller.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class MyAnimationControllerTest : public ::testing::Test {
protected:
  // Manual clock mode is switched on for each test and off again afterwards, so no test depends on
  // real time.
  void SetUp() override { EventvekClock_c::setManual(true); }
  void TearDown() override { EventvekClock_c::setManual(false); }
  MyTickerProviderStateMixin vsync;
};

TEST_F(MyAnimationControllerTest, RepeatWrapsOrBouncesAndStopKeepsTheValue) {
  MyAnimationController_c c(&vsync, 1000ms);
  c.repeat();
  EventvekClock_c::advance(496ms);  // 31 frames
  EXPECT_NEAR(c.value(), 0.496, 1e-9);
  // The total is 496 + 528 = 1024 ms. At a 1000 ms duration, the repeat wraps to 0.024.
  EventvekClock_c::advance(528ms);  // 1024 ms: wrapped
  EXPECT_NEAR(c.value(), 0.024, 1e-9);
  EXPECT_TRUE(c.isAnimating());
  c.stop();
  EventvekClock_c::advance(200ms);
  EXPECT_NEAR(c.value(), 0.024, 1e-9);
  EXPECT_FALSE(c.isAnimating());

  MyAnimationController_c m(&vsync, 1000ms);
  // A bouncing repeat reaches 1 at 1000 ms and comes back down: at 1200 ms the value is 1 − 0.2 =
  // 0.8.
  m.repeat(true);
  EventvekClock_c::advance(1200ms);
  EXPECT_NEAR(m.value(), 0.8, 1e-9);  // on its way back
  EXPECT_EQ(m.status(), MyAnimationStatus_e::reverse);
  // At 2208 ms one full bounce has ended at 2000 ms, and 208 ms forward gives 0.208.
  EventvekClock_c::advance(1008ms);
  EXPECT_NEAR(m.value(), 0.208, 1e-9);
  EXPECT_EQ(m.status(), MyAnimationStatus_e::forward);
}

TEST_F(MyAnimationControllerTest, AnimateToEndsOnTheTargetAndStopsTicking) {
  MyAnimationController_c c(&vsync, 15000ms);
  c.setValue(0.3);
  // The explicit 2000 ms replaces the controller's 15000 ms. At 2208 ms the run is over: the value
  // is exactly 0 and the ticker stops.
  c.animateTo(0.0, 2000ms, MyAnimationCurve_e::easeInOut);
  EventvekClock_c::advance(1008ms);
  EXPECT_GT(c.value(), 0.0);
  EXPECT_LT(c.value(), 0.3);
  EventvekClock_c::advance(1200ms);
  EXPECT_EQ(c.value(), 0.0);
  EXPECT_EQ(c.status(), MyAnimationStatus_e::dismissed);
  EXPECT_FALSE(c.isAnimating());

  // forward takes the share of the duration that is left.
  MyAnimationController_c f(&vsync, 1000ms);
  f.setValue(0.5);
  f.forward();
  EventvekClock_c::advance(512ms);
  EXPECT_EQ(f.value(), 1.0);
  EXPECT_EQ(f.status(), MyAnimationStatus_e::completed);

  // A zero-length run jumps at once.
  MyAnimationController_c z(&vsync, 1000ms);
  // A zero-length run sets the value with no clock advance.
  z.animateTo(0.7, 0ms);
  EXPECT_EQ(z.value(), 0.7);
}

TEST_F(MyAnimationControllerTest, DisposedControllerGivesItsTickerBackAndIgnoresCalls) {
  auto c = std::make_shared<MyAnimationController_c>(&vsync, 1000ms);
  // The tween maps the controller's 0 to 1 onto 0 to 360. After 256 ms that is 0.256 × 360.
  MyAnimationTween_c turn(c, 0.0, 360.0);
  EXPECT_EQ(vsync.tickerCount(), 1);
  c->repeat();
  EventvekClock_c::advance(256ms);
  EXPECT_NEAR(turn.value(), 0.256 * 360.0, 1e-9);
  // After disposal the ticker count drops to 0. Later calls to repeat and forward leave the value
  // as it was.
  c->dispose();
  EXPECT_TRUE(c->isDisposed());
  EXPECT_EQ(vsync.tickerCount(), 0);
  const double v = c->value();
  c->repeat();
  c->forward();
  EventvekClock_c::advance(500ms);
  EXPECT_EQ(c->value(), v);
  c.reset();  // destroying after dispose is fine

  // Muted tickers freeze the value; unmuted, it catches up with the time.
  MyAnimationController_c w(&vsync, 1000ms);
  w.repeat();
  // While muted, 400 ms pass with the value held at 0. After unmuting, the next 16 ms tick
  // measures time from the start of the repeat, so the value is (400 + 16) / 1000 = 0.416.
  vsync.setTickerEnable(false);
  EventvekClock_c::advance(400ms);
  EXPECT_EQ(w.value(), 0.0);
  vsync.setTickerEnable(true);
  EventvekClock_c::advance(16ms);
  EXPECT_NEAR(w.value(), 0.416, 1e-9);
}

}  // namespace
