/*
 * Tests the coroutine event helpers. EventvekLine_c queues values behind one running handler.
 * EventvekQueue_c runs jobs one at a time and resolves each caller's task. EventvekRepeat_c runs
 * its callback only on a second trigger inside a time window. EventvekControl_c::checkTimeOut
 * reports whether a task took long. Gates keep handlers suspended until the test releases them,
 * and the manual EventvekClock_c makes the windows exact. Whoever turns manual time on turns it
 * off again at the end.
 */
#include "util_vek/eventvek.h"

#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Gates a test opens by hand, one per value, so handlers stay pending until told.
struct Gates {
  // operator[] creates a completer on first use, so wait and open may come in either order; the
  // last step of the first line test opens 5 before it is ever notified.
  std::map<int, EventvekCompleter_c<bool>> g;
  QCoro::Task<bool> wait(int v) { return g[v].future(); }
  void open(int v, bool result) { g[v].complete(result); }
};

TEST(EventvekLine, TrueDropsTheBacklogFalseTakesOnlyTheHead) {
  Gates gates;
  std::vector<int> handled;
  EventvekLine_c<int> line([&](int v) -> QCoro::Task<bool> {
    handled.push_back(v);
    co_return co_await gates.wait(v);
  });

  // The first notify starts the handler at once, and its task resolves only after the run ends and
  // the backlog is done.
  auto first = line.notify(1);
  EXPECT_TRUE(line.running());
  // Values that come while 1 is handled wait behind it; their notify gives false at once.
  EXPECT_FALSE(tnrtest::runTask(line.notify(2)));
  EXPECT_FALSE(tnrtest::runTask(line.notify(3)));
  // A false result removes only the head, so the next queued value is handled.
  gates.open(1, false);  // only 1 leaves; 2 is next
  // The next handler starts on a later pass of the event loop, so the test spins until it has run.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return handled.size() == 2; }));
  EXPECT_EQ(handled.back(), 2);
  EXPECT_FALSE(tnrtest::runTask(line.notify(4)));
  // A true result also discards every value still queued, so 3 and 4 never reach the handler.
  gates.open(2, true);  // 2 succeeded: 3 and 4 are dropped
  EXPECT_TRUE(tnrtest::runTask(std::move(first)));
  EXPECT_EQ(handled, (std::vector<int>{1, 2}));
  EXPECT_EQ(line.size(), 0);
  EXPECT_FALSE(line.running());

  gates.open(5, true);
  EXPECT_TRUE(tnrtest::runTask(line.notify(5)));  // the line is free again
  EXPECT_EQ(handled.back(), 5);
}

TEST(EventvekLine, ThrowingHandlerIsLoggedAndDoesNotWedgeTheQueue) {
  tnrtest::LogCapture log;
  Gates gates;
  std::vector<int> handled;
  EventvekLine_c<int> line([&](int v) -> QCoro::Task<bool> {
    handled.push_back(v);
    const bool r = co_await gates.wait(v);
    // This throws after the handler has resumed, and the line treats it like a false result.
    if (v == 1) throw std::runtime_error("next song failed");
    co_return r;
  });
  auto run = line.notify(1);
  EXPECT_FALSE(tnrtest::runTask(line.notify(2)));
  gates.open(1, false);
  gates.open(2, false);
  EXPECT_TRUE(tnrtest::runTask(std::move(run)));
  EXPECT_EQ(handled, (std::vector<int>{1, 2}));  // 1 dropped after its failure, 2 still handled
  EXPECT_FALSE(line.running());
  EXPECT_EQ(line.size(), 0);
  // The failure is logged once at severe level, with the exception text as its message.
  auto errs = log.severe("MyEventLine.run Error");
  ASSERT_EQ(errs.size(), 1);
  EXPECT_EQ(errs[0].item.msg.value(), QStringList{"next song failed"});

  // A handler that throws before it ever suspends is handled the same way.
  EventvekLine_c<int> sync([](int) -> QCoro::Task<bool> { throw std::runtime_error("sync"); });
  EXPECT_TRUE(tnrtest::runTask(sync.notify(1)));
  EXPECT_TRUE(tnrtest::runTask(sync.notify(2)));
  EXPECT_FALSE(sync.running());
}

