/*
 * Chooses the process role from the command line and runs it in a TnrApplication event loop. The
 * main role registers as the single instance and hands later starts to the first one. It then sets
 * up logging, creates the root view, installs services and hooks, and only after that starts tools
 * and stores, whose completion builds the view. The overlay role connects to a local TCP port
 * given as the third argument, shows a click-through window once connected, and exits when the
 * link ends. The root view pointer is shared through a function-local static, and a failed start
 * replaces that view with the error screen.
 */
#include "app/app_roles.h"

#include "app/my_app.h"
#include "app/my_app_state.h"
#include "app/tnr_application.h"
#include "app/tnr_system_tray.h"
#include "app/tnr_widget_window_manager.h"
#include "builder_vek/componets/global/my_kit_root.h"
#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/manager/tnr_app_exit.h"
#include "builder_vek/store/my_global_store_base.h"
#include "components/msg/msg_drawer_view.h"
#include "manager/ffmpeg_helper.h"
#include "manager/tnr_desktop_window.h"
#include "manager/tnr_global_shortcuts.h"
#include "manager/tnr_screen_retriever.h"
#include "pages/global/setting_procedure_sheets.h"
#include "store/tnr_app_exit_steps.h"
#include "store/tnr_app_stores.h"
#include "pages/global/my_error_main.h"
#include "single_instance_vek/single_instancevek.h"
#include "util/tnr_app_context.h"
#include "util/tnr_logger.h"
#include "util/tnr_paths.h"
#include "util_vek/loggervek.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

TnrRole tnrChooseRole(const QStringList& args) {
  // Any "overlayvek" argument selects Overlay only when there are at least three arguments, since
  // the third is the port. ["overlayvek","x","5000"] gives Overlay, ["overlayvek"] gives None, and
  // any other list, empty included, gives Main.
  if (!args.isEmpty() && args.contains("overlayvek")) return args.size() >= 3 ? TnrRole::Overlay : TnrRole::None;
  return TnrRole::Main;
}

QString tnrArgsLogLine(const QStringList& args) { return "args: [" + args.join(", ") + "]"; }

static QPointer<MyApp>& tnrRootView() {
  // The QPointer becomes null once the root view is deleted, so every caller tests it first.
  static QPointer<MyApp> v;
  return v;
}

void tnrShowErrorScreen(const QString& where, const QString& error, const QString& stack) {
  std::fprintf(stderr, "严重错误-%s: %s\n", where.toUtf8().constData(), error.toUtf8().constData());
  if (tnrRootView()) tnrRootView()->hide();
  auto* w = new MyErrorMain(where, error, stack);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->resize(960, 540);
  // Centred on the work area of the display under the cursor; for example, an area at x 0 that is
  // 1920 wide gives x = 480.
  const QRectF area = TnrScreenRetriever_c::displayUnderCursor().workArea();
  w->move(QPointF(area.x() + (area.width() - 960) / 2, area.y() + (area.height() - 540) / 2).toPoint());
  w->show();
}

