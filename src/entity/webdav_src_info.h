#pragma once
// A file on a WebDAV connection: the info holds the file's path, the source
// text the connection id. A WebDAV song's audio source nests this whole source
// string as its own source text.

#include "entity/song_audio_src_info.h"
#include "util/my_src.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class WebdavAppInfo_c : public MySrcInfoCopy_t<WebdavAppInfo_c> {
public:
  using MySrcInfoCopy_t::MySrcInfoCopy_t;
};

enum class WebdavAuthKind_e { None, Basic, Digest };

// What this record needs of a connection's client; the WebDAV store's clients
// implement it.
class WebdavClientPort {
public:
  virtual ~WebdavClientPort() = default;
  virtual QString baseUrl() const = 0;
  // The authentication settled on with the server.
  virtual WebdavAuthKind_e authKind() const = 0;
  virtual QString username() const = 0;
  virtual QString password() const = 0;
  // Sets the digest state to (uri, method) and answers the Authorization value.
  virtual QString digestAuthorization(const QString& uri, const QString& method) = 0;
};

class WebdavSrcInfo_c : public MySrcInfoCopy_t<WebdavSrcInfo_c> {
public:
  using MySrcInfoCopy_t::MySrcInfoCopy_t;

  // Relative to the connection's base address, or an absolute http(s) address.
  QString path;

  Json toJson() const override;
  bool oFromJson(const Json& map) override;
  void addHashFields(MySrcHasher_c& h) const override;
  bool sameFields(const MySrcInfo_c& other) const override;

  // The WebDAV store's client lookup by connection id; installed at start.
  using ClientLookup = std::function<QCoro::Task<std::shared_ptr<WebdavClientPort>>(qint64 id)>;
  static void setClientLookup(ClientLookup lookup);

  // Parses a WebDAV audio source's text as the nested file source.
  static MySrc_c<WebdavSrcInfo_c> parseNested(const QString& text);

  // The client of a MyId source whose text is an integer connection id; none otherwise.
  static QCoro::Task<std::shared_ptr<WebdavClientPort>> getClient(MySrc_c<WebdavSrcInfo_c> nested);
  // (address, headers); (none, none) on any failure. Credentials go only to
  // the connection's own origin.
  static QCoro::Task<SongAudioSrcInfo_c::PathAndHeaders> getHeaders(MySrc_c<WebdavSrcInfo_c> nested);
};

using WebdavSrc = MySrc_c<WebdavSrcInfo_c>;
