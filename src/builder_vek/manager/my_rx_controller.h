#pragma once
// Controllers hold a screen's reactive state. One belongs to the page scope
// that was on top when it finished initialising and is deleted with it.

#include <QObject>
#include <QStringList>

#include <functional>

class MyRxControllerBase : public QObject {
  Q_OBJECT
public:
  explicit MyRxControllerBase(QObject* parent = nullptr);

  int id() const { return id_; }
  bool initialized() const { return initialized_; }
  bool isClosed() const { return closed_; }

  // Runs the deletion life cycle once: marks it closed, runs onClose, then the
  // object itself is deleted on the event loop. Errors are logged, never passed on.
  void deleteController();

  // Rebuilds the listeners (all when `ids` is empty, or those under the ids) when
  // `condition` holds; nothing once closed.
  void update(const QStringList& ids = {}, bool condition = true);

  virtual void onInit() { initialized_ = true; }
  virtual void onClose() {}

Q_SIGNALS:
  void updateRequested(const QStringList& ids);

private:
  int id_;
  bool initialized_ = false;
  bool closed_ = false;
};

class MyRxControllerAdapt : public MyRxControllerBase {
  Q_OBJECT
public:
  using Hook = std::function<void(MyRxControllerAdapt*)>;
  explicit MyRxControllerAdapt(bool enableAutoDelete = true, Hook onInitFun = {}, Hook onCloseFun = {},
                               QObject* parent = nullptr);

  bool enableAutoDelete() const { return enableAutoDelete_; }
  void onInit() override;
  void onClose() override;

private:
  bool enableAutoDelete_;
  Hook onInitFun_;
  Hook onCloseFun_;
};