TEST(EventvekLine, OwnerMayGoWhileAHandlerIsPending) {
  Gates gates;
  int handled = 0;
  auto line = std::make_unique<EventvekLine_c<int>>([&](int v) -> QCoro::Task<bool> {
    ++handled;
    co_return co_await gates.wait(v);
  });
  auto run = line->notify(1);
  // The line is destroyed while its handler is still suspended; releasing the gate afterwards must
  // still finish the run.
  line.reset();
  gates.open(1, false);
  EXPECT_TRUE(tnrtest::runTask(std::move(run)));
  EXPECT_EQ(handled, 1);
}

TEST(EventvekQueue, JobsRunOneAtATimeAndFailuresGiveNone) {
  using Q = EventvekQueue_c<int, int>;
  Q q;
  Gates gates;
  std::vector<int> started;
  auto job = [&](int a) -> QCoro::Task<std::optional<int>> {
    started.push_back(a);
    co_await gates.wait(a);
    if (a == 2) throw std::runtime_error("no client");
    co_return a * 10;
  };
  // Each notify returns a task for that job's own result, and only job 1 starts right away.
  auto r1 = q.notify(std::make_shared<Q::Item>(job, 1));
  auto r2 = q.notify(std::make_shared<Q::Item>(job, 2));
  auto r3 = q.notify(std::make_shared<Q::Item>(job, 3));
  EXPECT_EQ(started, (std::vector<int>{1}));
  gates.open(1, true);
  EXPECT_EQ(tnrtest::runTask(std::move(r1)), std::optional<int>(10));
  ASSERT_TRUE(tnrtest::spinUntil([&] { return started.size() == 2; }));
  gates.open(2, true);
  // A throwing job resolves its caller with nullopt instead of passing the exception on.
  EXPECT_EQ(tnrtest::runTask(std::move(r2)), std::nullopt);
  gates.open(3, true);
  EXPECT_EQ(tnrtest::runTask(std::move(r3)), std::optional<int>(30));
  EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
  // running clears only after the last job's result has been delivered, so the test spins for it.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !q.running(); }));
  EXPECT_EQ(q.size(), 0);
}

TEST(EventvekQueue, CompleteWhereWinsOverTheRunningJob) {
  for (bool jobFails : {false, true}) {
    SCOPED_TRACE(jobFails ? "job fails" : "job succeeds");
    using Q = EventvekQueue_c<int, int>;
    Q q;
    Gates gates;
    std::vector<int> started;
    auto job = [&](int a) -> QCoro::Task<std::optional<int>> {
      started.push_back(a);
      co_await gates.wait(a);
      if (jobFails) throw std::runtime_error("x");
      co_return a;
    };
    auto r1 = q.notify(std::make_shared<Q::Item>(job, 1));
    auto r2 = q.notify(std::make_shared<Q::Item>(job, 2));
    auto r3 = q.notify(std::make_shared<Q::Item>(job, 3));
    // 1 is running; complete it and 3 from outside, leave 2.
    q.completeWhere([](const Q::Item& it) {
      return it.arg == 2 ? std::pair<bool, std::optional<int>>{false, std::nullopt}
                         : std::pair<bool, std::optional<int>>{true, it.arg + 100};
    });
    EXPECT_EQ(q.size(), 1);
    EXPECT_EQ(tnrtest::runTask(std::move(r1)), std::optional<int>(101));
    EXPECT_EQ(tnrtest::runTask(std::move(r3)), std::optional<int>(103));
    // Releasing job 1 now cannot change r1, which already holds 101; it only lets job 2 start.
    gates.open(1, true);
    ASSERT_TRUE(tnrtest::spinUntil([&] { return started.size() == 2; }));
    gates.open(2, true);
    // Job 2 runs normally, so its result depends on whether the job throws.
    EXPECT_EQ(tnrtest::runTask(std::move(r2)), jobFails ? std::nullopt : std::optional<int>(2));
    EXPECT_EQ(started, (std::vector<int>{1, 2}));  // 3 was taken out before its turn
  }
}

class EventvekRepeatTest : public ::testing::Test {
protected:
  void SetUp() override { EventvekClock_c::setManual(true); }
  void TearDown() override { EventvekClock_c::setManual(false); }
};

