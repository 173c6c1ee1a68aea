#pragma once
// The application's own store: typed accessors of every other store, the
// command line and lifecycle state, the main window's show/hide/always-on-top
// operations, the close-button behaviour, the side drawer's state, the account
// server's availability, and the hand-over of files given on the command line
// (or by a later start) to the play queue.

#include "builder_vek/store/my_animation_controller.h"
#include "builder_vek/store/my_global_store_base.h"
#include "builder_vek/store/my_ticker_provider_state_mixin.h"
#include "manager/my_net_types.h"
#include "store/exit_app_btn_click_event_type.h"
#include "util_vek/loggervek.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ThemeStore;
class SettingStore;
class UserStore;
class PluginsStore;
class AudioStore;
class MyMediaPlayer_c;
class TnrNetClient_c;

// The platform's lifecycle states, in their order.
enum class AppLifecycleState_e { detached, resumed, inactive, hidden, paused };

// Whether the side drawer is open; listeners hear every change.
class MyDrawerController_c : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  bool isOpen() const { return open_; }
  void open() { set(true); }
  void close() { set(false); }
  void toggle() { set(!open_); }
  void set(bool open) {
    if (open_ == open) return;
    open_ = open;
    Q_EMIT changed(open_);
  }
Q_SIGNALS:
  void changed(bool open);

private:
  bool open_ = false;
};

class GlobalStore : public MyGlobalStoreBase, public MyTickerProviderStateMixin {
  Q_OBJECT
public:
  static constexpr qint64 kExitAppBtnKey = 1400000;
  static constexpr qint64 kAlwaysTopKey = 1400001;

  static const Loggervek& mylog();

  // The command line (after the program path), as the process entry set it.
  static QStringList& appArg();
  static AppLifecycleState_e& appLifeState();

  // The registered stores. Each is set by the start-up registration; none until then.
  static GlobalStore* to();
  static void registerInstance(GlobalStore* s);
  static void registerThemeStore(ThemeStore* s);
  static ThemeStore* theme_s();
  static GlobalStore* global_s();
  static SettingStore* setting_s();
  static UserStore* user_s();
  static PluginsStore* plugin_s();
  static AudioStore* audio_s();
  static MyMediaPlayer_c* player();

  // Binds the kit's theme accessor; with isMainApp also the global and settings ones.
  static void initStore(bool isMainApp);

  explicit GlobalStore(QObject* parent = nullptr);
  ~GlobalStore() override;

  MyDrawerController_c* drawerController = nullptr;
  // Made at first use, ticked by this store: 1.0 when the drawer was open then,
  // else 0.0, within -0.1..1.1 so the drawer may overshoot.
  MyAnimationController_c& drawerAnimatedController();
  int serverAvailable = 200;
  bool isAlwaysTopWindow = false;
  ExitAppBtnClickEventType_e exitAppBtnClickEventType = ExitAppBtnClickEventType_e::AskForUser;

  void buildInstance();
  QCoro::Task<void> initDo() override;
  void onInit() override {}

  // GET "/api/global/available": 200 means available; any failure gives 500.
  QCoro::Task<int> getServerAvailable(std::optional<QString> prefix = std::nullopt,
                                      std::optional<MyNetHeaders_c> header = std::nullopt);
  // None toggles; with doTip a snack bar when the window is now on top.
  QCoro::Task<void> setAlwaysTopWindow(std::optional<bool> always = std::nullopt, bool doTip = false);
  // Reads the window's on-top state back, stores and answers it.
  QCoro::Task<bool> flushAlwaysTopWindow();
  QCoro::Task<void> setExitAppBtnClickEventType(ExitAppBtnClickEventType_e type);

  static QCoro::Task<void> updateAppLifeState(std::optional<AppLifecycleState_e> state = std::nullopt);
  static QCoro::Task<void> desktopShowWindow();
  static QCoro::Task<void> desktopHideWindow();
  static QCoro::Task<void> appForeground();
  static QCoro::Task<void> appBackground();
  static QCoro::Task<void> appSwitchground();

  QCoro::Task<std::optional<QString>> pickDirectory();
  QCoro::Task<void> openDirectory(QString path);

  // Hands a non-empty command line to the play queue; true when it did.
  static QCoro::Task<bool> initSongIntent();
  // Files sent by a later start of the program go to the play queue too.
  void listenLaterStarts();

  // The window and platform operations; the shell installs the real ones.
  struct WindowPort {
    std::function<QCoro::Task<void>()> show;
    std::function<QCoro::Task<void>()> focus;
    std::function<QCoro::Task<void>()> hide;
    std::function<QCoro::Task<void>(bool)> setAlwaysOnTop;
    std::function<bool()> isAlwaysOnTop;
    std::function<bool()> isMinimized;
    std::function<bool()> isVisible;
    std::function<std::optional<AppLifecycleState_e>()> lifecycleState;
    std::function<QCoro::Task<std::optional<QString>>()> pickDirectory;
    std::function<QCoro::Task<void>(QString)> openPath;
  };
  static WindowPort& windowPort();

  // What this store asks of stores built elsewhere; unset hooks are skipped.
  struct Hooks {
    std::function<QCoro::Task<void>(QStringList)> playExternalFilelist;  // play queue
    std::function<void()> updateWindowsToolbarAvailable;                  // media controls
    std::function<QString()> currentRoute;
    // Lyric overlay: showing; desktop kind whose style hides it in the now-playing screen; a message.
    std::function<bool()> isShowLyricOverlay;
    std::function<bool()> desktopLyricHidesInMusicWarp;
    std::function<void(int cmd, const Json& content)> overlayOut;
  };
  static Hooks& hooks();

  // The client of the availability check: the application's unless a test gives one.
  static TnrNetClient_c& client();
  static void setClient(TnrNetClient_c* c);

private:
  std::unique_ptr<MyAnimationController_c> drawerAnimated_;
};
