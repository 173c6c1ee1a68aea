#pragma once
// Base of every long-lived state object: a separate load step `initDo()` after
// construction, and `update(ids)` rebuilds that stay silent until loaded.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class MyStore : public QObject {
  Q_OBJECT
public:
  using Listener = std::function<void()>;

  explicit MyStore(QObject* parent = nullptr);
  ~MyStore() override;

  // True once the store has loaded its persisted state.
  bool inited = false;

  // Subclasses load persisted state here: begin with the base call, end with
  // `inited = true` and `update()`. The constructor only sets defaults.
  virtual QCoro::Task<void> initDo();

  // Without ids: rebuilds every listener, but only once the store has loaded.
  // With ids: rebuilds the listeners registered under those ids, loaded or not.
  void update(const std::optional<QStringList>& ids = std::nullopt);

  // A listener that goes with `context` when given. Answers a handle for removeListener.
  int addListener(Listener fn, QObject* context = nullptr);
  // A listener registered under `id`: rebuilt by update({id}) and by update().
  int addListenerId(const QString& id, Listener fn, QObject* context = nullptr);
  bool removeListener(int handle);
  int listenerCount() const;

  // Lifecycle hooks for the owner that registers and closes the store.
  virtual void onInit() {}
  virtual void onClose() {}

private:
  struct Entry {
    int handle;
    std::optional<QString> id;
    Listener fn;
    bool hasContext;
    QPointer<QObject> context;
  };
  int add(std::optional<QString> id, Listener fn, QObject* context);
  void rebuild(const std::vector<int>& handles);

  std::vector<Entry> listeners_;
  int nextHandle_ = 1;
};
