/*
 * Manages one on-disk cache folder per cache type, with rows in the file cache collection keyed by
 * an id made from the key text's MD5. Lookups check the row's stored key text, resolve its stored
 * source into files and record a use without waiting for the write. Downloads put their entry name
 * into a shared active set so the size trim, which runs on the thread pool, skips them. The time
 * trim works from rows, and the size trim works from folder entries ordered by last use. Deletion
 * stays inside the cache folder and is never recursive.
 */
#include "database/manager/tnr_file_cache_manager.h"

#include "database/manager/my_isar_db_manager.h"
#include "database/tnr_data_base.h"
#include "string_util_vek/string_utilvek.h"
#include "util_vek/loggervek.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThreadPool>
#include <QtEndian>

#include <algorithm>
#include <map>

namespace {

const Loggervek& fileCacheSrcLogger() {
  static const Loggervek log("SrcStore");
  return log;
}

// The separator is required: for the folder "/c", "/c/a" is inside, while "/c2/a" and "/c" itself
// are not. An empty canonical path, as for a missing file, is never inside.
bool fileCacheStrictlyInside(const QString& canon, const QString& canonDir) {
  return !canon.isEmpty() && !canonDir.isEmpty() && canon.startsWith(canonDir + "/") && canon.size() > canonDir.size() + 1;
}

// Deletes one cache entry: a file, a link (never its target) or an entry
// folder's own files and links, then the folder when empty. Only inside the
// cache folder; never recursive.
bool fileCacheDeleteEntry(const QString& cacheDir, const QString& path) {
  const QString canonDir = QFileInfo(cacheDir).canonicalFilePath();
  const QFileInfo fi(path);
  // For a link, only the folder holding it is checked, not its target; that folder may be the
  // cache folder itself.
  if (fi.isSymLink()) {
    const QString parent = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (parent != canonDir && !fileCacheStrictlyInside(parent, canonDir)) return false;
    return QFile::remove(fi.absoluteFilePath());
  }
  const QString canon = fi.canonicalFilePath();
  if (!fileCacheStrictlyInside(canon, canonDir)) return false;
  if (fi.isFile()) return QFile::remove(canon);
  if (!fi.isDir()) return false;
  const auto entries = QDir(canon).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                 QDir::Unsorted);
  // Only files and links go, so an entry with subfolders stays and rmdir reports false.
  for (const auto& e : entries)
    if (e.isSymLink() || e.isFile()) QFile::remove(e.absoluteFilePath());
  return QDir().rmdir(canon);
}

// Lists regular files directly in the folder, hidden ones included, with no links and no
// subfolders.
QStringList fileCachePlainFiles(const QString& folder) {
  QStringList out;
  const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System,
                                                  QDir::Unsorted);
  for (const auto& e : entries) out.push_back(e.absoluteFilePath());
  return out;
}

}  // namespace

// Types held in coroutine frames need linkage.
namespace tnrfilecache {

// Runs fn on the global thread pool and resumes the awaiting coroutine on the
// application's thread. The worker gets only what fn captured.
template <typename R>
struct FileCachePoolAwait {
  std::function<R()> fn;
  // This is optional because R need not be default-constructible. The worker fills it before
  // queuing the resume, and await_resume moves it out.
  std::optional<R> out = std::nullopt;

  bool await_ready() const noexcept { return false; }
  // The lambda keeps this awaiter's address. The awaiter lives in the suspended coroutine's frame,
  // so it stays valid until h resumes. The resume is queued on the application object, so the
  // coroutine continues on that object's thread.
  void await_suspend(std::coroutine_handle<> h) {
    QThreadPool::globalInstance()->start([this, h] {
      out.emplace(fn());
      QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    });
  }
  R await_resume() { return std::move(*out); }
};

// Holds everything the size trim needs. It is copied into the worker, so the worker touches no
// manager state except the shared active set.
struct FileCacheTrimJob {
  QString dir;
  qint64 limit = 0;
  std::map<QString, qint64> useTimes;  // entry name -> last use
};

}  // namespace tnrfilecache

using tnrfilecache::FileCachePoolAwait;
using tnrfilecache::FileCacheTrimJob;

TnrFileCacheKey TnrFileCacheKey::fromText(const QString& text) {
  const QByteArray md5 = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
  // The id is the first 8 digest bytes read big-endian with the top bit cleared, giving a
  // non-negative qint64; a result of 0 becomes 1. Different texts can share an id, which is why
  // rows keep the key text.
  qint64 id = qint64(qFromBigEndian<quint64>(md5.constData()) & 0x7fffffffffffffffULL);
  if (id == 0) id = 1;
  return TnrFileCacheKey{id, text};
}

