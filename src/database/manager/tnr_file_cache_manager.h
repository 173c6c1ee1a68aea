#pragma once
// The media file cache: one cache folder of entries plus their index rows in
// "FileCacheDB" (flag = cacheType). An entry is an integer key and a folder
// named by it (or a row pointing at a local copy elsewhere). Entry keys are a
// stable MD5-derived digest of a text key; the text is stored with the row and
// a lookup accepts the row only when it matches, because digests can collide.
//
// What it needs from the source store (folders, download) comes through a
// TnrFileCacheHost the owner installs.

#include "util/my_src.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

struct TnrFileCacheKey {
  qint64 id = 0;
  // The text the id was made from; empty for a bare id (then no check is possible).
  QString text;

  // The id is the first 8 bytes of the text's MD5, big-endian, as a positive 63-bit integer.
  static TnrFileCacheKey fromText(const QString& text);
  static TnrFileCacheKey fromId(qint64 id) { return TnrFileCacheKey{id, QString()}; }
};

struct TnrFileCacheHost {
  // The cache base path: the one configured in the cache settings, else the
  // source store's temporary folder.
  std::function<QString()> basePath;
  // Downloads the source into the file at path (creating its folders); gives
  // the path, or none when it failed (the downloader removes a partial file and logs).
  std::function<QCoro::Task<std::optional<QString>>(MySrc_c<MySrcInfo_c> source, QString path)> download;
};

// The player's lock request: the audio and video source of the song (either may be none).
struct TnrFileCacheRequest {
  std::optional<MySrc_c<MySrcInfo_c>> audio;
  std::optional<MySrc_c<MySrcInfo_c>> video;
};

class TnrFileCacheManager_c : public QObject {
  Q_OBJECT
public:
  static constexpr int kAudioCacheType = 1;
  static constexpr int kImageCacheType = 2;

  TnrFileCacheManager_c(int cacheType, QString subPath, TnrFileCacheHost host, QObject* parent = nullptr);

  const int cacheType;
  const QString subPath;

  // Creates the cache folder with its parents.
  void onInit();
  QString getCacheDirPath() const;
  QString getPathByLocalCacheId(const QString& key) const;

  // Registers or refreshes the entry: its row points at source, one more use.
  QCoro::Task<void> addUse(TnrFileCacheKey key, MySrc_c<MySrcInfo_c> source);
  // The entry's files, or none when there is no usable entry.
  QCoro::Task<std::optional<QStringList>> getCacheFilelist(TnrFileCacheKey key);
  // The path a network source's file named name goes to in the entry's folder
  // (registering the entry); none for local and unusable kinds. Creates nothing.
  std::optional<QString> getToCacheDirFile(TnrFileCacheKey key, const MySrc_c<MySrcInfo_c>& source,
                                           const QString& name);
  // The cached file ending with name, else the request's local file, else a
  // download of its network source into the entry. None when nothing works.
  QCoro::Task<std::optional<QString>> putSrcToDirFile(TnrFileCacheRequest request, TnrFileCacheKey key,
                                                      QString name);

  // Removes the entries of this cache not used since time (rows and cached files;
  // local copies the user keeps are never deleted).
  QCoro::Task<void> subCacheByTime(qint64 time);
  // Trims the folder below limit bytes in a background worker, oldest use
  // first, never an entry being written; returns at once. The task gives the
  // number of entries picked for deletion, none when nothing was trimmed.
  QCoro::Task<std::optional<qint64>> subCacheBySize(qint64 limit);
  // Deletes the cache folder and every row of this cache.
  QCoro::Task<void> clearCache();
  // Total bytes of the files under the cache folder (0 when missing).
  QCoro::Task<qint64> getSize();

  // Bytes of all plain files below path at any depth, links not followed; 0 when missing.
  static qint64 dirSize(const QString& path);

private:
  QString entryPath(const QString& keyText) const;
  bool rowMatches(const std::optional<QString>& stored, const TnrFileCacheKey& key) const;

  TnrFileCacheHost host_;
  // Entries being written; the size trimmer skips them. Shared with the worker.
  struct Active {
    std::mutex mu;
    std::multiset<QString> names;
  };
  std::shared_ptr<Active> active_ = std::make_shared<Active>();
};
