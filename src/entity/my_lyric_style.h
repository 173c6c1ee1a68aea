#pragma once
// The four lyric style records (scrolling list, barrage, status bar, desktop).
// Each is a flat JSON map with fixed keys in a fixed order; a key that is
// missing takes the record's default, and a colour left null means "the
// view's own default colour".

#include "util_vek/json.h"

#include <QString>

class MyLyricStyleRecord_c {
public:
  // Keys in their written order with their defaults.
  explicit MyLyricStyleRecord_c(Json defaults);

  Json toJson() const { return data_; }
  // Missing keys keep their defaults; a present value of another JSON kind than
  // the default's (numbers are interchangeable) throws.
  void fromJson(const Json& j);
  // Text that does not read gives the defaults and logs "json 解析错误" on "ThemeStore".
  void fromJsonStr(const QString& text);

  const Json& value(const char* key) const { return data_.at(key); }
  void set(const char* key, Json v);

private:
  Json defaults_;
  Json data_;
};

class MyLyricScrollStyle_c : public MyLyricStyleRecord_c {
public:
  MyLyricScrollStyle_c();
};
class MyLyricBarrageStyle_c : public MyLyricStyleRecord_c {
public:
  MyLyricBarrageStyle_c();
};
class MyLyricStatuBarStyle_c : public MyLyricStyleRecord_c {
public:
  MyLyricStatuBarStyle_c();
};
class MyLyricDesktopStyle_c : public MyLyricStyleRecord_c {
public:
  MyLyricDesktopStyle_c();
  bool hideWhenInMusicWarp() const { return value("hideWhenInMusicWarp").get<bool>(); }
};
