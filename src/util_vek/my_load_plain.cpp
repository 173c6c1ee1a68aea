/*
 * Runs one load plan over two coroutines supplied by the caller: one reads the local copy, the
 * other asks the server. It reports whether the caller's state ended up holding data. The cache
 * loader runs at most once, except under NetOrCache, where it can run after a UseCache answer and
 * then again when the flag is set. toName gives each enum value its qualified text.
 */
#include "util_vek/my_load_plain.h"

QCoro::Task<bool> MyLoadPlain_c::inline_load(ByCache byCache, ByNet byNet, MyLoadPlain_e plan) {
  switch (plan) {
    case MyLoadPlain_e::OnlyCache: {
      auto cache = byCache();
      const bool loaded = co_await cache;
      co_return loaded;
    }
    case MyLoadPlain_e::CacheOrNet: {
      auto cache = byCache();
      // A cache hit ends the plan. A miss falls through into the OnlyNet branch, so CacheOrNet
      // makes one server call only when no local copy loaded.
      if (co_await cache) co_return true;
    }
      [[fallthrough]];
    case MyLoadPlain_e::OnlyNet: {
      // A server that says "use your copy" does not make this plan read it.
      auto net = byNet(nullptr);
      const MyLoadPlainNetResult_e result = co_await net;
      co_return result == MyLoadPlainNetResult_e::Success;
    }
    case MyLoadPlain_e::NetOrCache: {
      // Shared box handed to the net loader. It stays false unless the loader sets it, so only a
      // loader that got no usable reply enables the second cache read below.
      auto flag = std::make_shared<Objvek_c<bool>>(false);
      bool loaded = false;
      auto net = byNet(flag);
      const MyLoadPlainNetResult_e result = co_await net;
      switch (result) {
        case MyLoadPlainNetResult_e::Success:
          loaded = true;
          break;
        case MyLoadPlainNetResult_e::UseCache: {
          auto cache = byCache();
          loaded = co_await cache;
          break;
        }
        case MyLoadPlainNetResult_e::Faild:
          loaded = false;
          break;
      }
      // Unreachable server: the local copy is better than nothing. A refusal
      // by the server is not.
      if (!loaded && flag->value.value_or(false)) {
        auto cache = byCache();
        loaded = co_await cache;
      }
      co_return loaded;
    }
  }
  // Reached only for a value outside the four plans.
  co_return false;
}

QString MyLoadPlain_c::toName(MyLoadPlain_e v) {
  switch (v) {
    case MyLoadPlain_e::OnlyCache: return QStringLiteral("MyLoadPlain_e.OnlyCache");
    case MyLoadPlain_e::OnlyNet: return QStringLiteral("MyLoadPlain_e.OnlyNet");
    case MyLoadPlain_e::CacheOrNet: return QStringLiteral("MyLoadPlain_e.CacheOrNet");
    case MyLoadPlain_e::NetOrCache: return QStringLiteral("MyLoadPlain_e.NetOrCache");
  }
  return QString();
}

QString MyLoadPlain_c::toName(MyLoadPlainNetResult_e v) {
  switch (v) {
    case MyLoadPlainNetResult_e::Success: return QStringLiteral("MyLoadPlainNetResult_e.Success");
    case MyLoadPlainNetResult_e::Faild: return QStringLiteral("MyLoadPlainNetResult_e.Faild");
    case MyLoadPlainNetResult_e::UseCache: return QStringLiteral("MyLoadPlainNetResult_e.UseCache");
  }
  return QString();
}
