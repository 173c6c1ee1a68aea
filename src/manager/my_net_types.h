#pragma once
// The pieces of one HTTP exchange of the request frame: headers, cancel token,
// the request with its per-request options, the reply and the error kinds.

#include "manager/my_err_tip_str.h"
#include "manager/my_response.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// An ordered header map whose names compare without regard to case.
class MyNetHeaders_c {
public:
  MyNetHeaders_c() = default;
  MyNetHeaders_c(std::initializer_list<QPair<QString, QString>> list) : list_(list) {}

  // Replaces the value under any spelling of the name (keeping that spelling), else appends.
  void set(const QString& name, const QString& value);
  // Adds under an existing spelling or as given: the rule of `TnrNetClient_c.setHeaders`.
  void setAll(const MyNetHeaders_c& from);
  std::optional<QString> get(const QString& name) const;
  bool has(const QString& name) const { return get(name).has_value(); }
  void remove(const QString& name);
  // Appends without looking for the name (two spellings of one name may then coexist).
  void appendRaw(const QString& name, const QString& value) { list_.append({name, value}); }
  bool isEmpty() const { return list_.isEmpty(); }
  qsizetype size() const { return list_.size(); }
  const QList<QPair<QString, QString>>& list() const { return list_; }
  bool operator==(const MyNetHeaders_c& o) const { return list_ == o.list_; }

private:
  QList<QPair<QString, QString>> list_;
};

// Cancels the requests it was given to; cancelling twice does nothing more.
class MyCancelToken_c : public QObject {
  Q_OBJECT
public:
  static std::shared_ptr<MyCancelToken_c> make() { return std::make_shared<MyCancelToken_c>(); }
  void cancel();
  bool isCancelled() const { return cancelled_; }
signals:
  void cancelled();

private:
  bool cancelled_ = false;
};
using MyCancelToken = std::shared_ptr<MyCancelToken_c>;

enum class MyResponseType_e { Json, Plain, Bytes };

using MyNetProgress = std::function<void(qint64 done, qint64 total)>;

// The per-request options that the hooks read (the "extra" map).
struct MyNetExtra_c {
  bool istip = false;
  std::optional<bool> writeErrorLog;
  bool flushJwt = false;
  std::optional<MyErrTipStr_c> myErrTipObj;
  // Set by the frame: this request is the repeat after a renewal.
  bool isRepeat = false;
  // Set by the server channel's request hook: the session token it sent.
  std::optional<QString> sentJwt;
};

struct MyNetRequest_c {
  QByteArray method = "GET";
  QUrl url;  // query parameters already merged in
  MyNetHeaders_c headers;
  QByteArray body;
  MyResponseType_e responseType = MyResponseType_e::Json;
  MyNetExtra_c extra;
  MyCancelToken cancelToken;
  MyNetProgress onReceiveProgress;
  MyNetProgress onSendProgress;
  int sendTimeoutMs = -1;     // -1: the channel's
  int receiveTimeoutMs = -1;  // -1: the channel's
  QString savePath;           // download: the body goes to this file, not into memory
};

struct MyNetResponse_c {
  int statusCode = 0;  // 0: none
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;
  QUrl url;  // the final address, after redirects
  MyNetRequest_c request;
  // The reply's own extra map: the parsed envelope ("myRespCache").
  std::optional<MyResponse_c> myRespCache;

  QByteArray header(const QByteArray& name) const;
  QString text() const { return QString::fromUtf8(body); }
};
using MyNetResp = std::shared_ptr<MyNetResponse_c>;

enum class MyNetErrorKind_e { ConnectTimeout, SendTimeout, ReceiveTimeout, BadCertificate, BadResponse, Cancel, ConnectionError, Unknown };

struct MyNetError_c {
  MyNetErrorKind_e kind = MyNetErrorKind_e::Unknown;
  QString message;
  MyNetResp response;  // BadResponse only
  QString toString() const;
};
