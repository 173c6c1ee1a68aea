/*
 * Reads and writes the extra fields of an audio source's info, including the old Bili form where
 * the page number sat inside "addInfos", and feeds the same fields to hashing and equality. It
 * copies infos and source lists, and works out a display file name for each source type. It also
 * turns a source into a playable address and request headers. For that it uses a single
 * process-wide set of ResolvePorts functions that setResolvePorts installs. Each resolution copies
 * the ports once before any suspension, and every failure there ends in an empty pair rather than
 * an exception.
 */
#include "entity/song_audio_src_info.h"

#include "entity/entity_json.h"
#include "entity/entity_text.h"
#include "string_util_vek/string_utilvek.h"
#include "entity/webdav_src_info.h"
#include "util_vek/loggervek.h"

#include <QUrl>

namespace {

// Reads an optional integer and drops values below 1: a stored 0 or -5 gives none, 42 gives 42,
// and a missing key stays none.
std::optional<qint64> audioInfoPositive(const Json& map, const char* key) {
  auto v = entityjson::optInt(map, key);
  if (v && *v < 1) return std::nullopt;
  return v;
}

// A string gives its raw text without quotes, and any other JSON value gives its dumped text, so a
// page stored as 3 or as "3" both end up as the text 3.
QString audioInfoElementText(const Json& v) {
  if (v.is_string()) return QString::fromStdString(v.get_ref<const std::string&>());
  return jsonvek::dump(v);
}

// The function-local static holds the installed ports, and each function in it stays empty until
// setResolvePorts is called.
SongAudioSrcInfo_c::ResolvePorts& audioResolvePorts() {
  static SongAudioSrcInfo_c::ResolvePorts ports;
  return ports;
}

}  // namespace

// The base's empty result is passed through untouched. On a non-empty record the size, duration
// and quality keys are always written, and the four texts only when set.
Json SongAudioSrcInfo_c::toJson() const {
  Json j = MySrcInfo_c::toJson();
  if (j.empty()) return j;
  j["size"] = entityjson::ofInt(size);
  j["duration"] = entityjson::ofInt(duration);
  j["quality"] = MyAudioQuality_c::toCode(quality);
  if (fileName) j["fileName"] = fileName->toStdString();
  if (appInfo1) j["appInfo1"] = appInfo1->toStdString();
  if (hash_md5) j["hash_md5"] = hash_md5->toStdString();
  if (hash_sha1) j["hash_sha1"] = hash_sha1->toStdString();
  return j;
}

// A record the base rejects stops here and leaves these fields unread. A quality code that is
// missing or unknown to MyAudioQuality_c becomes Undefined.
bool SongAudioSrcInfo_c::oFromJson(const Json& map) {
  if (!MySrcInfo_c::oFromJson(map)) return false;
  size = audioInfoPositive(map, "size");
  duration = audioInfoPositive(map, "duration");
  const auto q = entityjson::optInt(map, "quality");
  quality = q ? MyAudioQuality_c::toEnum(*q).value_or(MyAudioQuality_e::Undefined) : MyAudioQuality_e::Undefined;
  appInfo1 = entityjson::optStr(map, "appInfo1");
  fileName = entityjson::optStr(map, "fileName");
  hash_md5 = entityjson::optStr(map, "hash_md5");
  hash_sha1 = entityjson::optStr(map, "hash_sha1");

  // Older Bili sources kept the page number as the first element of "addInfos".
  if (type == MySrcType_e::Bili) {
    const Json* add = entityjson::find(map, "addInfos");
    if (add) {
      Json list;
      // addInfos may be a real array or a JSON text holding one. Any other kind leaves list null,
      // which clears appInfo1 below.
      if (add->is_array()) {
        list = *add;
      } else if (add->is_string()) {
        // Text that fails to parse, or parses to something other than an array or null, is logged
        // and returns true early, so appInfo1 keeps the value read from its own key.
        try {
          list = Json::parse(add->get_ref<const std::string&>());
          if (!list.is_null() && !list.is_array())
            throw entityjson::TypeError(std::string("type '") + list.type_name() + "' is not a List");
        } catch (const std::exception& e) {
          Loggervek("PlaylistStore").severe("json['addInfos']解析失败", {QString::fromUtf8(e.what()), audioInfoElementText(*add)});
          return true;
        }
      }
      // An empty list has no page: leave appInfo1 absent rather than the text "null".
      if (list.is_array() && !list.empty()) {
        // The first element wins: [2, "x"] sets appInfo1 to "2" and overrides any "appInfo1" key
        // read above.
        appInfo1 = audioInfoElementText(list.front());
      } else {
        appInfo1.reset();
      }
    }
  }
  return true;
}

