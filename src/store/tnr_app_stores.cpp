#include "store/tnr_app_stores.h"

#include "builder_vek/store/my_global_store_base.h"
#include "store/setting_store.h"
#include "store/theme_store.h"

#include <QCoreApplication>
#include <QPointer>

static QPointer<ThemeStore>& tnrAppTheme() {
  static QPointer<ThemeStore> t;
  return t;
}

ThemeStore* TnrAppStores::theme() { return tnrAppTheme(); }

void TnrAppStores::registerTheme() {
  if (!tnrAppTheme()) tnrAppTheme() = new ThemeStore(true, QCoreApplication::instance());
}

void TnrAppStores::setThemeForTest(ThemeStore* store) { tnrAppTheme() = store; }

QCoro::Task<void> TnrAppStores::themeInitDo() {
  if (ThemeStore* t = theme()) {
    auto i = t->initDo();
    co_await i;
  }
}

bool TnrAppStores::themePlainBackground() {
  ThemeStore* t = theme();
  return !t || t->useWindowBackgroundStyle == MyThemeWindowBackgroundStyle_e::None;
}

TnrWindowPaddingShares TnrAppStores::windowPadding() {
  TnrWindowPaddingShares p;
  if (ThemeStore* t = theme()) p = {t->windowPadding.top, t->windowPadding.bottom, t->windowPadding.left, t->windowPadding.right};
  return p;
}

void TnrAppStores::toggleLyricOverlay() {
  if (ThemeStore* t = theme()) auto task = t->showLyricOverlay();
}

QCoro::Task<void> TnrAppStores::updateWindowBackgroundStyle() {
  if (ThemeStore* t = theme()) {
    auto u = t->updateWindowBackgroundStyle();
    co_await u;
  }
}

void TnrAppStores::bindStoreBase() {
  if (theme() && !MyGlobalStoreBase::theme_s()) MyGlobalStoreBase::setTheme_s(theme());
  if (SettingStore::to() && !MyGlobalStoreBase::setting_s()) MyGlobalStoreBase::setSetting_s(SettingStore::to());
}
