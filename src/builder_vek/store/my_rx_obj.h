#pragma once
// Reactive holder of one object value. Reading it inside an observer's
// `track` registers that observer; a changed value notifies the observers.

#include "util_vek/objvek.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MyRxObserver_c;

// The untyped part of a reactive value: who watches it.
class MyRxSource_c {
public:
  void registerReader();
  void notifyObservers();
  int observerCount() const { return int(observers_.size()); }

private:
  friend class MyRxObserver_c;
  std::vector<MyRxObserver_c*> observers_;
  std::weak_ptr<MyRxSource_c> self_;
  friend std::shared_ptr<MyRxSource_c> myRxMakeSource();
};

std::shared_ptr<MyRxSource_c> myRxMakeSource();

// A reader that wants to hear when anything it read changes. It stops
// watching when destroyed.
class MyRxObserver_c {
public:
  explicit MyRxObserver_c(std::function<void()> onChange);
  ~MyRxObserver_c();
  MyRxObserver_c(const MyRxObserver_c&) = delete;
  MyRxObserver_c& operator=(const MyRxObserver_c&) = delete;

  // Runs `read`; every reactive value read meanwhile registers this observer.
  void track(const std::function<void()>& read);
  static MyRxObserver_c* current();

private:
  friend class MyRxSource_c;
  void watch(const std::shared_ptr<MyRxSource_c>& s);
  void changed();

  std::function<void()> onChange_;
  std::vector<std::weak_ptr<MyRxSource_c>> sources_;
};

template <typename T>
class MyRxObj_c {
public:
  MyRxObj_c() = default;
  explicit MyRxObj_c(std::optional<T> initial) : value_(std::move(initial)) {}
  MyRxObj_c(const MyRxObj_c&) = delete;
  MyRxObj_c& operator=(const MyRxObj_c&) = delete;

  const std::optional<T>& value() const {
    source_->registerReader();
    return value_;
  }

  // Notifies when the value differs from the held one, and always the first time.
  void setValue(std::optional<T> v) {
    bool same = false;
    if constexpr (std::equality_comparable<T>) same = assigned_ && value_ == v;
    assigned_ = true;
    if (same) return;
    value_ = std::move(v);
    source_->notifyObservers();
  }

  // `fn` changes the held object in place; observers hear of it although the value is the same object.
  void update(const std::function<void(std::optional<T>&)>& fn) {
    source_->registerReader();
    fn(value_);
    source_->notifyObservers();
  }

  Json toJson() const { return value_ ? objvekValueToJson(*value_) : Json(); }

  int observerCount() const { return source_->observerCount(); }

private:
  std::optional<T> value_;
  bool assigned_ = false;
  std::shared_ptr<MyRxSource_c> source_ = myRxMakeSource();
};
