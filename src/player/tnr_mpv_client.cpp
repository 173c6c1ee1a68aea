/*
 * Wraps one libmpv core as a QObject and turns its events into Qt signals. `create` sets options
 * and initialises the core, then installs `onWakeup`. That callback runs on libmpv's threads and
 * only posts `drain` to the object's thread. `drain` pulls events in batches and hands each to
 * `handleEvent`, which emits the matching signal. Setters and `command` send asynchronous requests
 * tagged by `track`. `pending_` maps each request id to a short description until its reply
 * arrives, so a failed reply can be logged by name. `destroy` unhooks the callback before freeing
 * the core.
 */
#include "player/tnr_mpv_client.h"

#include "util_vek/loggervek.h"

#include <QMetaObject>
#include <QPointer>

#include <deque>
#include <string>

namespace {

// Converts a libmpv node tree into Json by recursing through arrays and maps. A null string
// becomes Json null, and a null map key becomes the key "". Formats with no case here also become
// null.
Json mpvClientNodeToJson(const mpv_node& n) {
  switch (n.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
      return n.u.string ? Json(std::string(n.u.string)) : Json();
    case MPV_FORMAT_FLAG:
      return Json(n.u.flag != 0);
    case MPV_FORMAT_INT64:
      return Json(static_cast<long long>(n.u.int64));
    case MPV_FORMAT_DOUBLE:
      return Json(n.u.double_);
    case MPV_FORMAT_NODE_ARRAY: {
      Json a = Json::array();
      // A container with a null list becomes an empty array or object rather than null.
      if (n.u.list)
        for (int i = 0; i < n.u.list->num; ++i) a.push_back(mpvClientNodeToJson(n.u.list->values[i]));
      return a;
    }
    case MPV_FORMAT_NODE_MAP: {
      Json o = Json::object();
      if (n.u.list)
        for (int i = 0; i < n.u.list->num; ++i)
          o[n.u.list->keys[i] ? n.u.list->keys[i] : ""] = mpvClientNodeToJson(n.u.list->values[i]);
      return o;
    }
    default:
      return Json();
  }
}

// Reads a property-change payload in whatever format the observer asked for. A null `data` means
// the property is unavailable, and it maps to Json null, which `propertyChanged` documents.
Json mpvClientPropertyToJson(const mpv_event_property& p) {
  if (!p.data) return Json();
  switch (p.format) {
    case MPV_FORMAT_FLAG:
      // MPV_FORMAT_FLAG carries an int, not a bool, so any non-zero value reads as true.
      return Json(*static_cast<int*>(p.data) != 0);
    case MPV_FORMAT_INT64:
      return Json(static_cast<long long>(*static_cast<int64_t*>(p.data)));
    case MPV_FORMAT_DOUBLE:
      return Json(*static_cast<double*>(p.data));
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING: {
      const char* s = *static_cast<char**>(p.data);
      return s ? Json(std::string(s)) : Json();
    }
    case MPV_FORMAT_NODE:
      return mpvClientNodeToJson(*static_cast<mpv_node*>(p.data));
    default:
      return Json();
  }
}

// Builds an mpv_node tree from JSON; owns every piece of memory the tree uses.
class MpvClientNodeBuilder {
public:
  // Recurses into containers. The references `list`, `vals` and `keys` are taken before the
  // recursive `build` calls append more entries, and they stay valid only because those entries
  // live in deques. The integer test comes before the general number test, so 3 becomes INT64
  // while 3.5 becomes DOUBLE. Json null and anything else gives MPV_FORMAT_NONE.
  mpv_node build(const Json& j) {
    mpv_node n{};
    if (j.is_string()) {
      n.format = MPV_FORMAT_STRING;
      n.u.string = keep(j.get<std::string>());
    } else if (j.is_boolean()) {
      n.format = MPV_FORMAT_FLAG;
      n.u.flag = j.get<bool>() ? 1 : 0;
    } else if (j.is_number_integer()) {
      n.format = MPV_FORMAT_INT64;
      n.u.int64 = j.get<int64_t>();
    } else if (j.is_number()) {
      n.format = MPV_FORMAT_DOUBLE;
      n.u.double_ = j.get<double>();
    } else if (j.is_array() || j.is_object()) {
      n.format = j.is_array() ? MPV_FORMAT_NODE_ARRAY : MPV_FORMAT_NODE_MAP;
      lists_.emplace_back();
      mpv_node_list& list = lists_.back();
      values_.emplace_back(j.size());
      std::vector<mpv_node>& vals = values_.back();
      keys_.emplace_back(j.size(), nullptr);
      std::vector<char*>& keys = keys_.back();
      size_t i = 0;
      for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        vals[i] = build(*it);
        // Array members keep their null key slots; `list.keys` is set to null for arrays below.
        if (j.is_object()) keys[i] = keep(it.key());
      }
      list.num = int(j.size());
      list.values = vals.data();
      list.keys = j.is_object() ? keys.data() : nullptr;
      n.u.list = &list;
    } else {
      n.format = MPV_FORMAT_NONE;
    }
    return n;
  }

private:
  // Stores a copy of the text and returns a pointer into the stored copy. The pointer stays valid
  // as long as the builder does.
  char* keep(std::string s) {
    strings_.push_back(std::move(s));
    return strings_.back().data();
  }
  // deques keep element addresses stable while growing.
  std::deque<std::string> strings_;
  std::deque<mpv_node_list> lists_;
  std::deque<std::vector<mpv_node>> values_;
  std::deque<std::vector<char*>> keys_;
};

