#pragma once
// Lets a store drive its own animations: it hands out frame tickers and can
// mute them all at once (a hidden window asks for no frames).

#include "util_vek/eventvek_timer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MyTickerProviderStateMixin;

// A frame ticker owned by its store. While started and not muted it calls
// back once per frame with the time since it was started.
class MyWidgetTicker {
public:
  using OnTick = std::function<void(std::chrono::milliseconds elapsed)>;
  static constexpr std::chrono::milliseconds kFrame{16};

  MyWidgetTicker(MyTickerProviderStateMixin* owner, OnTick onTick);
  ~MyWidgetTicker();
  MyWidgetTicker(const MyWidgetTicker&) = delete;
  MyWidgetTicker& operator=(const MyWidgetTicker&) = delete;

  void start();
  void stop();
  bool isActive() const { return active_; }
  bool muted() const { return muted_; }
  // A muted ticker asks for no frames; unmuted again it asks for the next one when active.
  void setMuted(bool muted);
  bool shouldTick() const { return active_ && !muted_; }
  MyTickerProviderStateMixin* owner() const { return owner_; }
  // Stops and leaves the owner's set; the ticker is gone afterwards.
  void dispose();

private:
  void scheduleFrame();

  MyTickerProviderStateMixin* owner_;
  OnTick onTick_;
  bool active_ = false;
  bool muted_ = false;
  qint64 startMs_ = 0;
  EventvekTimer_c frame_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class MyTickerProviderStateMixin {
public:
  virtual ~MyTickerProviderStateMixin();

  // An unmuted ticker owned by this store.
  MyWidgetTicker* createTicker(MyWidgetTicker::OnTick onTick);
  // Removes (and destroys) a disposed ticker.
  void _removeTicker(MyWidgetTicker* ticker);
  // Mutes every ticker when false, unmutes when true; nothing without tickers.
  void setTickerEnable(bool enable);
  int tickerCount() const { return tickers_ ? int(tickers_->size()) : 0; }

private:
  std::optional<std::vector<std::unique_ptr<MyWidgetTicker>>> tickers_;  // made at the first createTicker
};
