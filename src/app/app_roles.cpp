#include "app/app_roles.h"

#include "app/tnr_application.h"
#include "builder_vek/componets/global/my_kit_root.h"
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
  if (!args.isEmpty() && args.contains("overlayvek")) return args.size() >= 3 ? TnrRole::Overlay : TnrRole::None;
  return TnrRole::Main;
}

QString tnrArgsLogLine(const QStringList& args) { return "args: [" + args.join(", ") + "]"; }

namespace {

void showErrorScreen(const QString& where, const QString& error, const QString& stack) {
  std::fprintf(stderr, "严重错误-%s: %s\n", where.toUtf8().constData(), error.toUtf8().constData());
  auto* w = new MyErrorMain(where, error, stack);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
}

// Stands in for the application shell until it is built.
QWidget* makeMainWindow() {
  auto* w = new QMainWindow;
  w->setObjectName("MyApp");
  w->setWindowTitle("Velodia");
  w->setAttribute(Qt::WA_DeleteOnClose);
  auto* label = new QLabel("Velodia", w);
  label->setAlignment(Qt::AlignCenter);
  w->setCentralWidget(label);
  w->resize(1280, 800);
  return w;
}

int runMain(TnrApplication& app, const QStringList& args) {
  auto& ctx = TnrAppContext::instance();
  // A later start hands over its list and leaves before any window work.
  if (!SingleInstancevek::signSingleInstanceSync(args, "ruvudada",
                                                 [&ctx](const QStringList& l) { ctx.receiveLaterStart(l); }))
    return 0;

  try {
    TnrLogger::initDo();
    tnrRouteQtMessagesToLog();
    Loggervek::instance().config("Init App", {tnrArgsLogLine(args)});
    TnrPaths::privateDirectory();
  } catch (const std::exception& e) {
    showErrorScreen("_runMain", QString::fromUtf8(e.what()), QString());
    return app.exec();
  }

  QObject::connect(&ctx, &TnrAppContext::laterStartArgs, &app, [](const QStringList& l) {
    Loggervek::instance().info("收到后续启动参数", {tnrArgsLogLine(l)});
  });

  QWidget* w = makeMainWindow();
  // Screen adapter, popup layer and the stores' UI port, before any store speaks.
  MyKitRoot::install(w);
  w->show();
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
  const int port = args.value(2).toInt(&ok);
  if (!ok || port <= 0 || port > 65535) return 0;

  auto* link = new QTcpSocket(&app);
  QObject::connect(link, &QTcpSocket::disconnected, &app, [] { QCoreApplication::exit(0); });
  QObject::connect(link, &QTcpSocket::errorOccurred, &app, [link](QAbstractSocket::SocketError) {
    if (link->state() != QAbstractSocket::ConnectedState) QCoreApplication::exit(0);
  });
  link->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  QObject::connect(link, &QTcpSocket::connected, &app, [] { makeOverlayWindow()->show(); });
  return app.exec();
}

}  // namespace

int tnrRunProcess(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  TnrAppContext::instance().appArg = args;

  const TnrRole role = tnrChooseRole(args);
  if (role == TnrRole::None) return 0;

  TnrApplication app(argc, argv);
  return role == TnrRole::Overlay ? runOverlay(app, args) : runMain(app, args);
}