TEST_F(EventvekRepeatTest, SecondTriggerWithinTheWindowRuns) {
  struct Case {
    std::chrono::milliseconds gap;
    bool runs;
  };
  // The window ends at 2000 ms: a gap of 1999 runs the callback, and a gap of 2000 does not.
  for (auto c : {Case{1500ms, true}, Case{2500ms, false}, Case{1999ms, true}, Case{2000ms, false}}) {
    SCOPED_TRACE(c.gap.count());
    int n = 0;
    EventvekRepeat_c rep([&]() -> QCoro::Task<void> {
      ++n;
      co_return;
    });
    // A first trigger never runs the callback and gives false.
    EXPECT_FALSE(tnrtest::runTask(rep.notify()));
    EventvekClock_c::advance(c.gap);
    EXPECT_EQ(tnrtest::runTask(rep.notify()), c.runs);
    EXPECT_EQ(n, c.runs ? 1 : 0);
  }
}

TEST_F(EventvekRepeatTest, TriggersWhileRunningDoNotRunAgain) {
  Gates gates;
  int n = 0;
  EventvekRepeat_c rep([&]() -> QCoro::Task<void> {
    ++n;
    co_await gates.wait(0);
  });
  EXPECT_FALSE(tnrtest::runTask(rep.notify()));
  // The second trigger starts the run; later triggers give false while it is still suspended.
  auto running = rep.notify();
  EXPECT_TRUE(rep.running());
  EXPECT_FALSE(tnrtest::runTask(rep.notify()));
  EXPECT_FALSE(tnrtest::runTask(rep.notify()));
  gates.open(0, true);
  EXPECT_TRUE(tnrtest::runTask(std::move(running)));
  EXPECT_EQ(n, 1);
  // With the count back at zero, the next trigger counts as a first one again.
  EXPECT_EQ(rep.count(), 0);  // back to zero when the run ends
  EXPECT_FALSE(tnrtest::runTask(rep.notify()));
}

TEST_F(EventvekRepeatTest, FailedCallbackReleasesTheGuard) {
  int n = 0;
  EventvekRepeat_c rep([&]() -> QCoro::Task<void> {
    if (++n == 1) throw std::runtime_error("callback failed");
    co_return;
  });
  // Answers 1 when the second trigger ran, 0 when not, -1 when it threw.
  auto driveTwice = [&]() -> QCoro::Task<int> {
    co_await rep.notify();
    try {
      co_return (co_await rep.notify()) ? 1 : 0;
    } catch (const std::runtime_error&) {
    }
    co_return -1;
  };
  // On the first round the second trigger runs the callback with n at 1, and its exception leaves
  // notify.
  EXPECT_EQ(tnrtest::runTask(driveTwice()), -1);  // the error reaches the caller
  EXPECT_FALSE(rep.running());
  EXPECT_EQ(rep.count(), 0);
  // After the guard is released, a fresh pair of triggers runs the callback again, this time
  // without throwing.
  EXPECT_EQ(tnrtest::runTask(driveTwice()), 1);  // the next double trigger runs again
  EXPECT_EQ(n, 2);
}

TEST(EventvekControl, TookLongOnlyAfterMoreThan499Ms) {
  EventvekClock_c::setManual(true);
  // 499 ms is not long and 500 ms is, so the limit sits between them; with 0 ms nothing is long.
  for (auto [ms, expected] : {std::pair{499, false}, std::pair{500, true}, std::pair{0, false}}) {
    EventvekCompleter_c<int> done;
    auto check = EventvekControl_c::checkTimeOut(done.future(), [](int v, bool tookLong) {
      return std::pair{v, tookLong};
    });
    EventvekClock_c::advance(std::chrono::milliseconds(ms));
    done.complete(7);
    EXPECT_EQ(tnrtest::runTask(std::move(check)), (std::pair{7, expected})) << ms;
  }
  // This overload is for a void task, so its callback gets only tookLong. The clock is not moved,
  // so the result is 2.
  EventvekCompleter_c<int> v;
  // The wrapping lambda turns the Task<int> into a Task<void> so that this overload is chosen.
  auto voidCheck = EventvekControl_c::checkTimeOut(
      [](QCoro::Task<int> t) -> QCoro::Task<void> { co_await std::move(t); }(v.future()),
      [](bool tookLong) { return tookLong ? 1 : 2; });
  v.complete(0);
  EXPECT_EQ(tnrtest::runTask(std::move(voidCheck)), 2);
  EventvekClock_c::setManual(false);
}

}  // namespace
