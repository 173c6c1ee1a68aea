/*
 * Keeps page scopes as a stack of ids with their controllers: pageInto opens one and pageBack
 * closes one by id. Controllers created while no scope is open are kept in a separate list and
 * deleted only when the last scope closes.
 */
#include "builder_vek/manager/my_rx_ctrl_manager.h"

#include "builder_vek/manager/my_route.h"
#include "util_vek/loggervek.h"

MyRxCtrlManager_c& MyRxCtrlManager_c::to() {
  static MyRxCtrlManager_c manager;
  return manager;
}

int MyRxCtrlManager_c::pageInto() {
  MyRxCtrlManagerItem_c item;
  item.id = nextScopeId_++;
  scopes_.push_back(item);
  return item.id;
}

void MyRxCtrlManager_c::pageBack(std::optional<int> id) {
  if (!id) return;
  if (scopes_.empty()) {
    Loggervek::instance().warning("MyListCtrlManager_c.pageBack",
                                  {"页面管理记录与实际不符", "记录为空", "实际" + MyRoute_c::currentRoute()});
    return;
  }
  // Closes the scope with this id wherever it sits in the stack, not only the top; an unknown id
  // removes nothing.
  for (auto it = scopes_.begin(); it != scopes_.end(); ++it) {
    if (it->id != *id) continue;
    // The controllers are moved out and the scope erased before they are deleted, so code run by
    // deleteController already sees the scope as closed.
    auto controllers = std::move(it->controllers);
    scopes_.erase(it);
    // Entries whose QPointer went null because the controller was already destroyed are skipped.
    for (auto& [cid, c] : controllers)
      if (c) c->deleteController();
    break;
  }
  // Pageless controllers live until no scope remains at all.
  if (!scopes_.empty()) return;
  auto pageless = std::move(pagelessControllers_);
  pagelessControllers_.clear();
  for (auto& c : pageless)
    if (c) c->deleteController();
}

void MyRxCtrlManager_c::putInit(MyRxControllerAdapt* controller) {
  if (scopes_.empty()) pagelessControllers_.append(controller);
}

void MyRxCtrlManager_c::put(MyRxControllerAdapt* controller) {
  if (scopes_.empty()) {
    Loggervek::instance().warning("MyListCtrlManager_c.put",
                                  {"控制器" + QString::number(controller->id()) + "游离于管理之外", QString()});
    return;
  }
  auto& list = scopes_.back().controllers;
  for (auto& entry : list) {
    // A controller already in the top scope keeps its position and only has its pointer replaced.
    if (entry.first == controller->id()) {
      entry.second = controller;
      return;
    }
  }
  list.emplace_back(controller->id(), controller);
}

void MyRxCtrlManager_c::reset() {
  scopes_.clear();
  pagelessControllers_.clear();
}
