/*
 * Holds the account server's four addresses in one process-wide record, created from the built-in
 * hosts on first access. The getters read it, and setServer and applyStored overwrite it.
 * toStoredText serialises it for save_myServer, which passes the text to a writer the settings
 * store installs with setSaveHook. resetDefaults restores the addresses but keeps that writer, so
 * saving still works after a reset.
 */
#include "manager/my_url.h"

#include "util_vek/json.h"
#include "util_vek/loggervek.h"

namespace {

struct MyUrlValues {
  QString prefix, referer, origin, host;
  std::function<void(qint64, QString)> writer;
};

MyUrlValues myUrlDefaults() {
  return {QString("https://") + MyUrl_e::kDefApiHost + "/", QString("https://") + MyUrl_e::kDefWebHost + "/",
          QString("https://") + MyUrl_e::kDefWebHost, MyUrl_e::kDefApiHost, {}};
}

MyUrlValues& myUrlValues() {
  static MyUrlValues v = myUrlDefaults();
  return v;
}

}  // namespace

QString MyUrl_e::myUrl_prefix() { return myUrlValues().prefix; }
QString MyUrl_e::myUrl_referer() { return myUrlValues().referer; }
QString MyUrl_e::myUrl_origin() { return myUrlValues().origin; }
QString MyUrl_e::myUrl_host() { return myUrlValues().host; }

void MyUrl_e::setServer(const QString& prefix, const QString& referer, const QString& origin, const QString& host) {
  auto& v = myUrlValues();
  v.prefix = prefix;
  v.referer = referer;
  v.origin = origin;
  v.host = host;
}

void MyUrl_e::resetDefaults() {
  // The writer is copied out first because the reassignment below would otherwise clear it.
  auto writer = myUrlValues().writer;
  myUrlValues() = myUrlDefaults();
  myUrlValues().writer = std::move(writer);
}

void MyUrl_e::applyStored(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return;
  Json j;
  try {
    j = jsonvek::parse(*text);
  } catch (const std::exception& e) {
    Loggervek("MyNet_c").severe("Json解析错误", {QString::fromUtf8(e.what()), *text});
    return;
  }
  // A stored literal null means there is nothing to apply and is not logged.
  if (j.is_null()) return;
  if (!j.is_object()) {
    Loggervek("MyNet_c").severe("Json解析错误", {"not a map", *text});
    return;
  }
  auto& v = myUrlValues();
  auto take = [&](const char* key, QString& into) {
    if (!j.contains(key) || j[key].is_null()) return;
    // A non-text value is kept as its JSON text, so a number 8080 becomes "8080"; absent or null
    // keys leave the current value.
    into = j[key].is_string() ? QString::fromStdString(j[key].get<std::string>()) : jsonvek::dump(j[key]);
  };
  take("prefix", v.prefix);
  take("referer", v.referer);
  take("origin", v.origin);
  take("host", v.host);
}

QString MyUrl_e::toStoredText() {
  const auto& v = myUrlValues();
  const Json j = {{"prefix", v.prefix.toStdString()},
                  {"referer", v.referer.toStdString()},
                  {"origin", v.origin.toStdString()},
                  {"host", v.host.toStdString()}};
  return jsonvek::dump(j);
}

void MyUrl_e::setSaveHook(std::function<void(qint64, QString)> writer) { myUrlValues().writer = std::move(writer); }

void MyUrl_e::save_myServer() {
  // Without a writer nothing is stored, and the warning is the only trace.
  if (myUrlValues().writer) myUrlValues().writer(kSettingKey, toStoredText());
  else Loggervek("MyNet_c").warning("save_myServer", {"no settings writer installed"});
}
