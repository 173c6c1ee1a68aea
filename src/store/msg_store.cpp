/*
 * MsgStore keeps pending messages in a map keyed by an ever-growing id, together with the drawer's
 * position and visibility flags. Each mutator changes that state and then calls update() so the
 * view rebuilds. initDo tries to insert the view through the insertOverlay hook. On failure it
 * adds one listener on the application rebuild event that calls initDo again, and it disposes that
 * listener once insertion succeeds. The shared instance pointer is set only by registerInstance
 * and is cleared by the destructor if it still points at this object.
 */
#include "store/msg_store.h"

#include "builder_vek/store/my_global_store_base.h"
#include "util_vek/loggervek.h"

#include <algorithm>

namespace {
// The function-local static gives one shared pointer slot, initialised on first use; to() returns
// null until registerInstance stores a store there.
MsgStore*& msgStoreInstance() {
  static MsgStore* s = nullptr;
  return s;
}
}  // namespace

MsgStore::MsgStore(QObject* parent) : MyRxControllerBase(parent) { buildInstance(); }

MsgStore::~MsgStore() {
  if (retry_) retry_->dispose();
  // The slot is cleared only if this object is the registered one, so destroying some other store
  // leaves the registered instance in place.
  if (msgStoreInstance() == this) msgStoreInstance() = nullptr;
}

MsgStore* MsgStore::to() { return msgStoreInstance(); }
void MsgStore::registerInstance(MsgStore* s) { msgStoreInstance() = s; }

MsgStore::Hooks& MsgStore::hooks() {
  static Hooks h;
  return h;
}

void MsgStore::buildInstance() {
  isInsert = false;
  top = 300;
  direction = PositionDirection_e::Left;
  isShow = true;
  isSpread = false;
  idCount = 0;
  msgMap.clear();
}

QCoro::Task<void> MsgStore::initDo(bool doUpdate) {
  // Once inserted, further calls, such as the one from the rebuild listener, return at once.
  if (isInsert) co_return;
  // With no insertOverlay hook set, insertion counts as failed and the retry path below runs.
  isInsert = hooks().insertOverlay ? hooks().insertOverlay() : false;
  if (isInsert) {
    if (retry_) {
      retry_->dispose();
      retry_.reset();
    }
    if (doUpdate) update();
    co_return;
  }
  // The retry listener is added only once; later failed attempts reuse it instead of stacking more
  // listeners.
  if (!retry_) {
    // QPointer lets the listener skip the call if the store has been destroyed before the rebuild
    // event fires.
    QPointer<MsgStore> self(this);
    retry_ = MyGlobalStoreBase::rebuildAppEvent().addListener(
        [self](const Null&, std::optional<bool>) {
          if (self) auto t = self->initDo();
        },
        {}, false);
  }
  const bool context = hooks().hasOverlayContext && hooks().hasOverlayContext();
  Loggervek::instance().severe("MsgStore.initDo() 失败", {context ? QStringLiteral("true") : QStringLiteral("false")});
}

int MsgStore::insert(MsgItem_c item) {
  // Post-increment makes the first id 0, and ids are never reused after remove, so the map's key
  // order is also the insertion order.
  const int id = idCount++;
  msgMap.emplace(id, std::move(item));
  update();
  return id;
}

bool MsgStore::remove(std::optional<int> id) {
  if (!id) return false;
  // Removing an id that is absent still refreshes the view and returns false.
  const bool existed = msgMap.erase(*id) > 0;
  update();
  return existed;
}

MsgItem_c* MsgStore::getItem(int id) {
  auto it = msgMap.find(id);
  return it == msgMap.end() ? nullptr : &it->second;
}

void MsgStore::spreadOpen() {
  isSpread = true;
  update();
}
void MsgStore::spreadClose() {
  isSpread = false;
  update();
}
void MsgStore::show() {
  isShow = true;
  update();
}
void MsgStore::hide() {
  isShow = false;
  update();
}

bool MsgStore::isHandleVisible() const { return isInsert && isShow && !msgMap.empty() && !isSpread; }
bool MsgStore::isPanelVisible() const { return isInsert && isShow && !msgMap.empty() && isSpread; }

// The largest key is the most recently inserted message, since ids only grow.
const MsgItem_c* MsgStore::newest() const { return msgMap.empty() ? nullptr : &msgMap.rbegin()->second; }

void MsgStore::onBuild() {
  if (!isShow || msgMap.empty()) isSpread = false;
}

void MsgStore::tapItem(int id) {
  MsgItem_c* item = getItem(id);
  if (!item || !item->onTap) return;
  // The action may remove its own message: run a copy.
  auto fn = item->onTap;
  fn(id, *item);
}

void MsgStore::tapHandle() {
  // Example: with one message, its action runs; with two or more, the panel opens; with none,
  // nothing happens.
  if (msgMap.size() == 1) {
    tapItem(msgMap.begin()->first);
  } else if (msgMap.size() > 1) {
    spreadOpen();
  }
}

void MsgStore::clearRemovable() {
  for (auto it = msgMap.begin(); it != msgMap.end();) {
    // erase returns the following iterator, so the loop continues without touching an invalidated
    // one.
    if (it->second.enableRemove) it = msgMap.erase(it);
    else ++it;
  }
  update();
}

void MsgStore::dropHandle(QPointF drop, std::optional<QSizeF> window, double topInset, double buttonSize) {
  if (window) {
    // Example: window width 400 and drop x 250, which is over 200, so the handle goes to the Right
    // edge.
    direction = drop.x() > window->width() / 2 ? PositionDirection_e::Right : PositionDirection_e::Left;
    // Example: topInset 20, buttonSize 50, height 800. A drop at y 10 gives max(-10, 20) = 20; a
    // drop at y 900 gives min(880, 730) = 730. Without a window, direction and top are unchanged
    // but the view still refreshes.
    top = std::min(std::max(drop.y() - topInset, topInset), window->height() - topInset - buttonSize);
  }
  update();
}
