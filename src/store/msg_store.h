#pragma once
// The in-app message drawer: a small handle on the window's left or right
// edge with the number of pending messages and the newest one's icon; tapped,
// it opens a panel listing every message as a button. Background activities
// post a message with insert, change it in place and take it away with remove.
// Messages are never stored.

#include "builder_vek/manager/my_rx_controller.h"
#include "util_vek/streamvek.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

struct MsgItem_c {
  std::optional<QString> svgName;  // icon of the kit's icon set, drawn in the button colour
  std::optional<QString> svgImg;   // picture drawn in its own colours, used when svgName is none
  QString title;                   // not shown
  QString text;
  bool selected = false;
  bool enableRemove = false;
  std::function<void(int id, MsgItem_c& item)> onTap;
};

enum class PositionDirection_e { Left, Right };

class MsgStore : public MyRxControllerBase {
  Q_OBJECT
public:
  explicit MsgStore(QObject* parent = nullptr);
  ~MsgStore() override;

  static MsgStore* to();
  static void registerInstance(MsgStore* s);

  bool isInsert = false;
  double top = 300;
  PositionDirection_e direction = PositionDirection_e::Left;
  bool isShow = true;
  bool isSpread = false;
  int idCount = 0;
  // Pending messages; ids only grow, so the map's order is the insertion order.
  std::map<int, MsgItem_c> msgMap;

  void buildInstance();
  // Puts the drawer into the root overlay; without one, logs and retries at the next application rebuild.
  QCoro::Task<void> initDo(bool doUpdate = true);

  int insert(MsgItem_c item);
  bool remove(std::optional<int> id);
  MsgItem_c* getItem(int id);
  void spreadOpen();
  void spreadClose();
  void show();
  void hide();

  // What the drawer view shows and does.
  // The handle is shown while inserted, allowed and with at least one message.
  bool isHandleVisible() const;
  // The open panel is shown while spread with at least one message.
  bool isPanelVisible() const;
  // Newest message (the last), or none.
  const MsgItem_c* newest() const;
  // One message: its action at once; more: the drawer opens.
  void tapHandle();
  void tapItem(int id);
  // "清空": removes every removable message, one refresh.
  void clearRemovable();
  // A dropped handle moves to the nearer half's edge; `top` follows the drop
  // point when the window's metrics are known, kept inside the safe area.
  void dropHandle(QPointF drop, std::optional<QSizeF> window, double topInset, double buttonSize);
  // The view's rule when it builds: nothing to show closes the drawer (without refreshing).
  void onBuild();

  struct Hooks {
    // Inserts the drawer view into the application's root overlay; false when there is none yet.
    std::function<bool()> insertOverlay;
    // Whether a navigation overlay context exists (for the failure log).
    std::function<bool()> hasOverlayContext;
  };
  static Hooks& hooks();

private:
  Streamvek_c<Null>::ListenerPtr retry_;
};
