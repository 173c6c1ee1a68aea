#pragma once
// The info of a source: its kind plus kind-specific facts. Typed infos
// (audio, video, lyric, WebDAV file, ...) derive from MySrcInfo_c, usually
// through MySrcInfoCopy_t so copying and assignment come for free, and
// override toJson / oFromJson / addHashFields / sameFields.
//
// Rules for a subclass:
//  - toJson: start from the base map (empty for Undefined) and add keys
//    behind "type"; infos are flat (no nested objects, no "}" in texts),
//    otherwise the source string cannot be read back.
//  - oFromJson: call the base first and read own keys only when it accepted.
//    A key of the wrong JSON type throws (nlohmann's type_error is fine);
//    MySrc_c then keeps the info exactly as it was.
//  - addHashFields / sameFields: base first, then every own field, so that
//    equal infos always hash alike.

#include "util/my_src_hasher.h"
#include "util/my_src_type.h"
#include "util_vek/json.h"

#include <QString>

#include <memory>
#include <typeinfo>

class MySrcInfo_c {
public:
  MySrcType_e type = MySrcType_e::Undefined;

  MySrcInfo_c() = default;
  explicit MySrcInfo_c(MySrcType_e t) : type(t) {}
  MySrcInfo_c(const MySrcInfo_c&) = default;
  MySrcInfo_c& operator=(const MySrcInfo_c&) = default;
  virtual ~MySrcInfo_c() = default;

  QString typeStr() const { return MySrcType_c::toCode(type); }

  // {} for Undefined, else {"type": code}.
  virtual Json toJson() const;
  // Reads "type" through the code table. A missing, null or unknown code
  // answers false and leaves the info as it was; a non-text "type" throws.
  virtual bool oFromJson(const Json& map);
  // Decodes a JSON object and hands it to oFromJson. Errors are logged
  // ("Json解析错误") and answer false; never throws.
  bool oFromJsonStr(const QString& text);

  // An independent copy of the same class.
  std::shared_ptr<MySrcInfo_c> copyWith() const { return cloneInfo(); }

  qint64 hashCode() const;
  // Same class, same kind, same fields.
  bool operator==(const MySrcInfo_c& other) const {
    return typeid(*this) == typeid(other) && sameFields(other);
  }

  // Hooks (see the rules above). `other` of sameFields/assignInfo always has
  // this object's class.
  virtual std::shared_ptr<MySrcInfo_c> cloneInfo() const { return std::make_shared<MySrcInfo_c>(*this); }
  virtual void assignInfo(const MySrcInfo_c& other) { *this = other; }
  virtual void addHashFields(MySrcHasher_c& h) const { h.addText(typeStr()); }
  virtual bool sameFields(const MySrcInfo_c& other) const { return type == other.type; }
};

// Gives a typed info its cloneInfo and assignInfo. Use as
//   class SongAudioSrcInfo_c : public MySrcInfoCopy_t<SongAudioSrcInfo_c> { ... };
template <class Derived, class Base = MySrcInfo_c>
class MySrcInfoCopy_t : public Base {
public:
  using Base::Base;
  std::shared_ptr<MySrcInfo_c> cloneInfo() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }
  void assignInfo(const MySrcInfo_c& other) override {
    static_cast<Derived&>(*this) = static_cast<const Derived&>(other);
  }
  // The typed copy.
  std::shared_ptr<Derived> copyWith() const { return std::make_shared<Derived>(static_cast<const Derived&>(*this)); }
};
