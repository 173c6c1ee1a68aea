/*
 * Tests Streamvek_c, which holds a value and passes each new value to its listeners along with a
 * change flag. The tests trace how checkModify, an explicit flag and a listener's own hasModify
 * test together decide which listeners hear a value and which flag they get. They check that
 * reflush forces a false flag to all listeners and that throwing listeners are logged while the
 * pass goes on. They also cover listener ids and handles, including stale handles, handles of
 * another stream and handles that outlive their stream, and passes that nest or change the
 * listener list.
 */
#include "util_vek/streamvek.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Flag = std::optional<bool>;

// What one listener heard: the value and the change flag, per call.
struct Heard {
  std::vector<std::pair<int, Flag>> calls;
  // The lambda keeps this, so a Heard must stay in place, neither copied nor moved, while its
  // listener can still be called.
  Streamvek_c<int>::Callback cb() {
    return [this](const int& v, Flag f) { calls.push_back({v, f}); };
  }
};

TEST(Streamvek, ChangeFlagPerListenerAndStreamMode) {
  struct Case {
    const char* name;
    bool checkModify;
    int initial, next;
    // std::nullopt leaves the flag to the stream; a set value is passed to notify as the explicit
    // flag.
    Flag inModify;
    // expected calls of: plain listener (only-on-change), listener that always hears, listener whose hasModify says false
    std::vector<std::pair<int, Flag>> onlyChange, always, ownTestFalse;
  };
  // Worked row: with check on, 5 to 6 and no explicit flag, the flag is true, so the plain and
  // always listeners hear {6, true}, while the own-test listener hears nothing because its
  // hasModify returns false. With check off the flag is std::nullopt, which the plain listener
  // still hears.
  const std::vector<Case> cases = {
      {"check on, same value", true, 5, 5, std::nullopt, {}, {{5, false}}, {}},
      {"check on, new value", true, 5, 6, std::nullopt, {{6, true}}, {{6, true}}, {}},
      {"check off, same value", false, 5, 5, std::nullopt, {{5, std::nullopt}}, {{5, std::nullopt}}, {}},
      {"explicit true beats hasModify", true, 5, 5, true, {{5, true}}, {{5, true}}, {{5, true}}},
      {"explicit false", false, 5, 6, false, {}, {{6, false}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Streamvek_c<int> s(c.initial, c.checkModify);
    Heard onlyChange, always, ownTest;
    s.addListener(onlyChange.cb());
    // An empty hasModify with false as the third argument registers a listener that hears every
    // pass, even an unchanged one.
    s.addListener(always.cb(), {}, false);
    s.addListener(ownTest.cb(), [](const int&, const int&) { return false; });
    // hasNotified turns true after the first pass even when no listener was called, as in the
    // first row.
    EXPECT_FALSE(s.hasNotified());
    s.notify(c.next, c.inModify);
    EXPECT_TRUE(s.hasNotified());
    EXPECT_EQ(s.value(), c.next);
    EXPECT_EQ(onlyChange.calls, c.onlyChange);
    EXPECT_EQ(always.calls, c.always);
    EXPECT_EQ(ownTest.calls, c.ownTestFalse);
  }
}

TEST(Streamvek, HasModifySeesOldAndNewAndDecidesForItselfOnly) {
  Streamvek_c<int> s(1);  // checkModify off: the others hear "none"
  std::vector<std::pair<int, int>> seen;
  Heard own, other;
  // hasModify gets the old value, then the new one; 3 after 1 counts as changed and 2 after 3 does
  // not, so own hears only {3, true}.
  s.addListener(own.cb(), [&](const int& o, const int& n) {
    seen.push_back({o, n});
    return n > o;
  });
  s.addListener(other.cb());
  s.setValue(3);
  s.setValue(2);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 3}, {3, 2}}));
  EXPECT_EQ(own.calls, (std::vector<std::pair<int, Flag>>{{3, true}}));
  EXPECT_EQ(other.calls, (std::vector<std::pair<int, Flag>>{{3, std::nullopt}, {2, std::nullopt}}));
}

TEST(Streamvek, ReflushCallsEveryListenerWithFalse) {
  Streamvek_c<int> s(7, true);
  Heard a, b;
  s.addListener(a.cb());
  s.addListener(b.cb(), [](const int&, const int&) { return false; });
  // reflush sends the current value with false to every listener, overriding both the
  // only-on-change rule and a hasModify that says false.
  s.reflush();
  EXPECT_TRUE(s.hasNotified());
  EXPECT_EQ(a.calls, (std::vector<std::pair<int, Flag>>{{7, false}}));
  EXPECT_EQ(b.calls, (std::vector<std::pair<int, Flag>>{{7, false}}));
}

