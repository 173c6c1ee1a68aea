/*
 * Tests MyRxObj_c, a value holder that registers an observer when it is read inside that
 * observer's track() call. setValue notifies only on a change, except the first assignment, which
 * always notifies. update() changes the value in place and always notifies. toJson returns null
 * for no value, otherwise the value's own toJson, and throws for a type that has none. Two local
 * record types cover the cases with and without toJson.
 */
#include "builder_vek/store/my_rx_obj.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

struct MyRxTestRec {
  std::vector<int> items;
  bool operator==(const MyRxTestRec&) const = default;
  Json toJson() const { return Json{{"items", items}}; }
};

struct MyRxTestNoJson {
  int x = 0;
};

TEST(MyRxObj, ReadersRegisterAndHearChanges) {
  MyRxObj_c<int> a, b;
  int heard = 0;
  auto obs = std::make_unique<MyRxObserver_c>([&] { ++heard; });
  // Only values read inside track become watched, so a is watched and b is not.
  obs->track([&] { (void)a.value(); });
  EXPECT_EQ(a.observerCount(), 1);
  EXPECT_EQ(b.observerCount(), 0);  // not read: not watched

  a.setValue(std::nullopt);  // first assignment always notifies, even with the same value
  EXPECT_EQ(heard, 1);
  a.setValue(std::nullopt);
  EXPECT_EQ(heard, 1);
  // The first 3 is a change from nullopt and notifies. The second 3 is equal and stays silent, so
  // heard goes from 1 to 2.
  a.setValue(3);
  a.setValue(3);
  EXPECT_EQ(heard, 2);
  b.setValue(1);
  EXPECT_EQ(heard, 2);

  obs.reset();  // a gone observer is never called
  a.setValue(4);
  EXPECT_EQ(a.observerCount(), 0);
  EXPECT_EQ(heard, 2);
}

TEST(MyRxObj, UpdateInPlaceAlwaysNotifies) {
  MyRxObj_c<MyRxTestRec> r(MyRxTestRec{{1}});
  int heard = 0;
  MyRxObserver_c obs([&] { ++heard; });
  obs.track([&] { (void)r.value(); });
  // The value is changed in place, so there is no old copy to compare against. The notification
  // comes anyway.
  r.update([](std::optional<MyRxTestRec>& v) { v->items.push_back(2); });
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(r.value()->items, (std::vector<int>{1, 2}));
}

TEST(MyRxObj, ToJson) {
  EXPECT_TRUE(MyRxObj_c<MyRxTestRec>().toJson().is_null());
  EXPECT_EQ(MyRxObj_c<MyRxTestRec>(MyRxTestRec{{5}}).toJson().dump(), R"({"items":[5]})");
  try {
    MyRxObj_c<MyRxTestNoJson>(MyRxTestNoJson{}).toJson();
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    // The message carries the value type's qualified name followed by a fixed text.
    EXPECT_STREQ(e.what(), "(anonymous namespace)::MyRxTestNoJson has not method [toJson]");
  }
}

}  // namespace
