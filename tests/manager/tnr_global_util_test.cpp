/*
 * Checks which strings count as valid text, and that device information can be set up only once
 * and is then what the network client sends.
 */
#include "manager/tnr_global_util.h"

#include "manager/tnr_net_client.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

TEST(TnrGlobalUtil, VaildStringNeedsOneMeaningfulCharacter) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Digits, time-like runs, punctuation and whitespace alone are rejected; one letter or CJK
  // character anywhere makes the string valid, e.g. "12 a" and "03-04_x".
  const Case cases[] = {{"", false},           {"123", false}, {"01:02 - 03", false}, {"、 ：？。，", false},
                        {"./\\|=_?", false},   {"a", true},    {"12 a", true},        {"晴天", true},
                        {"  \t\n", false},     {"03-04_x", true}};
  for (const auto& c : cases) EXPECT_EQ(TnrGlobalUtil_c::isVaildString(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(TnrGlobalUtil, DeviceInformationIsSetOnceAndSentByTheClient) {
  // Clears the stored device data so this test sees the first initialisation; the closing reset
  // leaves it clear for later tests.
  TnrGlobalUtil_c::resetForTest();
  EXPECT_FALSE(TnrGlobalUtil_c::deviceUA());
  tnrtest::runTask(TnrGlobalUtil_c::initDeviceInfo());
  ASSERT_TRUE(TnrGlobalUtil_c::deviceUA());
  ASSERT_TRUE(TnrGlobalUtil_c::deviceViewName());
  EXPECT_TRUE(TnrGlobalUtil_c::deviceViewName()->startsWith("Linux "));
  EXPECT_EQ(TnrNetClient_c::getDeviceInfoStr(), QString::fromStdString(TnrGlobalUtil_c::deviceUA()->dump()));
  bool threw = false;
  // A second initialisation must throw std::logic_error out of the awaited task; the coroutine
  // returns whether it caught one.
  auto second = []() -> QCoro::Task<bool> {
    try {
      auto t = TnrGlobalUtil_c::initDeviceInfo();
      co_await t;
    } catch (const std::logic_error&) {
      co_return true;
    }
    co_return false;
  };
  threw = tnrtest::runTask(second());
  EXPECT_TRUE(threw);
  TnrGlobalUtil_c::resetForTest();
}

}  // namespace
