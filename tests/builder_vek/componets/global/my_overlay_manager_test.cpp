#include "builder_vek/componets/global/kit_test_env.h"
#include "builder_vek/componets/global/my_overlay_manager.h"
#include "builder_vek/componets/global/my_popup.h"
#include "support/run_task.h"

#include <QPointer>

class MyOverlayManagerTest : public tnrtest::KitTest {
protected:
  void TearDown() override {
    MyPopup::setOverlayHost(nullptr);
    tnrtest::spinFor(5);
    KitTest::TearDown();
  }
};

TEST_F(MyOverlayManagerTest, InsertNeedsARootAndCoversIt) {
  auto* early = new QWidget;
  EXPECT_FALSE(MyOverlayManager::insert(early));
  EXPECT_EQ(early->parent(), nullptr);
  delete early;

  QWidget host;
  host.resize(800, 600);
  host.show();
  MyPopup::setOverlayHost(&host);
  auto* entry = new QWidget;
  ASSERT_TRUE(MyOverlayManager::insert(entry));
  EXPECT_EQ(entry->parentWidget(), &host);
  EXPECT_EQ(entry->geometry(), host.rect());
  host.resize(1000, 700);
  EXPECT_EQ(entry->geometry(), host.rect());
  QPointer<QWidget> gone(entry);
  MyOverlayManager::remove(entry);
  EXPECT_TRUE(gone.isNull());
}

// The delayed insertion never outlives the view that asked for it.
TEST_F(MyOverlayManagerTest, DelayedEntryIsTiedToItsOwner) {
  QWidget host;
  host.resize(800, 600);
  host.show();
  MyPopup::setOverlayHost(&host);

  // Owner gone before the delay: nothing is inserted and the entry is freed.
  auto* owner = new QObject;
  QPointer<QWidget> early(new QWidget);
  MyOverlayManager::insertLater(owner, early, 20);
  delete owner;
  EXPECT_TRUE(early.isNull());
  tnrtest::spinFor(60);
  EXPECT_TRUE(host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());

  // Owner alive: inserted after the delay, and removed when the owner goes.
  owner = new QObject;
  QPointer<QWidget> late(new QWidget);
  MyOverlayManager::insertLater(owner, late, 20);
  EXPECT_EQ(late->parentWidget(), nullptr);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return late && late->parentWidget() == &host; }, 2000));
  EXPECT_TRUE(late->isVisible());
  delete owner;
  EXPECT_TRUE(late.isNull());

  // The root window closing first takes the entry along; the owner's end is then harmless.
  owner = new QObject;
  {
    QWidget shortHost;
    shortHost.show();
    MyPopup::setOverlayHost(&shortHost);
    QPointer<QWidget> e(new QWidget);
    MyOverlayManager::insertLater(owner, e, 0);
    ASSERT_TRUE(tnrtest::spinUntil([&] { return e && e->parentWidget() == &shortHost; }, 2000));
  }
  delete owner;
}