TEST(Streamvek, ThrowingListenerIsLoggedOnceAndOthersStillHear) {
  tnrtest::LogCapture log;
  Streamvek_c<int> s;
  Heard before, after;
  s.addListener(before.cb());
  s.addListener([](const int&, Flag) { throw std::runtime_error("boom"); });
  s.addListener([](const int&, Flag) { throw 42; });
  s.addListener(after.cb());
  s.notify(1);
  s.reflush();
  // Each of the two passes reaches the listeners on both sides of the two throwers.
  EXPECT_EQ(before.calls.size(), 2u);
  EXPECT_EQ(after.calls.size(), 2u);
  auto errs = log.severe("MyStream.notify Error");
  // Two throwers over two passes give four logged errors, so the throw of a plain int is logged
  // too.
  ASSERT_EQ(errs.size(), 4);
  EXPECT_EQ(errs[0].logger, "Global");
  EXPECT_EQ(errs[0].item.msg.value(), QStringList{"boom"});
}

TEST(Streamvek, IdsIncreaseRemovalAndStaleHandles) {
  Streamvek_c<int> s;
  auto a = s.addListener(nullptr);
  auto b = s.addListener(nullptr);
  EXPECT_EQ(a->id(), 1);
  EXPECT_EQ(b->id(), 2);
  EXPECT_TRUE(s.removeListener(a));
  EXPECT_FALSE(s.removeListener(a));  // stale
  EXPECT_FALSE(a->dispose());
  EXPECT_FALSE(s.removeListener(nullptr));
  auto c = s.addListener(nullptr);
  // Ids are not reused: after id 1 is removed, the next id is still 3.
  EXPECT_EQ(c->id(), 3);
  EXPECT_TRUE(c->dispose());
  EXPECT_EQ(s.listenerCount(), 1);

  // A handle of another stream with the same id removes nothing here.
  Streamvek_c<int> other;
  other.addListener(nullptr);
  auto o2 = other.addListener(nullptr);
  EXPECT_EQ(o2->id(), 2);
  // s still holds b with id 2, yet o2 with the same id removes nothing, so removal matches the
  // handle and not just its id.
  EXPECT_FALSE(s.removeListener(o2));
  EXPECT_EQ(s.listenerCount(), 1);
}

TEST(Streamvek, HandleOutlivesItsStream) {
  Streamvek_c<int>::ListenerPtr h;
  {
    Streamvek_c<int> s;
    h = s.addListener(nullptr);
  }
  EXPECT_FALSE(h->dispose());
}

TEST(Streamvek, ListenerFactoryAndNestedNotification) {
  std::vector<int> order;
  auto s = Streamvek_c<int>::listener(0, true,
                                      {[&](const int& v, Flag) { order.push_back(100 + v); },
                                       [&](const int& v, Flag) { order.push_back(200 + v); }});
  // Both factory callbacks listen for changes only, and with checkModify on, 0 equals the initial
  // 0.
  s.notify(0);  // unchanged: both ask for changes only
  EXPECT_TRUE(order.empty());

  // A listener that sets the value again: later listeners of the outer pass see
  // the value the stream holds when they are called.
  Streamvek_c<int> t;
  std::vector<std::pair<char, int>> seen;
  t.addListener([&](const int& v, Flag) {
    seen.push_back({'a', v});
    if (v == 1) t.setValue(2);
  });
  t.addListener([&](const int& v, Flag) { seen.push_back({'b', v}); });
  t.setValue(1);
  // Trace: a hears 1 and sets 2, which runs a nested pass a(2), b(2); the outer pass then resumes
  // at b, which reads the current 2 rather than 1.
  EXPECT_EQ(seen, (std::vector<std::pair<char, int>>{{'a', 1}, {'a', 2}, {'b', 2}, {'b', 2}}));

  s.notify(4);
  // Factory listeners are called in the order of the list.
  EXPECT_EQ(order, (std::vector<int>{104, 204}));
}

TEST(Streamvek, ListenerAddedOrRemovedDuringPass) {
  Streamvek_c<int> s;
  int late = 0;
  Streamvek_c<int>::ListenerPtr self;
  std::vector<char> calls;
  s.addListener([&](const int&, Flag) {
    calls.push_back('a');
    // late++ makes the first call add 'n' and later calls skip it.
    if (!late++) s.addListener([&](const int&, Flag) { calls.push_back('n'); });
  });
  self = s.addListener([&](const int&, Flag) {
    calls.push_back('s');
    self->dispose();
  });
  // 'n' joins during the pass; 's' then removes itself, so 'n' moves into its
  // place and is passed over this once. Nobody is called twice.
  s.notify(1);
  EXPECT_EQ(calls, (std::vector<char>{'a', 's'}));
  s.notify(2);
  // On the second pass the list is a, n.
  EXPECT_EQ(calls, (std::vector<char>{'a', 's', 'a', 'n'}));
}

TEST(Streamvek, NullStream) {
  Streamvek_c<Null> s({}, true);
  int n = 0;
  // Because this listener hears every pass, both notifies reach it whatever the change test says
  // about two Null values.
  s.addListener([&](const Null&, Flag) { ++n; }, {}, false);
  s.notify({});
  s.notify({});
  EXPECT_EQ(n, 2);
}

}  // namespace
