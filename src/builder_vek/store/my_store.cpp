/*
 * Keeps a list of listener entries, each with a handle, an optional id and an optional QObject
 * context. update() picks the handles to run and rebuild() calls them in list order. Handles come
 * from a counter, so removing by handle stays valid while the list shifts.
 */
#include "builder_vek/store/my_store.h"

#include "util_vek/loggervek.h"
#include "util_vek/streamvek.h"

#include <algorithm>

MyStore::MyStore(QObject* parent) : QObject(parent) {}

MyStore::~MyStore() = default;

QCoro::Task<void> MyStore::initDo() {
  inited = false;
  co_return;
}

void MyStore::update(const std::optional<QStringList>& ids) {
  std::vector<int> handles;
  if (ids) {
    for (const auto& e : listeners_)
      if (e.id && ids->contains(*e.id)) handles.push_back(e.handle);
  } else {
    // Unfiltered rebuilds wait for the load step, while the id-filtered branch above runs
    // regardless.
    if (!inited) return;
    for (const auto& e : listeners_) handles.push_back(e.handle);
  }
  rebuild(handles);
}

void MyStore::rebuild(const std::vector<int>& handles) {
  // A listener may add or remove listeners: look each one up again before calling it.
  for (int h : handles) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [h](const Entry& e) { return e.handle == h; });
    if (it == listeners_.end()) continue;
    // A context was given but is already destroyed, so the entry is dropped without being called,
    // even if the destroyed signal has not removed it yet.
    if (it->hasContext && !it->context) {
      listeners_.erase(it);
      continue;
    }
    // A copy is taken because the call may erase this entry, which would leave the iterator and
    // its callable dangling.
    Listener fn = it->fn;
    try {
      if (fn) fn();
    } catch (...) {
      Loggervek::instance().severe("MyStore.update Error", {streamvekErrorText(std::current_exception())});
    }
  }
}

int MyStore::add(std::optional<QString> id, Listener fn, QObject* context) {
  // Each add takes the next counter value starting at 1, so a removed handle is not handed out
  // again.
  const int h = nextHandle_++;
  listeners_.push_back({h, std::move(id), std::move(fn), context != nullptr, context});
  // The store is the connection's receiver, so the connection ends if the store is destroyed
  // first.
  if (context) connect(context, &QObject::destroyed, this, [this, h] { removeListener(h); });
  return h;
}

int MyStore::addListener(Listener fn, QObject* context) { return add(std::nullopt, std::move(fn), context); }

int MyStore::addListenerId(const QString& id, Listener fn, QObject* context) { return add(id, std::move(fn), context); }

bool MyStore::removeListener(int handle) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [handle](const Entry& e) { return e.handle == handle; });
  if (it == listeners_.end()) return false;
  listeners_.erase(it);
  return true;
}

int MyStore::listenerCount() const { return int(listeners_.size()); }
