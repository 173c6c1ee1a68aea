#pragma once
// The signed-in account: whether a user is signed in, the user's record, and
// the session with the account server (password sign-in with a salted proof,
// automatic sign-in by cookie, renewal, restore at start, sign-out), plus the
// account's other operations (sign-up, e-mail and QQ binding, password
// changes, search, tokens of the outside drives).
//
// The password never leaves memory: only its salted SHA-512 proof is sent, and
// logs carry lengths. The session token and the automatic sign-in cookie live
// only in the settings table.

#include "builder_vek/store/my_rx_obj.h"
#include "builder_vek/store/my_store.h"
#include "entity/drive_tokens.h"
#include "entity/user_data_entity.h"
#include "manager/tnr_net_client.h"
#include "util_vek/loggervek.h"
#include "util_vek/my_load_plain.h"
#include "util_vek/objvek.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class UserStore : public MyStore {
  Q_OBJECT
public:
  // Settings-table keys.
  static constexpr qint64 kSessionKey = 1000000;   // UserPrivateEntity_c JSON, "passwd" always empty
  static constexpr qint64 kUserInfoKey = 1000001;  // the user record's JSON, "passwd" empty
  static constexpr qint64 kCookieKey = 1000002;    // "name=value" of the automatic sign-in cookie

  // Input patterns of the account pages.
  static const char* const reg_uid;
  static const char* const reg_name;
  static const char* const reg_email;
  static const char* const reg_loginName;
  static const char* const reg_emailcode;
  static const char* const reg_passwd;
  // Experience needed at a level: 77 below 0, the table for 0..6, 77777 from 7 on.
  static int getLeveNeedExp(int level);

  static UserStore* to();
  static void registerInstance(UserStore* s);
  static const Loggervek& mylog();

  // The client the store talks through: the application's one unless a test gives its own.
  static TnrNetClient_c& client();
  static void setClient(TnrNetClient_c* c);

  explicit UserStore(QObject* parent = nullptr);
  ~UserStore() override;

  MyRxObj_c<bool> isLogin{false};
  MyRxObj_c<UserDataEntity_c> user{UserDataEntity_c{}};
  // Plain reads of the two values (no observer registered).
  bool isLoginNow() const;
  const UserDataEntity_c& userNow() const;

  // Defaults only: signed out, a default record, not ready.
  void buildInstance();
  // Restores a stored session.
  QCoro::Task<void> initDo() override;

  // ---- session ----
  struct SignInOpt {
    bool doShowSnakeBar = true;
    bool doTip = true;
    QString email = QString();
    QString name = QString();
    std::optional<qint64> uid = std::nullopt;
  };
  QCoro::Task<bool> signIn(QString passwd, SignInOpt opt);
  QCoro::Task<bool> signIn(QString passwd) { return signIn(std::move(passwd), SignInOpt{}); }
  QCoro::Task<std::optional<QString>> getPasswdSolt(QString email, QString name, std::optional<qint64> uid,
                                                    bool doErrTip = true);
  QCoro::Task<bool> signIn_passwd_last(bool doShowSnakeBar, bool doTip, QString email, QString name, QString digest,
                                       std::optional<qint64> uid);
  QCoro::Task<bool> setAutoSignIn(QString name, qint64 uid, std::optional<QString> passwd_last = std::nullopt,
                                  std::optional<QString> qq_token = std::nullopt);
  QCoro::Task<void> signIn_todo(QString token, bool save, bool showSnakeBar, bool isInitApp = false);
  // Renews the session (by cookie, else by the password typed this run).
  QCoro::Task<bool> flushSignIn();
  // The same, telling an explicit refusal by the server from a failure to ask.
  QCoro::Task<TnrRenewResult_e> renewSession();
  QCoro::Task<bool> getUserInfo(bool doErrTip = true, MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache,
                                bool showSnakeBar = true);
  QCoro::Task<void> signOut();
  QCoro::Task<void> signOut_todo();
  bool assertLoginDoTip(bool doTip = true);
  bool assertLoginDoAlert();
  void _setLogin_succ();
  void _setLogin_out();

  // ---- account operations ----
  QCoro::Task<bool> signUp(QString email, QString emailcode, QString passwd, QString name);
  QCoro::Task<bool> signUp_byqq(QString passwd, QString qq_token, QString name);
  QCoro::Task<bool> signIn_byqq(QString qq_token, bool doTip = true,
                                std::shared_ptr<Objvek_c<int>> reRespState = nullptr);
  QCoro::Task<bool> post_bindQQ(QString qq_token);
  QCoro::Task<std::optional<qint64>> load_bindEmailCode(QString email);
  QCoro::Task<bool> post_bindEmail(QString email, QString emailcode);
  QCoro::Task<std::optional<qint64>> load_retrieveEmailCode(QString email);
  QCoro::Task<bool> post_retrieve_passwd_byEmail(QString email, QString emailcode, QString passwd);
  QCoro::Task<bool> post_reset_passwd(QString newPasswd, QString oldPasswd);
  QCoro::Task<bool> post_setUserName(QString name);
  QCoro::Task<bool> post_setInfo(QString icon, QString motto, qint64 sex);
  QCoro::Task<std::optional<QList<UserDataEntity_c>>> load_search(QString str);
  QCoro::Task<std::optional<QList<UserDataEntity_c>>> load_user_byuids(QList<qint64> uids);
  QCoro::Task<bool> post_setAliDriveToken(std::optional<AliDriveToken_c> token);
  QCoro::Task<bool> post_setBaiduPanToken(std::optional<BaiduPanToken_c> token, bool doErrTip = true);
  QCoro::Task<bool> post_setBiliToken(std::optional<BiliToken_c> token);
  // The "Authorization" value for the AliDrive open API; renewed a margin before expiry.
  QCoro::Task<std::optional<QString>> getAliDriveAuthorization(bool doReflush = false);
  // The Baidu Pan access token; renewed a margin before expiry.
  QCoro::Task<std::optional<QString>> getBaiduPanAuthorization(bool doErrTip = true, bool doReflush = false);

  // What sign-in and sign-out ask of stores built elsewhere. Each is installed
  // by its owner; an unset hook is skipped.
  struct Hooks {
    std::function<QCoro::Task<void>(bool isInitApp)> playlistSignIn;
    std::function<QCoro::Task<void>()> playlistSignOut;
    std::function<QCoro::Task<void>(bool isInitApp)> webdavSignIn;
    std::function<QCoro::Task<void>()> webdavSignOut;
    std::function<QCoro::Task<void>()> lyricSignIn;
    std::function<QCoro::Task<void>()> lyricSignOut;
    std::function<QCoro::Task<void>()> pluginsSignIn;
    std::function<QCoro::Task<void>()> lanServerSignIn;
    // The drive clients' token refresh by the stored refresh token.
    std::function<QCoro::Task<std::optional<AliDriveToken_c>>(QString refreshToken)> aliDriveRefresh;
    std::function<QCoro::Task<std::optional<BaiduPanToken_c>>(bool doErrTip, QString refreshToken)> baiduPanRefresh;
    // Seconds since the epoch; tests fix it.
    std::function<qint64()> nowSec;
  };
  static Hooks& hooks();

  // Connects the client's renewal and the route guard to this store.
  void installClientHooks();

Q_SIGNALS:
  // A drive-token renewal ended (true: a new token is in the user record).
  void aliDriveRenewFinished(bool ok);
  void baiduPanRenewFinished(bool ok);

private:
  struct Private;
  std::unique_ptr<Private> d_;
  int lastSignInCode_ = -1;  // envelope code of the last password sign-in
};
