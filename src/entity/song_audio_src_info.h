#pragma once
// The info of a song's audio source, and how an audio source becomes a
// playable address with request headers.

#include "entity/my_audio_quality.h"
#include "util/my_src.h"

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

using SrcHeaders = QMap<QString, QString>;

class SongAudioSrcInfo_c : public MySrcInfoCopy_t<SongAudioSrcInfo_c> {
public:
  using MySrcInfoCopy_t::MySrcInfoCopy_t;

  std::optional<qint64> size;      // bytes; stored values below 1 read as none
  std::optional<qint64> duration;  // ms; likewise
  MyAudioQuality_e quality = MyAudioQuality_e::Undefined;
  std::optional<QString> appInfo1;  // Bili: page number; AliDrive: drive id; BaiduPan: path on the drive
  std::optional<QString> fileName;
  std::optional<QString> hash_md5;
  std::optional<QString> hash_sha1;

  Json toJson() const override;
  bool oFromJson(const Json& map) override;
  void addHashFields(MySrcHasher_c& h) const override;
  bool sameFields(const MySrcInfo_c& other) const override;

  // A copy; a given type or appInfo1 replaces the copied one.
  std::shared_ptr<SongAudioSrcInfo_c> copyWith(std::optional<MySrcType_e> newType = std::nullopt,
                                               std::optional<QString> newAppInfo1 = std::nullopt) const;
  bool hasHash() const { return (hash_md5 && !hash_md5->isEmpty()) || (hash_sha1 && !hash_sha1->isEmpty()); }

  static QList<MySrc_c<SongAudioSrcInfo_c>> copySrcList(const QList<MySrc_c<SongAudioSrcInfo_c>>& list);
  static std::optional<QString> tryGetFileName(const MySrc_c<SongAudioSrcInfo_c>& src);

  // What turns a source into an address needs the engine (drive tokens,
  // account-server headers, the LAN server); it installs these at start.
  struct ResolvePorts {
    std::function<QCoro::Task<std::optional<SrcHeaders>>()> aliDriveHeaders;
    std::function<QCoro::Task<std::optional<SrcHeaders>>()> baiduPanHeaders;
    std::function<std::optional<SrcHeaders>(const QString& url)> mySrcHeaders;   // without user agent
    std::function<std::optional<SrcHeaders>(const QString& url)> orvaneHeaders;  // without user agent
    std::function<QCoro::Task<std::optional<QString>>(QString url, SrcHeaders headers)> handleHttpRedirect;
    std::function<std::optional<QString>(const MySrc_c<SongAudioSrcInfo_c>& src)> lanServerSrcUrl;
  };
  static void setResolvePorts(ResolvePorts ports);
  static const ResolvePorts& resolvePorts();

  using PathAndHeaders = std::pair<std::optional<QString>, std::optional<SrcHeaders>>;
  // Never fails: a missing port or a failed lookup gives none.
  static QCoro::Task<PathAndHeaders> parsedAudioSrc2PathAndHeaders(MySrc_c<SongAudioSrcInfo_c> src, bool enableBili = false,
                                                                   bool handleRedirect = true);
};

using SongAudioSrc = MySrc_c<SongAudioSrcInfo_c>;
