#pragma once
// Common base of the debounce and the throttle: runs the subclass's callback
// and keeps its errors away from the caller and the timer.

#include "util_vek/loggervek.h"
#include "util_vek/streamvek.h"

template <typename T>
class EventvekBase_c {
public:
  virtual ~EventvekBase_c() = default;

  void _onListenRun(const T& value) {
    try {
      onRun(value);
    } catch (...) {
      Loggervek::instance().severe("MyEvent.run Error", {streamvekErrorText(std::current_exception())});
    }
  }

protected:
  virtual void onRun(const T& value) = 0;
};