TnrFileCacheManager_c::TnrFileCacheManager_c(int cacheType_, QString subPath_, TnrFileCacheHost host, QObject* parent)
    : QObject(parent), cacheType(cacheType_), subPath(std::move(subPath_)), host_(std::move(host)) {}

void TnrFileCacheManager_c::onInit() {
  const QString dir = getCacheDirPath();
  // A failure to create the folder is only logged; later calls still run.
  if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
    fileCacheSrcLogger().severe("TnrFileCacheManager_c 初始化失败", {QString::number(cacheType), subPath});
}

QString TnrFileCacheManager_c::getCacheDirPath() const {
  return (host_.basePath ? host_.basePath() : QString()) + "/" + subPath;
}

QString TnrFileCacheManager_c::getPathByLocalCacheId(const QString& key) const { return getCacheDirPath() + "/" + key; }

QString TnrFileCacheManager_c::entryPath(const QString& keyText) const { return getCacheDirPath() + "/" + keyText; }

bool TnrFileCacheManager_c::rowMatches(const std::optional<QString>& stored, const TnrFileCacheKey& key) const {
  // An empty key text matches any stored row; otherwise the stored text must be present and equal.
  if (key.text.isEmpty()) return true;
  return stored && *stored == key.text;
}

QCoro::Task<void> TnrFileCacheManager_c::addUse(TnrFileCacheKey key, MySrc_c<MySrcInfo_c> source) {
  // Read, count and write in one queued job: callers do not wait, and a lookup
  // requested after this call must already see the row.
  const QString text = source.toString();
  const qint64 type = cacheType;
  const auto& schema = FileCacheEntityDB::schema();
  std::function<void(TnrSqlConn&)> job = [id = key.id, keyText = key.text, text, type, &schema](TnrSqlConn& c) {
    c.transaction([&] {
      std::optional<FileCacheEntityDB> stored;
      // The select and the write run in one transaction, so the use count is read and written
      // together.
      auto& sel = c.prepare(tnrdb::selectSql<FileCacheEntityDB>("WHERE \"id\"=?1"));
      sel.bind(1, id);
      if (sel.step()) {
        stored = tnrdb::readRow<FileCacheEntityDB>(sel);
        sel.reset();
      }
      // A row of another key with the same digest starts afresh.
      if (stored && !keyText.isEmpty() && stored->srcKey != keyText) stored.reset();
      FileCacheEntityDB row = stored ? *stored : FileCacheEntityDB();
      row.id = id;
      row.updateData(text, type);
      if (!keyText.isEmpty()) row.srcKey = keyText;
      row.info.addUseData();
      auto& ins = c.prepare(schema.insertSql());
      tnrdb::bindRow(ins, row, id, id);
      ins.step();
    });
  };
  // Failures are logged and swallowed; nothing reaches the caller.
  try {
    TnrDataBase::database->assignId(schema, key.id);
    auto write = TnrDataBase::database->run(std::move(job));
    co_await write;
  } catch (...) {
    tnrdb::logFailure("数据库写入失败", schema.name, std::current_exception());
  }
}

QCoro::Task<std::optional<QStringList>> TnrFileCacheManager_c::getCacheFilelist(TnrFileCacheKey key) {
  const QString cacheDir = getCacheDirPath();
  auto read = TnrDataBase::fileCache->get(key.id);
  const std::optional<FileCacheEntityDB> row = co_await read;
  // No row, no stored source, a missing file or a folder outside the cache all give none. Only
  // hits record a use.
  if (!row) co_return std::nullopt;
  if (!rowMatches(row->srcKey, key)) {
    // Another key's digest collided with this one: its files must never be
    // served for this key, and this key is about to take the entry over.
    fileCacheDeleteEntry(cacheDir, entryPath(QString::number(key.id)));
    co_return std::nullopt;
  }
  if (!row->info.data) co_return std::nullopt;
  const auto src = MySrc_c<MySrcInfo_c>::fromString(*row->info.data);
  switch (src.info().type) {
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache: {
      const QFileInfo fi(src.src);
      // For a local source, a folder gives its plain files and an existing file gives its absolute
      // path.
      if (fi.isDir()) {
        addUse(key, src);
        co_return fileCachePlainFiles(src.src);
      }
      if (fi.exists()) {
        addUse(key, src);
        co_return QStringList{fi.absoluteFilePath()};
      }
      co_return std::nullopt;
    }
    case MySrcType_e::LocalCacheId:
    case MySrcType_e::Undefined: {
      // A cache-id source names a folder inside the cache. After links are resolved it must lie
      // strictly inside, so a name such as ".." is refused.
      const QString folder = cacheDir + "/" + src.src + "/";
      const QFileInfo fi(folder);
      if (!fi.isDir() || !fileCacheStrictlyInside(fi.canonicalFilePath(), QFileInfo(cacheDir).canonicalFilePath()))
        co_return std::nullopt;
      addUse(key, src);
      co_return fileCachePlainFiles(folder);
    }
    default:
      co_return std::nullopt;
  }
}

