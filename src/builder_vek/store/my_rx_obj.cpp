/*
 * Records which reactive sources a piece of code reads. track makes an observer current for this
 * thread while the read runs; each source calling registerReader during it stores the observer
 * once, and the observer keeps a weak link back. notifyObservers then runs every stored observer's
 * callback, and an observer's destructor removes it from each source still alive.
 */
#include "builder_vek/store/my_rx_obj.h"

#include "util_vek/loggervek.h"
#include "util_vek/streamvek.h"

#include <algorithm>

namespace {
thread_local MyRxObserver_c* myRxCurrentObserver = nullptr;
}

// self_ lets registerReader give observers a shared link; a source not made here has an empty
// self_, so observers get no link back.
std::shared_ptr<MyRxSource_c> myRxMakeSource() {
  auto s = std::make_shared<MyRxSource_c>();
  s->self_ = s;
  return s;
}

void MyRxSource_c::registerReader() {
  MyRxObserver_c* o = MyRxObserver_c::current();
  // Reads outside track, and repeat reads by the same observer, register nothing.
  if (!o || std::find(observers_.begin(), observers_.end(), o) != observers_.end()) return;
  observers_.push_back(o);
  o->watch(self_.lock());
}

void MyRxSource_c::notifyObservers() {
  // An observer may go away while others are told: check each one is still here.
  const auto snapshot = observers_;
  for (MyRxObserver_c* o : snapshot) {
    if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) continue;
    o->changed();
  }
}

MyRxObserver_c::MyRxObserver_c(std::function<void()> onChange) : onChange_(std::move(onChange)) {}

MyRxObserver_c::~MyRxObserver_c() {
  // Sources already destroyed fail the lock and are skipped.
  for (auto& w : sources_) {
    if (auto s = w.lock()) s->observers_.erase(std::remove(s->observers_.begin(), s->observers_.end(), this), s->observers_.end());
  }
  // Clears the thread's current pointer when destroyed during its own track.
  if (myRxCurrentObserver == this) myRxCurrentObserver = nullptr;
}

void MyRxObserver_c::track(const std::function<void()>& read) {
  // The outer observer is restored on both normal and exceptional exit, so nested track calls
  // credit reads only to the innermost observer.
  MyRxObserver_c* outer = myRxCurrentObserver;
  myRxCurrentObserver = this;
  try {
    read();
  } catch (...) {
    myRxCurrentObserver = outer;
    throw;
  }
  myRxCurrentObserver = outer;
}

MyRxObserver_c* MyRxObserver_c::current() { return myRxCurrentObserver; }

// No duplicate check here; registerReader's check already keeps one entry per source and observer.
void MyRxObserver_c::watch(const std::shared_ptr<MyRxSource_c>& s) { sources_.push_back(s); }

void MyRxObserver_c::changed() {
  // The callback may destroy this observer: run a copy.
  auto fn = onChange_;
  // Callback exceptions are logged and swallowed, so notifyObservers goes on to the remaining
  // observers.
  try {
    if (fn) fn();
  } catch (...) {
    Loggervek::instance().severe("MyRxObj.notify Error", {streamvekErrorText(std::current_exception())});
  }
}
