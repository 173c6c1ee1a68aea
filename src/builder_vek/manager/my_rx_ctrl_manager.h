#pragma once
// The stack of page scopes. Every route push and every modal popup opens one;
// closing it deletes the controllers that joined it.

#include "builder_vek/manager/my_rx_controller.h"

#include <QList>
#include <QPointer>

#include <deque>
#include <optional>
#include <vector>

struct MyRxCtrlManagerItem_c {
  int id = 0;
  // Insertion order kept; a second put of one controller replaces its entry.
  std::vector<std::pair<int, QPointer<MyRxControllerAdapt>>> controllers;
};

class MyRxCtrlManager_c {
public:
  static MyRxCtrlManager_c& to();

  int pageInto();
  void pageBack(std::optional<int> id);
  void putInit(MyRxControllerAdapt* controller);
  void put(MyRxControllerAdapt* controller);

  const std::deque<MyRxCtrlManagerItem_c>& scopes() const { return scopes_; }
  int pagelessCount() const { return static_cast<int>(pagelessControllers_.size()); }
  // Forgets everything (tests).
  void reset();

private:
  std::deque<MyRxCtrlManagerItem_c> scopes_;
  QList<QPointer<MyRxControllerAdapt>> pagelessControllers_;
  int nextScopeId_ = 0;
};
