#pragma once
// Load plan: whether data kept locally is read, the server asked, or one tried
// and the other used as fall-back. The caller supplies both loaders.

#include "util_vek/objvek.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

enum class MyLoadPlain_e { OnlyCache, OnlyNet, CacheOrNet, NetOrCache };

enum class MyLoadPlainNetResult_e { Success, Faild, UseCache };

class MyLoadPlain_c {
public:
  // Loads the local copy into the caller's state; true when there was one.
  using ByCache = std::function<QCoro::Task<bool>()>;
  // Asks the server. `flag` (null except under NetOrCache) is set to true by
  // the loader when there was no usable reply at all (envelope code -1).
  using ByNet = std::function<QCoro::Task<MyLoadPlainNetResult_e>(std::shared_ptr<Objvek_c<bool>> flag)>;

  // Whether the caller's state now holds data.
  static QCoro::Task<bool> inline_load(ByCache byCache, ByNet byNet, MyLoadPlain_e plan);

  // "MyLoadPlain_e.OnlyCache" and so on.
  static QString toName(MyLoadPlain_e v);
  static QString toName(MyLoadPlainNetResult_e v);
};
