#pragma once
// The root view of the main process. Until the first start phase has run it
// is an empty window; then it holds the application view: a drop target for
// files, the window padding of the theme, the page navigator and the root
// overlay above it. It relays lifecycle changes and is the tray's listener.

#include "app/tnr_system_tray.h"
#include "store/tnr_app_stores.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <memory>

class MyNavigator_c;
class MyNavigatorView;
class QMimeData;

class MyApp : public QWidget, public TnrTrayListener {
  Q_OBJECT
public:
  explicit MyApp(QWidget* parent = nullptr);
  ~MyApp() override;

  // Before the start: runs the first start phase once. After: builds the application view once.
  void build();
  bool isBuilt() const { return navigatorView_ != nullptr; }
  MyNavigator_c* navigator() const { return navigator_; }
  MyNavigatorView* navigatorView() const { return navigatorView_; }
  QWidget* overlayRoot() const { return overlay_; }

  // The window padding: top and bottom as shares of the height, left and right of the width.
  static QMargins paddingFor(const TnrWindowPaddingShares& padding, QSize window);
  // Local paths of the dropped items, in drop order.
  static QStringList dropPaths(const QMimeData* mime);
  // What a drop does: hands the paths to the play queue's external-file player.
  static void handleDropFile(const QStringList& paths);

  void onTrayIconMouseDown() override;
  void onTrayIconRightMouseDown() override;

protected:
  void resizeEvent(QResizeEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

private:
  void buildMaterialApp();
  void applyPadding();

  QWidget* content_ = nullptr;
  QWidget* overlay_ = nullptr;
  MyNavigator_c* navigator_ = nullptr;
  MyNavigatorView* navigatorView_ = nullptr;
};
