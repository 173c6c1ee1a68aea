/*
 * Tests MyStore's listener model. update() without ids notifies every listener, but only once
 * inited is true. update() with ids notifies only the listeners for those ids, and does so even
 * before loading. Listeners are removed when their context object dies or through the handle
 * returned by addListener. A listener that throws is logged and does not stop the others.
 * MyStoreTestStore loads in initDo, calling update once before and once after setting inited.
 */
#include "builder_vek/store/my_store.h"

#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// A store following the convention: defaults in the constructor, load in initDo.
class MyStoreTestStore : public MyStore {
public:
  int loaded = 0;
  int updatesDuringLoad = 0;
  QCoro::Task<void> initDo() override {
    co_await MyStore::initDo();
    loaded = 42;
    update();  // a setter while loading: must rebuild nothing
    inited = true;
    update();
  }
};

TEST(MyStore, UpdateIsSilentUntilLoadedButIdsAlwaysRebuild) {
  MyStoreTestStore s;
  int all = 0, a = 0, b = 0;
  s.addListener([&] { ++all; });
  s.addListenerId("a", [&] { ++a; });
  s.addListenerId("b", [&] { ++b; });

  // Not inited yet, so a plain update reaches no listener.
  s.update();
  EXPECT_EQ(all + a + b, 0);
  s.update(QStringList{"a"});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(all + b, 0);
  // An empty id list is still an id list, so this update is neither a plain update nor a match for
  // any id.
  s.update(QStringList{});  // ids given but none: nothing
  EXPECT_EQ(all + a + b, 1);

  tnrtest::runTask(s.initDo());
  EXPECT_TRUE(s.inited);
  EXPECT_EQ(s.loaded, 42);
  EXPECT_EQ(all, 1);  // once: the update at the end of initDo
  // A plain update once inited also reaches the id listeners: a goes from 1 to 2, and b from 0 to
  // 1.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);

  // "zz" has no listener and is ignored. Since ids were given, the general listener stays at 1.
  s.update(QStringList{"b", "zz"});
  EXPECT_EQ(b, 2);
  EXPECT_EQ(all, 1);
}

TEST(MyStore, ListenersGoWithTheirContextAndHandles) {
  MyStore s;
  s.inited = true;
  int n = 0;
  auto ctx = std::make_unique<QObject>();
  s.addListener([&] { ++n; }, ctx.get());
  const int h = s.addListener([&] { n += 10; });
  s.update();
  EXPECT_EQ(n, 11);
  ctx.reset();
  // Destroying the context removed its listener, which leaves only the handle-based one.
  EXPECT_EQ(s.listenerCount(), 1);
  EXPECT_TRUE(s.removeListener(h));
  // A handle can be removed only once. The second attempt returns false.
  EXPECT_FALSE(s.removeListener(h));
  s.update();
  EXPECT_EQ(n, 11);
}

TEST(MyStore, ListenerErrorsAndRemovalsDuringRebuild) {
  tnrtest::LogCapture log;
  MyStore s;
  s.inited = true;
  int later = 0;
  int second = 0;
  s.addListener([] { throw std::runtime_error("bad view"); });
  const int h2 = s.addListener([&] { ++second; });
  s.addListener([&] {
    ++later;
    s.removeListener(h2);
  });
  // Listeners run in the order they were added. In the first update the throw is logged, h2 runs,
  // and the third listener then removes h2. The second update logs again and skips h2, which gives
  // second 1, later 2 and two log entries.
  s.update();
  s.update();
  EXPECT_EQ(second, 1);
  EXPECT_EQ(later, 2);
  EXPECT_EQ(log.severe("MyStore.update Error").size(), 2);
}

}  // namespace
