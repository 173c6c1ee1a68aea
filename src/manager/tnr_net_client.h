#pragma once
// The application's one account-server client, and the header sets used
// towards other servers (video site, drives, WebDAV, the resource server).
// The session store installs the renewal hook; drive and WebDAV stores
// install their header providers.

#include "manager/my_net_client.h"
#include "util/my_src.h"

#include <functional>

enum class TnrBiliHeaders_e { None, WWW, Space };

class TnrBiliHeaders_c {
public:
  static QString toString(TnrBiliHeaders_e v);  // "TnrBiliHeaders_e.WWW"
};

// What a renewal came to: only Refused (the server turned the stored
// credentials down) ends the session; Failed (no reply, no credentials) keeps it.
enum class TnrRenewResult_e { Renewed, Refused, Failed };

struct TnrBiliGetOpt_c {
  bool addBiliTokenCookie = false;
  bool doErrTip = true;
  MyNetHeaders_c header{};
  TnrBiliHeaders_e headerType = TnrBiliHeaders_e::WWW;
  MyNetProgress onReceiveProgress{};
  Json queryParameters{};
  MyResponseType_e responseType = MyResponseType_e::Json;
};

class TnrNetClient_c : public MyNetClient_c {
  Q_OBJECT
public:
  static constexpr const char* kBiliPresetUA =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/95.0.4638.69 Safari/537.36";
  static constexpr const char* kBiliHost = "www.bilibili.com";
  static constexpr const char* kBiliSpaceHost = "space.bilibili.com";
  static constexpr const char* kBaiduPanUA = "pan.baidu.com";

  using MyNetClient_c::MyNetClient_c;

  // The single instance, built at first use from the server addresses.
  static TnrNetClient_c& to();

  struct SessionHooks {
    std::function<QCoro::Task<TnrRenewResult_e>()> renew;  // the session store's renewal
    std::function<void()> onRefused;                      // mark the session signed out
  };
  void setSessionHooks(SessionHooks hooks) { session_ = std::move(hooks); }

  QCoro::Task<bool> flushSignIn() override;
  // Later server requests carry an empty "JwtUser".
  void signOut_todo() { jwtUser.clear(); }

  // ClientInfo: built once; the JSON text is kept after the first good build.
  static Json getUserAgent();
  static QString getUserAgentStr();
  static void setAppBranch(const QString& branch);  // the settings store's branch text ("Main")
  // The device description, a JSON text (an app-specific id, never the raw machine id).
  static QString getDeviceInfoStr();

  QCoro::Task<MyNetResp> bili_get(QString url, TnrBiliGetOpt_c opt = {});

  // Header builders; each answers a new map.
  static MyNetHeaders_c setHeaders(const MyNetHeaders_c& from, MyNetHeaders_c into);
  static MyNetHeaders_c getMySrcHeaders(const QString& url, bool addUA = true);
  static MyNetHeaders_c getOrvaneHeaders(const QString& url, bool addUA = true);
  static MyNetHeaders_c getBiliSrcHeaders(const QString& url);
  static MyNetHeaders_c getBiliSpaceHeaders(const QString& url);
  static QString getBiliUA();
  static QCoro::Task<std::optional<MyNetHeaders_c>> getWebdavHeaders(MySrc_c<> source);
  static QCoro::Task<MyNetHeaders_c> getBaiduPanHeaders();
  static QCoro::Task<std::optional<MyNetHeaders_c>> getAliDriveHeaders();
  static QCoro::Task<std::optional<MyNetHeaders_c>> autoGetHeaders(MySrc_c<> source);

  // Providers installed by the stores that own the credentials.
  struct HeaderProviders {
    std::function<QCoro::Task<std::optional<QString>>()> aliDriveAuthorization{};
    std::function<QCoro::Task<std::optional<MyNetHeaders_c>>(MySrc_c<>)> webdav{};
    std::function<QString()> biliTokenCookie{};  // the signed-in user's token cookie text, or empty
  };
  static void setHeaderProviders(HeaderProviders providers);

private:
  MyNetHeaders_c handleBiliCookie(const QString& url, bool addBiliTokenCookie, const MyNetHeaders_c& header,
                                  TnrBiliHeaders_e headerType);
  static MyNetHeaders_c biliHeaders(const QString& url, const QString& siteHost);
  static HeaderProviders& providers();

  SessionHooks session_;
};