std::optional<QString> TnrFileCacheManager_c::getToCacheDirFile(TnrFileCacheKey key,
                                                                const MySrc_c<MySrcInfo_c>& source,
                                                                const QString& name) {
  // Only source types outside this list are given a download path.
  switch (source.info().type) {
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId:
    case MySrcType_e::Asset:
    case MySrcType_e::Disable:
    case MySrcType_e::Undefined:
      return std::nullopt;
    default:
      break;
  }
  // The name becomes one segment of a path inside the entry folder.
  if (name.isEmpty() || name.contains('/') || name.contains('\\') || name == "." || name == "..") return std::nullopt;
  const QString keyText = QString::number(key.id);
  // Records the entry as a cache-id source named after the key id, so a later getCacheFilelist
  // resolves it to that folder.
  addUse(key, MySrc_c<MySrcInfo_c>(keyText, std::make_shared<MySrcInfo_c>(MySrcType_e::LocalCacheId)));
  return entryPath(keyText) + "/" + "/" + name;
}

QCoro::Task<std::optional<QString>> TnrFileCacheManager_c::putSrcToDirFile(TnrFileCacheRequest request,
                                                                           TnrFileCacheKey key, QString name) {
  auto list = getCacheFilelist(key);
  const std::optional<QStringList> files = co_await list;
  // A cached file whose path ends with name is served before anything else is tried.
  if (files && !files->isEmpty()) {
    for (const auto& f : *files)
      if (f.endsWith(name)) co_return f;
  }
  // Audio wins over video when both are set.
  std::optional<MySrc_c<MySrcInfo_c>> src = request.audio ? request.audio : request.video;
  if (!src) co_return std::nullopt;
  switch (src->info().type) {
    case MySrcType_e::Asset:
    case MySrcType_e::Disable:
    case MySrcType_e::Undefined:
      co_return std::nullopt;
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId:
      if (QFileInfo::exists(src->src)) {
        const QString path = src->src;
        co_return path;
      }
      co_return std::nullopt;
    default:
      break;
  }
  const auto target = getToCacheDirFile(key, *src, name);
  if (!target || !host_.download) co_return std::nullopt;
  const QString entryName = QString::number(key.id);
  // The entry name stays in the shared active set for the whole download, under its mutex, because
  // subCacheBySize reads the set from a pool thread and skips those entries.
  auto active = active_;
  {
    std::lock_guard lock(active->mu);
    active->names.insert(entryName);
  }
  std::optional<QString> got;
  try {
    auto download = host_.download(*src, *target);
    got = co_await download;
  } catch (...) {
    got.reset();
  }
  {
    std::lock_guard lock(active->mu);
    active->names.erase(active->names.find(entryName));
  }
  co_return got;
}

QCoro::Task<void> TnrFileCacheManager_c::subCacheByTime(qint64 time) {
  const QString cacheDir = getCacheDirPath();
  std::vector<TnrSqlValue> args{qint64(cacheType), time};
  auto find = TnrDataBase::fileCache->findWhere("\"flag\"=?1 AND \"info_useTime\"<?2", std::move(args));
  const QList<FileCacheEntityDB> rows = co_await find;
  QList<qint64> ids;
  for (const auto& row : rows) {
    // Every matched id is removed from the collection, even rows with no source or whose files lie
    // elsewhere.
    ids.push_back(row.id);
    if (!row.info.data) continue;
    const auto src = MySrc_c<MySrcInfo_c>::fromString(*row.info.data);
    QString path;
    // A cache-id source points at its entry folder inside this cache.
    if (src.info().type == MySrcType_e::LocalCacheId)
      path = cacheDir + "/" + src.src;
    else if (src.info().type == MySrcType_e::LocalCache)
      path = src.src;  // deleted only when it lies inside this cache's folder
    if (!path.isEmpty()) fileCacheDeleteEntry(cacheDir, path);
  }
  if (!ids.isEmpty()) TnrDataBase::fileCache->removes(ids);
}

