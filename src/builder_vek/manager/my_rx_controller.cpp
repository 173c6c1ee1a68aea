/*
 * Gives each controller a serial id and a close path that runs only once. Adapted controllers are
 * tied into page scopes: construction registers them as pageless when no scope is open, onInit
 * joins the top scope, and closing a scope calls deleteController.
 */
#include "builder_vek/manager/my_rx_controller.h"

#include "builder_vek/manager/my_rx_ctrl_manager.h"
#include "util_vek/loggervek.h"

namespace {
int g_rxControllerCounter = 0;
}

MyRxControllerBase::MyRxControllerBase(QObject* parent) : QObject(parent), id_(g_rxControllerCounter++) {}

void MyRxControllerBase::deleteController() {
  // closed_ is set before onClose, so a second call, even one made from within onClose, returns at
  // once.
  if (closed_) return;
  closed_ = true;
  try {
    onClose();
  } catch (const std::exception& e) {
    Loggervek::instance().severe("MyListControllerBase.delete", {QString::fromUtf8(e.what())});
  } catch (...) {
    Loggervek::instance().severe("MyListControllerBase.delete", {"unknown error"});
  }
  // Deletion is deferred to the event loop, so the caller may still use the object until control
  // returns there.
  deleteLater();
}

void MyRxControllerBase::update(const QStringList& ids, bool condition) {
  if (closed_ || !condition) return;
  Q_EMIT updateRequested(ids);
}

MyRxControllerAdapt::MyRxControllerAdapt(bool enableAutoDelete, Hook onInitFun, Hook onCloseFun, QObject* parent)
    : MyRxControllerBase(parent),
      enableAutoDelete_(enableAutoDelete),
      onInitFun_(std::move(onInitFun)),
      onCloseFun_(std::move(onCloseFun)) {
  if (enableAutoDelete_) MyRxCtrlManager_c::to().putInit(this);
}

void MyRxControllerAdapt::onInit() {
  MyRxControllerBase::onInit();
  // The controller joins the scope on top at init time, not at construction.
  if (enableAutoDelete_) MyRxCtrlManager_c::to().put(this);
  if (onInitFun_) onInitFun_(this);
}

void MyRxControllerAdapt::onClose() {
  if (onCloseFun_) onCloseFun_(this);
}