// Caps how many events one `drain` pass handles before it yields back to the Qt loop.
constexpr int kMpvClientDrainBatch = 256;

}  // namespace

TnrMpvClient_c::TnrMpvClient_c(QObject* parent) : QObject(parent) {}

TnrMpvClient_c::~TnrMpvClient_c() { destroy(); }

// Answers false without touching the existing core when called twice. `handle_` is set only after
// `mpv_initialize` succeeds, so `isValid` stays false for a core that failed. A core that fails to
// initialise is terminated here.
bool TnrMpvClient_c::create(const Options& preInit, const Options& postInit) {
  if (handle_) {
    Loggervek::instance().severe("mpv 已创建", {"TnrMpvClient_c.create called twice"});
    return false;
  }
  mpv_handle* h = mpv_create();
  if (!h) {
    Loggervek::instance().severe("mpv 创建失败", {"mpv_create answered null"});
    return false;
  }
  auto setAll = [h](const Options& opts) {
    for (const auto& [name, value] : opts) {
      int r = mpv_set_option_string(h, name.constData(), value.constData());
      if (r < 0)
        Loggervek::instance().severe("mpv 选项设置失败",
                                     {QString::fromUtf8(name), QString::fromUtf8(value), errorText(r)});
    }
  };
  setAll(preInit);
  int r = mpv_initialize(h);
  if (r < 0) {
    Loggervek::instance().severe("mpv 初始化失败", {errorText(r)});
    mpv_terminate_destroy(h);
    return false;
  }
  setAll(postInit);
  handle_ = h;
  // The wakeup callback is installed last, once `handle_` is set, because `drain` returns at once
  // while `handle_` is null.
  mpv_set_wakeup_callback(handle_, &TnrMpvClient_c::onWakeup, this);
  return true;
}

// `handle_` is cleared first, so a `drain` already queued on the loop finds no handle and stops.
// `pending_` is emptied because the freed core will send no more replies.
void TnrMpvClient_c::destroy() {
  if (!handle_) return;
  mpv_handle* h = handle_;
  handle_ = nullptr;
  // After this returns libmpv calls no callback of ours any more.
  mpv_set_wakeup_callback(h, nullptr, nullptr);
  mpv_terminate_destroy(h);
  pending_.clear();
}

// `exchange(true)` returns the previous flag. Only the first wakeup since the last drain posts a
// call, so a burst of wakeups from libmpv queues one `drain`, not one per event.
void TnrMpvClient_c::onWakeup(void* ctx) {
  auto* self = static_cast<TnrMpvClient_c*>(ctx);
  if (!self->wakeupQueued_.exchange(true))
    QMetaObject::invokeMethod(self, &TnrMpvClient_c::drain, Qt::QueuedConnection);
}

