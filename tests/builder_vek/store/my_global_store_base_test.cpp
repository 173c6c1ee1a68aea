/*
 * Tests the static side of MyGlobalStoreBase: a throttled app rebuild that merges calls into one
 * hook call and one event per window, and three static bindings that may each be set only once.
 * SetUp makes the event clock manual and clears the bindings and the shared throttle, so each test
 * starts from nothing. Time then moves only through EventvekClock_c::advance. TearDown clears the
 * bindings again and gives the clock back to real time.
 */
#include "builder_vek/store/my_global_store_base.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

class MyGlobalStoreBaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    EventvekClock_c::setManual(true);
    MyGlobalStoreBase::resetBindingsForTest();
    // The throttle is static and shared, so without this reset a window opened in an earlier test
    // could still be pending here.
    MyGlobalStoreBase::_rebuildAppThrottle().clear(false, Null{});
  }
  void TearDown() override {
    MyGlobalStoreBase::resetBindingsForTest();
    EventvekClock_c::setManual(false);
  }
};

TEST_F(MyGlobalStoreBaseTest, ThrottledRebuildsMergeIntoOnePerWindow) {
  int rebuilds = 0, events = 0;
  MyGlobalStoreBase::setAppRebuildHook([&] { ++rebuilds; });
  auto l = MyGlobalStoreBase::rebuildAppEvent().addListener([&](const Null&, std::optional<bool>) { ++events; });

  // The first call opens the window at 0 ms. The calls at 100 and 200 ms join it.
  MyGlobalStoreBase::appRebuild();
  EventvekClock_c::advance(100ms);
  MyGlobalStoreBase::appRebuild();
  EventvekClock_c::advance(100ms);
  MyGlobalStoreBase::appRebuild();
  EXPECT_EQ(rebuilds, 0);
  // The clock is now at 299 ms. The merged rebuild fires at 300 ms, counted from the first call
  // and not from the last, so it is not due yet.
  EventvekClock_c::advance(99ms);
  EXPECT_EQ(rebuilds, 0);
  EventvekClock_c::advance(1ms);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(events, 1);

  // Passing true rebuilds at once. The following 1000 ms show that it leaves no pending window
  // behind.
  MyGlobalStoreBase::appRebuild(true);  // at once, outside any window
  EXPECT_EQ(rebuilds, 2);
  EXPECT_EQ(events, 2);
  EventvekClock_c::advance(1000ms);
  EXPECT_EQ(rebuilds, 2);
  l->dispose();
}

TEST_F(MyGlobalStoreBaseTest, BindingsAreSetOnce) {
  MyGlobalStoreBase g;
  auto* theme = reinterpret_cast<MyThemeStoreBase*>(&g);  // only the address is kept
  auto* setting = reinterpret_cast<MySettingStoreBase*>(&g);
  MyGlobalStoreBase::setTheme_s(theme);
  MyGlobalStoreBase::setGlobal_s(&g);
  MyGlobalStoreBase::setSetting_s(setting);
  EXPECT_EQ(MyGlobalStoreBase::global_s(), &g);
  EXPECT_EQ(MyGlobalStoreBase::theme_s(), theme);
  EXPECT_EQ(MyGlobalStoreBase::setting_s(), setting);

  struct Case {
    const char* field;
    std::function<void()> bind;
  };
  const Case cases[] = {
      {"theme_s", [&] { MyGlobalStoreBase::setTheme_s(theme); }},
      {"global_s", [&] { MyGlobalStoreBase::setGlobal_s(&g); }},
      {"setting_s", [&] { MyGlobalStoreBase::setSetting_s(setting); }},
  };
  // Each setter is called a second time with the same value. It must throw std::logic_error whose
  // message names the field in single quotes, for example 'theme_s'. If nothing is thrown,
  // ADD_FAILURE records it.
  for (const auto& c : cases) {
    try {
      c.bind();
      ADD_FAILURE() << c.field << " bound twice";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + c.field + "'"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