// Hashes the same fields that sameFields compares, so equal infos hash alike. A new field has to
// be added here, in sameFields and in both JSON methods.
void SongAudioSrcInfo_c::addHashFields(MySrcHasher_c& h) const {
  MySrcInfo_c::addHashFields(h);
  h.addText(appInfo1);
  h.addInt(size);
  h.addInt(duration);
  h.addInt(MyAudioQuality_c::toCode(quality));
  h.addText(fileName);
  h.addText(hash_md5);
  h.addText(hash_sha1);
}

bool SongAudioSrcInfo_c::sameFields(const MySrcInfo_c& other) const {
  const auto& o = static_cast<const SongAudioSrcInfo_c&>(other);
  return MySrcInfo_c::sameFields(other) && appInfo1 == o.appInfo1 && size == o.size && duration == o.duration &&
         quality == o.quality && fileName == o.fileName && hash_md5 == o.hash_md5 && hash_sha1 == o.hash_sha1;
}

// Copy-constructs the whole info, then replaces the type or appInfo1 only when one is given. A
// given empty QString still replaces appInfo1.
std::shared_ptr<SongAudioSrcInfo_c> SongAudioSrcInfo_c::copyWith(std::optional<MySrcType_e> newType,
                                                                 std::optional<QString> newAppInfo1) const {
  auto c = std::make_shared<SongAudioSrcInfo_c>(*this);
  if (newType) c->type = *newType;
  if (newAppInfo1) c->appInfo1 = std::move(newAppInfo1);
  return c;
}

// Each entry keeps its src text but gets a fresh info object, so editing the info of a copied
// entry leaves the original list's info as it was.
QList<SongAudioSrc> SongAudioSrcInfo_c::copySrcList(const QList<SongAudioSrc>& list) {
  QList<SongAudioSrc> out;
  out.reserve(list.size());
  for (const auto& s : list) out.append(SongAudioSrc(s.src, s.info().copyWith()));
  return out;
}

// A stored fileName always wins. Otherwise the name comes from the source text, from the BaiduPan
// drive path, or from the decoded WebDAV path, depending on the type; any other type gives none.
std::optional<QString> SongAudioSrcInfo_c::tryGetFileName(const SongAudioSrc& src) {
  const auto& info = src.info();
  if (info.fileName) return info.fileName;
  switch (info.type) {
    case MySrcType_e::UrlLink:
    case MySrcType_e::MyLink:
    case MySrcType_e::Orvane:
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::Asset:
    case MySrcType_e::Undefined: return StringUtilvek_c::getFileName(src.src);
    case MySrcType_e::BaiduPan:
      if (!info.appInfo1) return std::nullopt;
      return StringUtilvek_c::getFileName(*info.appInfo1);
    case MySrcType_e::Webdav: {
      const QString name = StringUtilvek_c::getFileName(WebdavSrcInfo_c::parseNested(src.src).info().path);
      // Decoding fails on a malformed escape; keep the undecoded name then.
      const QByteArray raw = name.toUtf8();
      // Round-trip check: percent-decoded bytes that are not valid UTF-8 change when re-encoded.
      // For example "%FF.mp3" decodes to a lone 0xFF byte, so the undecoded name is returned.
      const QByteArray dec = QByteArray::fromPercentEncoding(raw);
      const QString decoded = QString::fromUtf8(dec);
      if (decoded.toUtf8() != dec) return name;
      return decoded;
    }
    default: return std::nullopt;
  }
}

// Replaces all ports at once, so any port left empty in the new set switches its lookup off.
void SongAudioSrcInfo_c::setResolvePorts(ResolvePorts ports) { audioResolvePorts() = std::move(ports); }
const SongAudioSrcInfo_c::ResolvePorts& SongAudioSrcInfo_c::resolvePorts() { return audioResolvePorts(); }