// The flag is cleared before reading, so a wakeup that arrives during this pass queues a fresh
// drain. The QPointer notices if a slot connected to an emitted signal deleted this object, and
// the handle check notices if a slot called `destroy`.
void TnrMpvClient_c::drain() {
  wakeupQueued_ = false;
  QPointer<TnrMpvClient_c> guard(this);
  for (int i = 0; i < kMpvClientDrainBatch; ++i) {
    if (!guard || !handle_) return;
    mpv_event* e = mpv_wait_event(handle_, 0);
    // A zero timeout makes `mpv_wait_event` answer at once; MPV_EVENT_NONE means the queue is
    // empty.
    if (!e || e->event_id == MPV_EVENT_NONE) return;
    handleEvent(*e);
  }
  // More left: let the UI breathe, then go on.
  if (guard && handle_ && !wakeupQueued_.exchange(true))
    QMetaObject::invokeMethod(this, &TnrMpvClient_c::drain, Qt::QueuedConnection);
}

void TnrMpvClient_c::handleEvent(const mpv_event& e) {
  switch (e.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
      const auto* p = static_cast<const mpv_event_property*>(e.data);
      Q_EMIT propertyChanged(QByteArray(p->name), mpvClientPropertyToJson(*p));
      break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
      const auto* m = static_cast<const mpv_event_log_message*>(e.data);
      Q_EMIT logMessage(QByteArray(m->prefix), QByteArray(m->level), QString::fromUtf8(m->text).trimmed());
      break;
    }
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_COMMAND_REPLY: {
      // Only requests sent through `track` are in `pending_`; their failure is logged with the
      // stored description. `requestReplied` is emitted for every reply, tracked or not.
      auto it = pending_.find(e.reply_userdata);
      if (it != pending_.end()) {
        if (e.error < 0)
          Loggervek::instance().warning("mpv 请求失败", {QString::fromUtf8(it->second), errorText(e.error)});
        pending_.erase(it);
      }
      Q_EMIT requestReplied(e.reply_userdata, e.error);
      break;
    }
    case MPV_EVENT_START_FILE:
      Q_EMIT startFile();
      break;
    case MPV_EVENT_FILE_LOADED:
      Q_EMIT fileLoaded();
      break;
    case MPV_EVENT_PLAYBACK_RESTART:
      Q_EMIT playbackRestart();
      break;
    case MPV_EVENT_END_FILE: {
      const auto* f = static_cast<const mpv_event_end_file*>(e.data);
      // The error code is passed only for an end caused by an error; any other reason reports 0.
      Q_EMIT endFile(int(f->reason), f->reason == MPV_END_FILE_REASON_ERROR ? f->error : 0);
      break;
    }
    case MPV_EVENT_HOOK: {
      const auto* hk = static_cast<const mpv_event_hook*>(e.data);
      // The hook id is what `continueHook` must later be given to let mpv proceed.
      Q_EMIT hookRun(QByteArray(hk->name), hk->id);
      break;
    }
    case MPV_EVENT_SHUTDOWN:
      Q_EMIT shutdown();
      break;
    default:
      break;
  }
}

// Ids start at 1 and only grow, so they never equal the 0 that `observe` and `addHook` pass as
// their reply id.
quint64 TnrMpvClient_c::track(const QByteArray& what) {
  quint64 id = nextRequestId_++;
  pending_.emplace(id, what);
  return id;
}

int TnrMpvClient_c::setPropertyString(const QByteArray& name, const QByteArray& value) {
  if (!handle_) return MPV_ERROR_UNINITIALIZED;
  // Values can hold addresses and headers: the log names the property and the value's size.
  quint64 id = track("set " + name + " <len " + QByteArray::number(value.size()) + ">");
  const char* v = value.constData();
  // MPV_FORMAT_STRING expects the address of a `char*`, hence `&v` rather than the string itself.
  int r = mpv_set_property_async(handle_, id, name.constData(), MPV_FORMAT_STRING, &v);
  // A request that was not queued gets no reply, so its `pending_` entry is dropped here; the same
  // holds in each sender below.
  if (r < 0) pending_.erase(id);
  return r;
}

int TnrMpvClient_c::setPropertyNode(const QByteArray& name, const Json& value) {
  if (!handle_) return MPV_ERROR_UNINITIALIZED;
  quint64 id = track("set " + name + " <node>");
  MpvClientNodeBuilder builder;
  mpv_node n = builder.build(value);
  // libmpv copies the value before answering.
  int r = mpv_set_property_async(handle_, id, name.constData(), MPV_FORMAT_NODE, &n);
  if (r < 0) pending_.erase(id);
  return r;
}