QCoro::Task<std::optional<qint64>> TnrFileCacheManager_c::subCacheBySize(qint64 limit) {
  // A limit of zero or less turns the trim off.
  if (limit <= 0) co_return std::nullopt;
  FileCacheTrimJob job;
  job.dir = getCacheDirPath();
  job.limit = limit;
  std::vector<TnrSqlValue> args{qint64(cacheType)};
  auto find = TnrDataBase::fileCache->findWhere("\"flag\"=?1", std::move(args));
  const QList<FileCacheEntityDB> rows = co_await find;
  // Use times are keyed by the id's decimal text, which is the name entry folders get from
  // getToCacheDirFile. Rows without a use time count as 0 and sort first.
  for (const auto& row : rows) job.useTimes[QString::number(row.id)] = row.info.useTime.value_or(0);
  auto active = active_;
  FileCachePoolAwait<std::optional<qint64>> work{[job, active]() -> std::optional<qint64> {
    const qint64 size = dirSize(job.dir);
    // Below the limit nothing is deleted and the result is none.
    if (size < job.limit) return std::nullopt;
    const auto entries = QDir(job.dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The target count is entries × (size − limit/2) / size. For example, 100 entries with size
    // 1000 and limit 800 give 100 × (1000 − 400) / 1000 = 60.
    const qint64 n = qint64(double(entries.size()) * (double(size) - double(job.limit) / 2) / double(size));
    // Oldest use first; entries without a row by their modification time.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
      const auto it = job.useTimes.find(entries[i].fileName());
      order.emplace_back(it != job.useTimes.end() ? it->second : entries[i].lastModified().toMSecsSinceEpoch(), i);
    }
    // The sort is stable, so entries with equal times keep their listing order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qint64 k = 0; k < n && k < qint64(order.size()); ++k) {
      const auto& e = entries[order[size_t(k)].second];
      {
        std::lock_guard lock(active->mu);
        // Entries being downloaded are skipped but still use up one of the n slots, so fewer than
        // n may be deleted. The returned n is the target, not the number deleted.
        if (active->names.count(e.fileName())) continue;
      }
      fileCacheDeleteEntry(job.dir, e.absoluteFilePath());
    }
    return n;
  }};
  const auto n = co_await work;
  if (n) Loggervek::instance().info("缩减缓存数量", {QString::number(*n)});
  co_return n;
}

QCoro::Task<void> TnrFileCacheManager_c::clearCache() {
  const QString dir = StringUtilvek_c::toStandardPath(getCacheDirPath());
  FileCachePoolAwait<QString> work{[dir]() -> QString {
    const QFileInfo fi(dir);
    // If a link stands where the cache folder should be, only the link is removed. A missing
    // folder is no error.
    if (fi.isSymLink()) return QFile::remove(dir) ? QString() : QString("cannot remove link " + dir);
    if (!fi.exists()) return QString();
    // Links inside are removed, never followed.
    return QDir(dir).removeRecursively() ? QString() : QString("cannot remove " + dir);
  }};
  const QString err = co_await work;
  if (!err.isEmpty()) fileCacheSrcLogger().severe("TnrFileCacheManager_c.clearCache 删除缓存失败", {err});
  std::vector<TnrSqlValue> args{qint64(cacheType)};
  // The rows of this cache type are removed even when deleting the folder failed.
  TnrDataBase::fileCache->removeWhere("\"flag\"=?1", std::move(args));
}

QCoro::Task<qint64> TnrFileCacheManager_c::getSize() {
  const QString dir = getCacheDirPath();
  // The folder walk runs on the pool, and the coroutine resumes on the application's thread.
  FileCachePoolAwait<qint64> work{[dir] { return dirSize(dir); }};
  co_return co_await work;
}

qint64 TnrFileCacheManager_c::dirSize(const QString& path) {
  qint64 total = 0;
  // Sums regular files in all subfolders, hidden ones included, skipping links; a missing path
  // gives 0.
  QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    total += it.fileInfo().size();
  }
  return total;
}
