#include "app/my_app.h"

#include "app/my_app_state.h"
#include "builder_vek/componets/global/my_overlay_manager.h"
#include "builder_vek/componets/global/my_navigator_view.h"
#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/componets/global/my_text.h"
#include "builder_vek/manager/my_route.h"
#include "builder_vek/store/my_kit_env.h"
#include "components/global/my_page_base.h"
#include "manager/tnr_route.h"
#include "pages/global/unknown_page.h"
#include "util_vek/loggervek.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

MyApp::MyApp(QWidget* parent) : QWidget(parent) {
  setObjectName("MyApp");
  setWindowTitle("Velodia");
  setAcceptDrops(true);
  TnrSystemTray::instance().setListener(this);
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
    QString name = state == Qt::ApplicationActive      ? "resumed"
                   : state == Qt::ApplicationInactive ? "inactive"
                   : state == Qt::ApplicationHidden   ? "hidden"
                                                      : "paused";
    TnrAppStores::updateAppLifeState(name);
  });
}

MyApp::~MyApp() {
  if (TnrSystemTray::instance().listener() == this) TnrSystemTray::instance().setListener(nullptr);
  if (MyRoute_c::navigator() == navigator_) MyRoute_c::setNavigator(nullptr);
  // Every open lyric overlay closes with the root view.
  if (auto it = MyAppState::hooks().find("TnrBarrageOverlay.close"); it != MyAppState::hooks().end())
    auto t = it->second();
}

void MyApp::build() {
  if (!MyAppState::appStarted) {
    MyAppState::initAppStartOnce().notify();
    return;
  }
  if (!isBuilt()) buildMaterialApp();
}

QMargins MyApp::paddingFor(const TnrWindowPaddingShares& p, QSize w) {
  return QMargins(qRound(p.left * w.width()), qRound(p.top * w.height()), qRound(p.right * w.width()),
                  qRound(p.bottom * w.height()));
}

void MyApp::applyPadding() {
  if (!content_) return;
  content_->setGeometry(rect().marginsRemoved(paddingFor(TnrAppStores::windowPadding(), size())));
}

void MyApp::buildMaterialApp() {
  // Pages that have no builder yet: the start page and the not-found page, each in the page frame.
  if (!TnrRoute_c::hasPage("/"))
    TnrRoute_c::registerPage("/", [](const MyRouteRequest&) -> QObject* {
      auto* body = new MyPageCenterContent({new MyTextMain("Velodia", {.style = MyTextMainStyle(80)})});
      return new MyPageBase(body, "Velodia", {});
    });
  if (!TnrRoute_c::hasPage("/404"))
    TnrRoute_c::registerPage("/404", [](const MyRouteRequest& r) -> QObject* {
      return new MyPageBase(new UnknownPage(r.name), "Velodia", {});
    });

  content_ = new QWidget(this);
  content_->setObjectName("appContent");
  auto* lay = new QVBoxLayout(content_);
  lay->setContentsMargins(0, 0, 0, 0);
  navigator_ = new MyNavigator_c(this);
  navigator_->setRoutes(TnrRoute_c::routes());
  navigator_->setUnknownRoute(TnrRoute_c::unknownRoute());
  navigatorView_ = new MyNavigatorView(navigator_, content_);
  lay->addWidget(navigatorView_);
  // The root overlay is the window itself: entries are its children above the content,
  // so clicks reach the pages wherever no entry lies.
  overlay_ = this;
  applyPadding();
  content_->show();
  MyRoute_c::setNavigator(navigator_);
  // The root overlay is the popup host; the shell normally installed it at start.
  if (!MyPopup::overlayHost()) MyPopup::setOverlayHost(this);
  auto first = navigator_->push("/");
  Q_UNUSED(first);
  // The "ready" callback: a separate task right after the root is first built.
  QTimer::singleShot(0, this, [] { auto t = MyAppState::onInitAppLast(); });
}

void MyApp::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  applyPadding();
}

QStringList MyApp::dropPaths(const QMimeData* mime) {
  QStringList out;
  if (!mime) return out;
  for (const QUrl& u : mime->urls())
    if (u.isLocalFile()) out << u.toLocalFile();
  return out;
}

void MyApp::handleDropFile(const QStringList& paths) {
  if (paths.isEmpty()) return;
  auto& play = MyAppState::playExternalFilelist();
  if (!play) {
    Loggervek::instance().config("启动步骤跳过", {"PlaylistStore.playExternalFilelist"});
    return;
  }
  play(paths);
}

void MyApp::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData() && e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void MyApp::dropEvent(QDropEvent* e) {
  handleDropFile(dropPaths(e->mimeData()));
  e->acceptProposedAction();
}

void MyApp::onTrayIconMouseDown() {
  if (TnrSystemTray::actions().showWindow) TnrSystemTray::actions().showWindow();
}

void MyApp::onTrayIconRightMouseDown() {
  // The menu pops up by itself, without bringing the application to the front.
}