// Local, asset and plain-link types pass the source through unchanged, and Bili does so only when
// enableBili is set. AliDrive and BaiduPan ask their header ports, and BaiduPan may also follow a
// redirect. WebDAV goes through the LAN server port when handleRedirect is set and through its own
// headers otherwise. MyLink, MyId and Orvane add the headers from their sync ports.
QCoro::Task<SongAudioSrcInfo_c::PathAndHeaders> SongAudioSrcInfo_c::parsedAudioSrc2PathAndHeaders(SongAudioSrc src,
                                                                                                  bool enableBili,
                                                                                                  bool handleRedirect) {
  // Arguments of awaited calls are built before the co_await: g++ 12 destroys
  // non-trivial temporaries of a co_await expression twice.
  const ResolvePorts ports = audioResolvePorts();
  // The ports were copied into a local, so a setResolvePorts call during one of the suspensions
  // below cannot swap the functions this resolution uses.
  try {
    switch (src.info().type) {
      case MySrcType_e::Bili:
        // Bili never carries headers, and without enableBili it has no path either.
        co_return PathAndHeaders{enableBili ? std::optional<QString>(src.src) : std::nullopt, std::nullopt};
      case MySrcType_e::UrlLink:
      case MySrcType_e::Local:
      case MySrcType_e::LocalCache:
      case MySrcType_e::LocalCacheId:
      case MySrcType_e::Asset:
      case MySrcType_e::Undefined: co_return PathAndHeaders{src.src, std::nullopt};
      case MySrcType_e::AliDrive: {
        std::optional<SrcHeaders> h;
        // A missing port leaves the headers absent, but the source is still returned as the path.
        if (ports.aliDriveHeaders) {
          auto task = ports.aliDriveHeaders();
          h = co_await std::move(task);
        }
        co_return PathAndHeaders{src.src, h};
      }
      case MySrcType_e::BaiduPan: {
        // An empty BaiduPan source gives an empty pair without asking for headers.
        if (src.src.isEmpty()) co_return PathAndHeaders{};
        std::optional<SrcHeaders> h;
        if (ports.baiduPanHeaders) {
          auto task = ports.baiduPanHeaders();
          h = co_await std::move(task);
        }
        QString url = src.src;
        // The redirect lookup gets the drive headers, or an empty map when there are none. A none
        // result keeps the original URL.
        if (handleRedirect && ports.handleHttpRedirect) {
          auto task = ports.handleHttpRedirect(src.src, h.value_or(SrcHeaders()));
          const std::optional<QString> finalUrl = co_await std::move(task);
          if (finalUrl) url = *finalUrl;
        }
        co_return PathAndHeaders{url, h};
      }
      case MySrcType_e::Webdav: {
        if (handleRedirect) {
          // With handleRedirect set, a WebDAV source plays through the LAN server's URL, and
          // without that port it gets no path at all.
          if (!ports.lanServerSrcUrl) co_return PathAndHeaders{};
          co_return PathAndHeaders{ports.lanServerSrcUrl(src), std::nullopt};
        }
        // Without redirect handling, the nested WebDAV source supplies its own path and headers.
        auto task = WebdavSrcInfo_c::getHeaders(WebdavSrcInfo_c::parseNested(src.src));
        co_return co_await std::move(task);
      }
      case MySrcType_e::MyLink:
        co_return PathAndHeaders{src.src, ports.mySrcHeaders ? ports.mySrcHeaders(src.src) : std::nullopt};
      case MySrcType_e::MyId:
      case MySrcType_e::Orvane:
        co_return PathAndHeaders{src.src, ports.orvaneHeaders ? ports.orvaneHeaders(src.src) : std::nullopt};
      // Disable gives the empty pair. A type outside the listed cases also leaves the switch and
      // reaches the empty result below.
      case MySrcType_e::Disable: co_return PathAndHeaders{};
    }
  } catch (const std::exception& e) {
    Loggervek("PlaylistStore").severe("parsedAudioSrc2PathAndHeaders 失败", {QString::fromUtf8(e.what())});
  }
  co_return PathAndHeaders{};
}
