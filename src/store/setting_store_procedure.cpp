// SettingStore: the first-run agreement and the update and notice checks
// against the account server's "procedure" API.

#include "builder_vek/manager/tnr_ui_port.h"
#include "database/tnr_data_base.h"
#include "manager/my_err_tip_str.h"
#include "manager/my_response.h"
#include "manager/tnr_net_client.h"
#include "manager/tnr_view_str.h"
#include "store/setting_procedure_views.h"
#include "store/setting_store.h"

#include <QCoreApplication>
#include <QDateTime>

#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace {

// The platform name is sent as the "type" query on version requests and matched against record
// types.
QString platformName() { return ProcedureUpdateEntity_c::currentPlatform(); }

// Each call builds fresh net options. The tip map links server error codes to messages, and the
// query defaults to an empty JSON object when none is given.
MyNetOpt_c procedureOpt(const QMap<int, QString>& tips, Json query = Json::object()) {
  MyNetOpt_c opt;
  MyErrTipStr_c errTip;
  errTip.addAll(tips);
  opt.errTipObj = errTip;
  opt.queryParameters = std::move(query);
  return opt;
}

// The envelope of a reply; the failed envelope when there is none.
MyResponse_c envelopeOf(const MyNetResp& resp) {
  // A missing reply becomes the failed envelope, so callers need only check isSuccess.
  if (!resp) return MyResponse_c::failed();
  return MyResponse_c::fromResp(resp.get());
}

std::optional<QList<ProcedureUpdateEntity_c>> versionList(const MyResponse_c& r) {
  // The result is none unless the reply succeeded with an array. A successful empty array gives an
  // empty list, not none.
  if (!r.isSuccess() || !r.data.is_array()) return std::nullopt;
  QList<ProcedureUpdateEntity_c> out;
  for (const Json& e : r.data) out.append(ProcedureUpdateEntity_c::fromJson(e));
  return out;
}

}  // namespace

SettingProcedureViews_c& SettingProcedureViews_c::instance() {
  static SettingProcedureViews_c v;
  return v;
}

QString SettingStore::dateLine(qint64 createdSeconds) {
  // The format always yields 16 characters, so left(16) only caps the length.
  return QDateTime::fromSecsSinceEpoch(createdSeconds).toString(QStringLiteral("yyyy-MM-dd HH:mm")).left(16);
}

// Sends the platform and branch as the query. On success the record is cached in lastVersion,
// which showUpdate depends on. On failure the cached value is left as it was.
QCoro::Task<std::optional<ProcedureUpdateEntity_c>> SettingStore::getLastVersion(bool doErrTip) {
  auto req = TnrNetClient_c::to().myGet(
      QStringLiteral("/api/procedure/get/lastVersion"), doErrTip,
      procedureOpt({{4011, QStringLiteral("新版本信息获取失败")}},
                   Json{{"type", platformName().toStdString()}, {"branch", appBranchStr}}));
  const MyResponse_c r = envelopeOf(co_await req);
  if (!r.isSuccess(true)) co_return std::nullopt;
  lastVersion = ProcedureUpdateEntity_c::fromJson(r.data);
  // A copy: co_return of an lvalue moves from it.
  const auto result = lastVersion;
  co_return result;
}

// The field is set on both paths, so after any call, isNecessaryUpdate and showUpdate find
// lowestVersion filled and skip a second request.
QCoro::Task<std::optional<ProcedureUpdateEntity_c>> SettingStore::getLowestVersion() {
  auto req = TnrNetClient_c::to().myGet(
      QStringLiteral("/api/procedure/get/lowestVersion"), true,
      procedureOpt({{4011, QStringLiteral("最低版本支持获取失败")}},
                   Json{{"type", platformName().toStdString()}, {"branch", appBranchStr}}));
  const MyResponse_c r = envelopeOf(co_await req);
  if (!r.isSuccess(true)) {
    // A failed request never makes an update necessary.
    lowestVersion = ProcedureUpdateEntity_c(200);
    co_return std::nullopt;
  }
  lowestVersion = ProcedureUpdateEntity_c::fromJson(r.data);
  // A copy: co_return of an lvalue moves from it.
  const auto result = lowestVersion;
  co_return result;
}

QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> SettingStore::getVersionLog(qint64 from) {
  auto req = TnrNetClient_c::to().myGet(
      QStringLiteral("/api/procedure/get/versionLog"), true,
      procedureOpt({{4011, QStringLiteral("更新日志获取失败")}}, Json{{"from", from}, {"type", platformName().toStdString()}}));
  const MyResponse_c r = envelopeOf(co_await req);
  auto list = versionList(r);
  // Only the default range (from == 6000) is cached, so the log in versionLog always covers that
  // range. Other ranges are returned but not kept.
  if (list && from == 6000) versionLog = list;
  co_return list;
}

