#pragma once
// Synchronous observable value. Setting or notifying calls every listener at
// once, in registration order, on the caller's thread. A failing listener is
// logged and never stops the others.

#include "util_vek/loggervek.h"

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Payload of streams that carry no value.
struct Null {
  bool operator==(const Null&) const = default;
};

// Text of the exception currently being handled; for log lines.
QString streamvekErrorText(std::exception_ptr e);

template <typename T>
class Streamvek_c;
template <typename T>
class StreamvekListener_c;

namespace streamvek_detail {
template <typename T>
struct State {
  T value{};
  bool checkModify = false;
  bool hasNotified = false;
  int nextId = 1;
  std::vector<std::shared_ptr<StreamvekListener_c<T>>> listeners;  // increasing id order

  bool remove(int id);
};
}  // namespace streamvek_detail

template <typename T>
class StreamvekListener_c {
public:
  using Callback = std::function<void(const T& value, std::optional<bool> modified)>;
  using HasModify = std::function<bool(const T& oldValue, const T& newValue)>;

  int id() const { return id_; }
  bool onlyNotifyWhenModify() const { return onlyNotifyWhenModify_; }
  // Removes this listener from its stream; false when it was gone already.
  bool dispose();

private:
  friend class Streamvek_c<T>;
  StreamvekListener_c(int id, Callback cb, HasModify hm, bool only, std::weak_ptr<streamvek_detail::State<T>> s)
      : id_(id), callback_(std::move(cb)), hasModify_(std::move(hm)), onlyNotifyWhenModify_(only),
        stream_(std::move(s)) {}

  int id_;
  Callback callback_;
  HasModify hasModify_;
  bool onlyNotifyWhenModify_;
  std::weak_ptr<streamvek_detail::State<T>> stream_;
};

template <typename T>
class Streamvek_c {
public:
  using Listener = StreamvekListener_c<T>;
  using ListenerPtr = std::shared_ptr<Listener>;
  using Callback = typename Listener::Callback;
  using HasModify = typename Listener::HasModify;

  explicit Streamvek_c(T initial = T{}, bool checkModify = false) : state_(std::make_shared<State>()) {
    state_->value = std::move(initial);
    state_->checkModify = checkModify;
  }

  // Each callback of the list becomes a listener that hears only changes.
  static Streamvek_c listener(T initial, bool checkModify = false, const std::vector<Callback>& onActiveFunList = {}) {
    Streamvek_c s(std::move(initial), checkModify);
    for (const auto& cb : onActiveFunList) s.addListener(cb, {}, true);
    return s;
  }

  Streamvek_c(Streamvek_c&&) noexcept = default;
  Streamvek_c& operator=(Streamvek_c&&) noexcept = default;
  Streamvek_c(const Streamvek_c&) = delete;
  Streamvek_c& operator=(const Streamvek_c&) = delete;

  const T& value() const { return state_->value; }
  void setValue(T v) { notify(std::move(v)); }
  bool checkModify() const { return state_->checkModify; }
  void setCheckModify(bool on) { state_->checkModify = on; }
  bool hasNotified() const { return state_->hasNotified; }
  int listenerCount() const { return int(state_->listeners.size()); }

  void notify(T newValue, std::optional<bool> in_modify = std::nullopt) {
    // A listener may drop the owner of this stream; keep the state alive for the pass.
    std::shared_ptr<State> st = state_;
    st->hasNotified = true;
    std::optional<bool> streamFlag = in_modify;
    if (!streamFlag && st->checkModify) {
      if constexpr (std::equality_comparable<T>) streamFlag = !(st->value == newValue);
    }
    T old = std::move(st->value);
    st->value = std::move(newValue);
    // Walked by index with the length read afresh: listeners added during the
    // pass are called in the same pass.
    for (size_t i = 0; i < st->listeners.size(); ++i) {
      ListenerPtr l = st->listeners[i];
      std::optional<bool> flag = in_modify;
      try {
        if (!flag) flag = l->hasModify_ ? std::optional<bool>(l->hasModify_(old, st->value)) : streamFlag;
        if (flag == false && l->onlyNotifyWhenModify_) continue;
        if (l->callback_) l->callback_(st->value, flag);
      } catch (...) {
        Loggervek::instance().severe("MyStream.notify Error", {streamvekErrorText(std::current_exception())});
      }
    }
  }

  // Calls every listener again with the current value and the change flag false.
  void reflush() {
    std::shared_ptr<State> st = state_;
    st->hasNotified = true;
    for (size_t i = 0; i < st->listeners.size(); ++i) {
      ListenerPtr l = st->listeners[i];
      try {
        if (l->callback_) l->callback_(st->value, false);
      } catch (...) {
        Loggervek::instance().severe("MyStream.notify Error", {streamvekErrorText(std::current_exception())});
      }
    }
  }

  ListenerPtr addListener(Callback cb, HasModify hasModify = {}, bool onlyNotifyWhenModify = true) {
    ListenerPtr l(new Listener(state_->nextId++, std::move(cb), std::move(hasModify), onlyNotifyWhenModify, state_));
    state_->listeners.push_back(l);
    return l;
  }

  bool removeListener(const ListenerPtr& l) {
    // A handle of another stream never removes one of ours that shares its id.
    if (!l || l->stream_.lock() != state_) return false;
    return state_->remove(l->id());
  }

private:
  friend class StreamvekListener_c<T>;
  using State = streamvek_detail::State<T>;
  std::shared_ptr<State> state_;
};

template <typename T>
bool StreamvekListener_c<T>::dispose() {
  auto s = stream_.lock();
  return s ? s->remove(id_) : false;
}

template <typename T>
bool streamvek_detail::State<T>::remove(int id) {
  for (auto it = listeners.begin(); it != listeners.end(); ++it) {
    if ((*it)->id() == id) {
      listeners.erase(it);
      return true;
    }
    if ((*it)->id() > id) return false;
  }
  return false;
}
