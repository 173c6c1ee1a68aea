/*
 * Implements frame tickers held by their owner's vector, which createTicker fills and hands back
 * raw pointers into. start records the start time and schedules a frame; each frame calls the
 * callback with the elapsed time, then schedules the next while active and unmuted.
 * setTickerEnable mutes or unmutes all of them, and dispose removes and destroys a ticker through
 * its owner.
 */
#include "builder_vek/store/my_ticker_provider_state_mixin.h"

#include "util_vek/loggervek.h"
#include "util_vek/streamvek.h"

#include <algorithm>

MyWidgetTicker::MyWidgetTicker(MyTickerProviderStateMixin* owner, OnTick onTick)
    : owner_(owner), onTick_(std::move(onTick)) {}

MyWidgetTicker::~MyWidgetTicker() = default;

void MyWidgetTicker::start() {
  // Starting an active ticker again keeps its original start time.
  if (active_) return;
  active_ = true;
  startMs_ = EventvekClock_c::nowMs();
  if (!muted_) scheduleFrame();
}

void MyWidgetTicker::stop() {
  active_ = false;
  frame_.stop();
}

void MyWidgetTicker::setMuted(bool muted) {
  if (muted_ == muted) return;
  muted_ = muted;
  if (muted_)
    frame_.stop();
  else if (shouldTick())
    scheduleFrame();
}

void MyWidgetTicker::dispose() {
  stop();
  if (owner_) owner_->_removeTicker(this);  // destroys this ticker
}

void MyWidgetTicker::scheduleFrame() {
  frame_.start(kFrame, [this] {
    // The weak handle and callback are copied first because the callback may dispose this ticker;
    // an expired handle then stops any rescheduling.
    std::weak_ptr<int> alive = alive_;
    auto fn = onTick_;
    try {
      if (fn) fn(std::chrono::milliseconds(EventvekClock_c::nowMs() - startMs_));
    } catch (...) {
      Loggervek::instance().severe("MyWidgetTicker.tick Error", {streamvekErrorText(std::current_exception())});
    }
    // The tick may have stopped, muted or disposed this ticker.
    if (!alive.expired() && shouldTick() && !frame_.isActive()) scheduleFrame();
  });
}

MyTickerProviderStateMixin::~MyTickerProviderStateMixin() = default;

MyWidgetTicker* MyTickerProviderStateMixin::createTicker(MyWidgetTicker::OnTick onTick) {
  if (!tickers_) tickers_.emplace();
  tickers_->push_back(std::make_unique<MyWidgetTicker>(this, std::move(onTick)));
  return tickers_->back().get();
}

void MyTickerProviderStateMixin::_removeTicker(MyWidgetTicker* ticker) {
  if (!tickers_) return;
  auto& v = *tickers_;
  v.erase(std::remove_if(v.begin(), v.end(), [ticker](const auto& p) { return p.get() == ticker; }), v.end());
}

void MyTickerProviderStateMixin::setTickerEnable(bool enable) {
  if (!tickers_) return;
  for (auto& t : *tickers_)
    if (t->muted() != !enable) t->setMuted(!enable);
}
