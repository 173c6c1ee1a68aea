/*
 * Drives the load planner through every plan with fake cache and network loaders that count their
 * calls, checking the answer and which loader ran. The network loader gets a shared flag only
 * under NetOrCache; setting it on failure marks the server unreachable, which is what lets that
 * plan fall back to the cache.
 */
#include "util_vek/my_load_plain.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

using P = MyLoadPlain_e;
using N = MyLoadPlainNetResult_e;

TEST(MyLoadPlain, PlansOverBothLoaders) {
  struct Case {
    const char* name;
    P plan;
    bool hasCache;
    N net;
    bool unreachable;  // the net loader sets the flag (code -1), when it gets one
    bool answer;
    int cacheCalls, netCalls;
    bool netGotFlag;
  };
  // CacheOrNet asks the net only when the cache misses, and a UseCache reply then answers false
  // without a second cache read; NetOrCache reads the cache after UseCache or an unreachable
  // failure, but not after a refusal.
  const Case cases[] = {
      {"only cache, present", P::OnlyCache, true, N::Success, false, true, 1, 0, false},
      {"only cache, missing", P::OnlyCache, false, N::Success, false, false, 1, 0, false},
      {"only net, success", P::OnlyNet, true, N::Success, false, true, 0, 1, false},
      {"only net, use cache never reads it", P::OnlyNet, true, N::UseCache, false, false, 0, 1, false},
      {"only net, failed", P::OnlyNet, true, N::Faild, true, false, 0, 1, false},
      {"cache or net, present: no net", P::CacheOrNet, true, N::Success, false, true, 1, 0, false},
      {"cache or net, missing, success", P::CacheOrNet, false, N::Success, false, true, 1, 1, false},
      {"cache or net, missing, use cache", P::CacheOrNet, false, N::UseCache, false, false, 1, 1, false},
      {"net or cache, success", P::NetOrCache, true, N::Success, false, true, 0, 1, true},
      {"net or cache, use cache", P::NetOrCache, true, N::UseCache, false, true, 1, 1, true},
      {"net or cache, use cache, none kept", P::NetOrCache, false, N::UseCache, false, false, 1, 1, true},
      {"net or cache, refused (4004)", P::NetOrCache, true, N::Faild, false, false, 0, 1, true},
      {"net or cache, unreachable (-1)", P::NetOrCache, true, N::Faild, true, true, 1, 1, true},
      {"net or cache, unreachable, none kept", P::NetOrCache, false, N::Faild, true, false, 1, 1, true},
  };
  for (const auto& c : cases) {
    int cacheCalls = 0, netCalls = 0;
    bool netGotFlag = false;
    auto byCache = [&]() -> QCoro::Task<bool> {
      ++cacheCalls;
      co_return c.hasCache;
    };
    // The flag must arrive cleared; it is set to the case's unreachable value only on failure, so
    // success and UseCache leave it false.
    auto byNet = [&](std::shared_ptr<Objvek_c<bool>> flag) -> QCoro::Task<MyLoadPlainNetResult_e> {
      ++netCalls;
      netGotFlag = flag != nullptr;
      if (flag) {
        EXPECT_TRUE(flag->value == false) << c.name;
        if (c.net == N::Faild) flag->value = c.unreachable;
      }
      co_return c.net;
    };
    EXPECT_EQ(tnrtest::runTask(MyLoadPlain_c::inline_load(byCache, byNet, c.plan)), c.answer) << c.name;
    EXPECT_EQ(cacheCalls, c.cacheCalls) << c.name;
    EXPECT_EQ(netCalls, c.netCalls) << c.name;
    EXPECT_EQ(netGotFlag, c.netGotFlag) << c.name;
  }
}

TEST(MyLoadPlain, TextForms) {
  // Names take the form of the enum type, a dot, then the member.
  EXPECT_EQ(MyLoadPlain_c::toName(P::OnlyCache), "MyLoadPlain_e.OnlyCache");
  EXPECT_EQ(MyLoadPlain_c::toName(P::NetOrCache), "MyLoadPlain_e.NetOrCache");
  EXPECT_EQ(MyLoadPlain_c::toName(N::Faild), "MyLoadPlainNetResult_e.Faild");
  EXPECT_EQ(MyLoadPlain_c::toName(N::UseCache), "MyLoadPlainNetResult_e.UseCache");
}

}  // namespace