QCoro::Task<std::optional<ProcedureUpdateEntity_c>> SettingStore::checkUpdate(bool doErrTip, bool enableIgnore) {
  auto last = getLastVersion(doErrTip);
  const auto v = co_await last;
  if (!v) co_return std::nullopt;
  // Example: with appVersion 6000 and ignoreVersion 6100, a server version of 6100 gives none,
  // while 6200 is returned. Turning off enableIgnore returns 6100 too. The lowest version is
  // fetched first so that later necessity checks have it.
  if (v->version > appVersion && (!enableIgnore || ignoreVersion < v->version)) {
    auto low = getLowestVersion();
    co_await low;
    co_return v;
  }
  co_return std::nullopt;
}

QCoro::Task<bool> SettingStore::isNecessaryUpdate() {
  if (!lowestVersion) {
    auto low = getLowestVersion();
    co_await low;
  }
  // An update is necessary only when the lowest supported record is marked necessary (100) and its
  // version is above this build's.
  co_return lowestVersion && lowestVersion->necessary == 100 && lowestVersion->version > appVersion;
}

QString SettingStore::buildVersionLogToMDText(const std::optional<QList<ProcedureUpdateEntity_c>>& list) {
  if (!list) return {};
  QString md;
  // The loop walks the list in reverse, so the last element comes out first. Entries with
  // created_time 0 get no date line. Each entry ends with a "- - -" separator.
  for (auto it = list->crbegin(); it != list->crend(); ++it) {
    md += QStringLiteral("## ") + it->version_str + "\n";
    if (it->created_time > 0) md += QStringLiteral("` ") + dateLine(it->created_time) + QStringLiteral(" `\n");
    if (it->important == 100) md += QStringLiteral("` ") + TnrViewStr_e::tag_update_important() + QStringLiteral(" `\n");
    md += it->log + QStringLiteral("\n- - -\n");
  }
  return md;
}

// The sheet is shown only when the cached lastVersion is newer than this build. Any missing log or
// lowest version is fetched first. lastVersion is checked again after each await because members
// can change while the coroutine is suspended.
QCoro::Task<void> SettingStore::showUpdate() {
  if (!lastVersion || lastVersion->version <= appVersion) co_return;
  if (!versionLog) {
    auto t = getVersionLog();
    co_await t;
  }
  if (!lowestVersion) {
    auto t = getLowestVersion();
    co_await t;
  }
  if (!lastVersion) co_return;
  const QString md = buildVersionLogToMDText(versionLog);
  auto nec = isNecessaryUpdate();
  const bool necessary = co_await nec;
  if (!lastVersion) co_return;

  SettingUpdateSheet_c sheet;
  sheet.versionStr = lastVersion->version_str;
  sheet.important = lastVersion->important == 100;
  sheet.necessary = necessary;
  sheet.markdown = md;
  // The navigation task is started and then dropped, not awaited.
  sheet.onUpdate = [] {
    auto t = TnrUiPort::instance().navigate(QStringLiteral("/serverManage/app/download"), {});
  };
  // The version is copied and the store is held through a QPointer. This way Ignore records the
  // version that was shown, and it does nothing if the store is gone.
  const qint64 version = lastVersion->version;
  QPointer<SettingStore> self(this);
  sheet.onIgnore = [self, version] {
    if (self) self->setIgnoreVersion(version);
  };
  auto& views = SettingProcedureViews_c::instance();
  // A registered update sheet gets the Update and Ignore actions. The fallback is a plain markdown
  // sheet that gets neither.
  if (views.updateSheet) {
    auto t = views.updateSheet(sheet);
    co_await t;
  } else {
    auto t = TnrUiPort::instance().markdownSheet(TnrViewStr_e::labelText_update(), md);
    co_await t;
  }
}

void SettingStore::setIgnoreVersion(qint64 version) {
  // The ignored version only moves upward, so equal or older versions are no-ops and cause no
  // write.
  if (version <= ignoreVersion) return;
  ignoreVersion = version;
  writeSetting(SettingStoreKey::ignoreVersion, QString::number(version));
}

QCoro::Task<std::optional<ProcedureNoticeEntity_c>> SettingStore::getLastNotice(bool doErrTip) {
  auto req = TnrNetClient_c::to().myGet(QStringLiteral("/api/procedure/get/lastNotice"), doErrTip,
                                        procedureOpt({{4011, QStringLiteral("新公告获取失败")}}));
  const MyResponse_c r = envelopeOf(co_await req);
  if (!r.isSuccess(true)) co_return std::nullopt;
  lastNotice = ProcedureNoticeEntity_c::fromJson(r.data);
  // A copy: co_return of an lvalue moves from it.
  const auto result = lastNotice;
  co_return result;
}

