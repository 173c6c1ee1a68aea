#pragma once
// The account server's addresses: API prefix and the "Referer", "Origin" and
// "Host" header values. A user-editable setting (key 1200007) stored as
// {"prefix", "referer", "origin", "host"}; the settings store reads the row and
// hands its text to `applyStored`, and installs the writer used by `save_myServer`.

#include <QString>

#include <functional>
#include <optional>

class MyUrl_e {
public:
  static constexpr qint64 kSettingKey = 1200007;
  // Built-in defaults: neutral addresses under the reserved ".example" domain.
  static constexpr const char* kDefApiHost = "api.sonavelmusic.example";
  static constexpr const char* kDefWebHost = "www.sonavelmusic.example";

  static QString myUrl_prefix();   // ends with "/"
  static QString myUrl_referer();  // the web player's address, ends with "/"
  static QString myUrl_origin();   // the web player's origin, no trailing "/"
  static QString myUrl_host();     // the API host alone
  static void setServer(const QString& prefix, const QString& referer, const QString& origin, const QString& host);
  static void resetDefaults();

  // Start-up read of key 1200007 (none: no row or no data). Bad JSON is logged
  // on "MyNet_c" and leaves the values; present, non-null keys replace theirs.
  static void applyStored(const std::optional<QString>& text);
  static QString toStoredText();

  // The settings store's writer of one row (key, text).
  static void setSaveHook(std::function<void(qint64, QString)> writer);
  // Writes the current four values to key 1200007.
  static void save_myServer();
};