namespace {

QPointer<MyApp>& rootView() { return tnrRootView(); }

void showErrorScreen(const QString& where, const QString& error, const QString& stack) { tnrShowErrorScreen(where, error, stack); }

// The services every start needs before the stores: window, tray, popups, drawer, shortcuts.
void installMainServices(MyApp* app) {
  auto* wm = new TnrWidgetWindowManager(app, app);
  TnrWindowManager::install(wm);
  // Screen adapter, popup layer and the stores' UI port, before any store speaks.
  MyKitRoot::install(app);
  SettingProcedureSheets::install();
  TnrDesktopWindow_c::installSettingStoreHooks();
  MsgDrawerView::installOverlayHook();
  TnrGlobalShortcuts_c::install();
  TnrAppStores::installPorts();
  Q_UNUSED(wm);
  auto& tray = TnrSystemTray::actions();
  tray.showWindow = [] { TnrAppStores::showWindow(); };
  tray.hideWindow = [] { TnrAppStores::hideWindow(); };
  tray.playOrPause = [] { TnrAppStores::playOrPause(); };
  MyAppState::playExternalFilelist() = [](QStringList paths) { TnrAppStores::playExternalFilelist(paths); };
  // Through the graceful exit, so pending settings writes are not lost.
  tray.exitApp = [] { TnrAppExit_c::instance().exitApp(0); };
  // The engine and the lyric overlay are let go on every graceful exit.
  TnrAppExitSteps::install();
  tray.toggleLyricOverlay = [] { TnrAppStores::toggleLyricOverlay(); };
  MyAppState::hooks()["initDesktopSystemTray"] = [] { return TnrSystemTray::instance().initDesktopSystemTray(); };
  TnrDesktopWindow_c::hooks().updateWindowBackgroundStyle = [] { return TnrAppStores::updateWindowBackgroundStyle(); };
  MyAppState::showErrorScreen() = [](QString where, QString error, QString stack) { showErrorScreen(where, error, stack); };
  // Rebuilds only while the root view still exists.
  MyGlobalStoreBase::setAppRebuildHook([] {
    if (rootView()) rootView()->build();
  });
}

// Step 4 of the main role: tools and stores together, then the root view.
QCoro::Task<void> startMain() {
  try {
    const QString privateDir = TnrPaths::privateDirectory();
    // Tools and stores are both started before either is awaited, so they run together. An
    // exception from either shows the error screen and skips the build.
    auto tools = FFMpegHelper::to().initialize(privateDir);
    auto stores = MyAppState::initStore();
    co_await tools;
    co_await stores;
  } catch (const std::exception& e) {
    showErrorScreen("_runMain", QString::fromUtf8(e.what()), QString());
    co_return;
  }
  // The root view is built only after both have finished, and only if it has not been closed in
  // the meantime.
  if (rootView()) rootView()->build();
}

int runMain(TnrApplication& app, const QStringList& args) {
  auto& ctx = TnrAppContext::instance();
  // A later start hands over its list and leaves before any window work.
  if (!SingleInstancevek::signSingleInstanceSync(args, "ruvudada",
                                                 [&ctx](const QStringList& l) { ctx.receiveLaterStart(l); }))
    return 0;

  try {
    // If logging or the private folder fails, the error screen is shown and the event loop still
    // runs, so that window stays up.
    TnrLogger::initDo();
    tnrRouteQtMessagesToLog();
    Loggervek::instance().config("Init App", {tnrArgsLogLine(args)});
    TnrPaths::privateDirectory();
  } catch (const std::exception& e) {
    showErrorScreen("_runMain", QString::fromUtf8(e.what()), QString());
    return app.exec();
  }

  // Each list passed on by a later start is logged.
  QObject::connect(&ctx, &TnrAppContext::laterStartArgs, &app, [](const QStringList& l) {
    Loggervek::instance().info("收到后续启动参数", {tnrArgsLogLine(l)});
  });

  // The root view exists before the services are installed, because they are given it; closing the
  // view deletes it.
  auto* root = new MyApp;
  root->setAttribute(Qt::WA_DeleteOnClose);
  rootView() = root;
  installMainServices(root);
  // The start task is kept in a local while app.exec runs its continuations.
  auto start = startMain();
  return app.exec();
}

// The overlay's window: transparent, on top, click-through, out of the taskbar.
QWidget* makeOverlayWindow() {
  auto* w = new QWidget;
  w->setObjectName("WindowsOverlayApp");
  w->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                    Qt::WindowTransparentForInput);
  w->setAttribute(Qt::WA_TranslucentBackground);
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  w->resize(960, 640);
  if (auto* screen = QGuiApplication::primaryScreen()) w->move(screen->availableGeometry().center() - w->rect().center());
  return w;
}

int runOverlay(TnrApplication& app, const QStringList& args) {
  TnrAppContext::instance().isMainApp = false;
  // A later overlay hands its list to the first one and still goes on.
  SingleInstancevek::signSingleInstanceSync(args, "overlayvek", [](const QStringList&) {});

  bool ok = false;
  // The port is the third argument; anything that is not an integer in 1..65535 ends the process
  // with code 0.
  const int port = args.value(2).toInt(&ok);
  if (!ok || port <= 0 || port > 65535) return 0;

  auto* link = new QTcpSocket(&app);
  // The overlay lives only as long as the link: a disconnect exits with 0, and an error exits only
  // when the socket is not connected.
  QObject::connect(link, &QTcpSocket::disconnected, &app, [] { QCoreApplication::exit(0); });
  QObject::connect(link, &QTcpSocket::errorOccurred, &app, [link](QAbstractSocket::SocketError) {
    if (link->state() != QAbstractSocket::ConnectedState) QCoreApplication::exit(0);
  });
  link->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  // The window is shown only once the connection succeeds.
  QObject::connect(link, &QTcpSocket::connected, &app, [] { makeOverlayWindow()->show(); });
  return app.exec();
}

}  // namespace

int tnrRunProcess(int argc, char** argv) {
  QStringList args;
  // argv[0] is skipped, and each argument is decoded from the local 8-bit encoding.
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  TnrAppContext::instance().appArg = args;

  const TnrRole role = tnrChooseRole(args);
  // None returns before the application object is constructed.
  if (role == TnrRole::None) return 0;

  TnrApplication app(argc, argv);
  return role == TnrRole::Overlay ? runOverlay(app, args) : runMain(app, args);
}
