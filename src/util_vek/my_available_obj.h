#pragma once
// A value that may be absent, with a flag that says whether it is usable.

#include <optional>
#include <utility>

template <typename T>
class MyAvailableObj_c {
public:
  const std::optional<T>& value() const { return value_; }
  bool isAvailable() const { return available_; }

  void setValue(T v) {
    value_ = std::move(v);
    available_ = true;
  }
  void clearValue() {
    value_.reset();
    available_ = false;
  }

private:
  std::optional<T> value_;
  bool available_ = false;
};