int TnrMpvClient_c::setPropertyDouble(const QByteArray& name, double value) {
  if (!handle_) return MPV_ERROR_UNINITIALIZED;
  quint64 id = track("set " + name + "=" + QByteArray::number(value));
  int r = mpv_set_property_async(handle_, id, name.constData(), MPV_FORMAT_DOUBLE, &value);
  if (r < 0) pending_.erase(id);
  return r;
}

int TnrMpvClient_c::setPropertyFlag(const QByteArray& name, bool value) {
  if (!handle_) return MPV_ERROR_UNINITIALIZED;
  quint64 id = track("set " + name + "=" + (value ? "yes" : "no"));
  int flag = value ? 1 : 0;
  int r = mpv_set_property_async(handle_, id, name.constData(), MPV_FORMAT_FLAG, &flag);
  if (r < 0) pending_.erase(id);
  return r;
}

int TnrMpvClient_c::command(const QList<QByteArray>& args) {
  if (!handle_) return MPV_ERROR_UNINITIALIZED;
  if (args.isEmpty()) return MPV_ERROR_INVALID_PARAMETER;
  std::vector<const char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& a : args) argv.push_back(a.constData());
  argv.push_back(nullptr);
  // The command and its argument count; arguments can be signed addresses.
  quint64 id = track(args.first() + " <" + QByteArray::number(args.size() - 1) + " args>");
  // `argv` must end with the null pointer pushed above; libmpv reads arguments up to it.
  int r = mpv_command_async(handle_, id, argv.data());
  if (r < 0) pending_.erase(id);
  return r;
}

std::optional<Json> TnrMpvClient_c::getProperty(const QByteArray& name) const {
  if (!handle_) return std::nullopt;
  mpv_node n{};
  // libmpv allocates the node's contents, which are converted to Json and then released with
  // `mpv_free_node_contents`.
  if (mpv_get_property(handle_, name.constData(), MPV_FORMAT_NODE, &n) < 0) return std::nullopt;
  Json j = mpvClientNodeToJson(n);
  mpv_free_node_contents(&n);
  return j;
}

void TnrMpvClient_c::observe(const QByteArray& name, mpv_format format) {
  if (!handle_) return;
  int r = mpv_observe_property(handle_, 0, name.constData(), format);
  if (r < 0) Loggervek::instance().severe("mpv 属性订阅失败", {QString::fromUtf8(name), errorText(r)});
}

void TnrMpvClient_c::requestLogMessages(const char* minLevel) {
  if (handle_) mpv_request_log_messages(handle_, minLevel);
}

void TnrMpvClient_c::addHook(const QByteArray& name, int priority) {
  if (!handle_) return;
  int r = mpv_hook_add(handle_, 0, name.constData(), priority);
  if (r < 0) Loggervek::instance().severe("mpv 钩子注册失败", {QString::fromUtf8(name), errorText(r)});
}

void TnrMpvClient_c::continueHook(quint64 id) {
  if (handle_) mpv_hook_continue(handle_, id);
}

QString TnrMpvClient_c::errorText(int code) { return QString::fromUtf8(mpv_error_string(code)); }

// Example: `set "a b\n" 'c\d'` gives ["set", "a b" plus a newline, "c\d"]. Quoted and unquoted
// pieces that touch join into one argument, so `x"y z"` gives "xy z". `""` gives an empty argument
// because `inArg` is already set. An unclosed quote runs to the end of the text. A backslash
// outside double quotes is kept as is.
QList<QByteArray> TnrMpvClient_c::splitCommandString(const QString& text) {
  const QByteArray s = text.toUtf8();
  QList<QByteArray> out;
  QByteArray cur;
  bool inArg = false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (inArg) out.push_back(cur);
      cur.clear();
      inArg = false;
      continue;
    }
    inArg = true;
    if (c == '"') {
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
          char n = s[++i];
          // Only \n and \t are translated; any other escaped character, such as \" or \\, stands
          // for itself.
          cur.append(n == 'n' ? '\n' : n == 't' ? '\t' : n);
        } else {
          cur.append(s[i]);
        }
      }
    } else if (c == '\'') {
      for (++i; i < s.size() && s[i] != '\''; ++i) cur.append(s[i]);
    } else {
      cur.append(c);
    }
  }
  if (inArg) out.push_back(cur);
  return out;
}