QCoro::Task<std::optional<ProcedureNoticeEntity_c>> SettingStore::checkNotice(bool doErrTip, bool enableIgnore) {
  auto req = getLastNotice(doErrTip);
  const auto n = co_await req;
  if (!n) co_return std::nullopt;
  // A notice is suppressed when its id is at or below the last ignored id. Example: with
  // ignoreNoticeId 5, notice 5 is hidden and notice 6 is shown.
  if (enableIgnore && ignoreNoticeId >= n->id) co_return std::nullopt;
  co_return n;
}

// Shows the cached notice, not a fresh one. Without one it shows a toast and returns. The notice
// is marked ignored before display, so closing the sheet does not bring it back.
QCoro::Task<void> SettingStore::showNotice() {
  if (!lastNotice) {
    TnrUiPort::instance().toast(QStringLiteral("暂无新通知 ~ "));
    co_return;
  }
  setIgnoreNotice(lastNotice->id);
  QString md = QStringLiteral("## ") + lastNotice->title + "\n";
  if (lastNotice->created_time > 0) md += QStringLiteral("` ") + dateLine(lastNotice->created_time) + QStringLiteral(" `\n");
  md += "\n" + lastNotice->content + "\n";
  QPointer<SettingStore> self(this);
  // onKnown refreshes the store. The registered sheet decides when to call it, while the fallback
  // calls it once its sheet closes.
  const std::function<void()> onKnown = [self] {
    if (self) self->update();
  };
  auto& views = SettingProcedureViews_c::instance();
  if (views.noticeSheet) {
    auto t = views.noticeSheet(md, onKnown);
    co_await t;
  } else {
    auto t = TnrUiPort::instance().markdownSheet(QStringLiteral("新通知"), md);
    co_await t;
    onKnown();
  }
}

void SettingStore::setIgnoreNotice(qint64 id) {
  // Like setIgnoreVersion, the id only moves upward.
  if (id <= ignoreNoticeId) return;
  ignoreNoticeId = id;
  writeSetting(SettingStoreKey::ignoreNoticeId, QString::number(id));
}

int SettingStore::downloadOrderValue(const ProcedureUpdateEntity_c& r) {
  static const QMap<QString, int> weight = {{"android", 10}, {"ios", 9}, {"windows", 8}, {"macos", 7}, {"linux", 6}};
  // Other edition branches the server may list count after "Main"; unknown ones after those.
  static const QStringList branches = {"Main", "Beta", "Dev"};
  const qsizetype b = branches.indexOf(r.branch);
  const int branchNumber = b >= 0 ? int(b) : int(branches.size());
  // Example: windows on Main gives 8 - 0 + 50 = 58, and android on Beta gives 10 - 10 + 50 = 50.
  // An unlisted branch takes index 3, giving -30 before the +50. An unlisted type has weight 0.
  return weight.value(r.type, 0) - 10 * branchNumber + 50;
}

QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> SettingStore::getDownloadList() {
  auto req = TnrNetClient_c::to().myGet(QStringLiteral("/api/procedure/get/download/list"), true,
                                        procedureOpt({{4011, QStringLiteral("下载列表获取失败")}}));
  const MyResponse_c r = envelopeOf(co_await req);
  auto list = versionList(r);
  if (!list) co_return std::nullopt;
  // The sort runs from highest order value to lowest. Because it is stable, entries with equal
  // values keep the server's order.
  std::stable_sort(list->begin(), list->end(), [](const auto& a, const auto& b) {
    return downloadOrderValue(a) > downloadOrderValue(b);
  });
  co_return list;
}

// The record's scalar fields go in the query, while downlist (as JSON text) and log go in the
// body. Success is checked with isSuccess() and no argument, unlike the getters, which call
// isSuccess(true).
QCoro::Task<bool> SettingStore::postAddVersion(ProcedureUpdateEntity_c record) {
  MyNetOpt_c opt;
  opt.errTipObj = MyErrTipStr_c();
  opt.queryParameters = Json{{"name", record.name.toStdString()},
                             {"version", record.version},
                             {"version_str", record.version_str.toStdString()},
                             {"branch", record.branch.toStdString()},
                             {"type", record.type.toStdString()},
                             {"depict", record.depict.toStdString()},
                             {"link", record.link.toStdString()},
                             {"important", record.important},
                             {"access", record.access},
                             {"necessary", record.necessary}};
  opt.data = Json{{"downlist", record.downlistToJsonStr().toStdString()}, {"log", record.log.toStdString()}};
  auto req = TnrNetClient_c::to().myPost(QStringLiteral("/api/procedure/add/version"), opt);
  const MyResponse_c r = envelopeOf(co_await req);
  co_return r.isSuccess();
}
