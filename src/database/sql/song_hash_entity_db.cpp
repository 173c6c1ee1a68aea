/*
 * Builds, looks up and column-encodes rows of local song copies. fromCreate runs updateData on a
 * default row, and findByHash queries through TnrDataBase::songHash. bindProps and readProps share
 * one six-column order (duration, hash1, hash2, icon, path, size), which must match the schema's
 * property list.
 */
#include "database/sql/song_hash_entity_db.h"

#include "database/tnr_data_base.h"

#include "string_util_vek/string_utilvek.h"

SongHashEntityDB SongHashEntityDB::fromCreate(std::optional<qint64> duration_, std::optional<QString> hash1_,
                                              std::optional<QString> hash2_, QString icon_, QString path_,
                                              std::optional<qint64> size_) {
  SongHashEntityDB row;
  row.updateData(duration_, hash1_, hash2_, icon_, path_, size_);
  return row;
}

void SongHashEntityDB::updateData(std::optional<qint64> duration_, std::optional<QString> hash1_,
                                  std::optional<QString> hash2_, QString icon_, QString path_,
                                  std::optional<qint64> size_) {
  // The payload is cleared on every update, even when the row already held text.
  info.data = QString("");
  // An absent value leaves the field as it was, so on a fresh row it stays -1.
  if (duration_) duration = *duration_;
  if (hash1_) hash1 = *hash1_;
  if (hash2_) hash2 = *hash2_;
  if (size_) size = *size_;
  // The path is normalized on every write, so the unique path index compares one spelling per
  // file.
  path = StringUtilvek_c::toUnixStandardPath(path_);
  icon = icon_;
}

QCoro::Task<QList<SongHashEntityDB>> SongHashEntityDB::findByHash(std::optional<QString> hash1_,
                                                                  std::optional<QString> hash2_) {
  const bool use1 = hash1_ && !hash1_->isEmpty();
  const bool use2 = hash2_ && !hash2_->isEmpty();
  if (!use1 && !use2) co_return QList<SongHashEntityDB>{};
  // With only hash1 given, args become {lower-cased hash1, NULL}, and only the first comparison
  // can match.
  TnrSqlValue h1 = use1 ? TnrSqlValue(hash1_->toLower()) : TnrSqlValue();
  TnrSqlValue h2 = use2 ? TnrSqlValue(hash2_->toLower()) : TnrSqlValue();
  // A NULL parameter matches nothing, so an absent digest drops out of the OR.
  std::vector<TnrSqlValue> args{h1, h2};
  auto find = TnrDataBase::songHash->findWhere("\"hash1\"=?1 OR \"hash2\"=?2", std::move(args), "ORDER BY \"id\"");
  QList<SongHashEntityDB> rows = co_await find;
  co_return rows;
}

Json SongHashEntityDB::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["hash1"] = hash1;
  j["hash2"] = hash2;
  j["path"] = path;
  j["info"] = infoJsonText();
  return j;
}

void SongHashEntityDB::bindProps(TnrSqlStmt& st, int p) const {
  st.bind(p, duration);
  st.bind(p + 1, hash1);
  st.bind(p + 2, hash2);
  st.bind(p + 3, icon);
  st.bind(p + 4, path);
  st.bind(p + 5, size);
}

void SongHashEntityDB::readProps(const TnrSqlStmt& st, int c) {
  // A NULL duration or size, as in a row written before the column existed, reads as
  // kTnrMissingInt rather than -1.
  duration = st.optInt64(c).value_or(kTnrMissingInt);
  hash1 = st.text(c + 1);
  hash2 = st.text(c + 2);
  icon = st.text(c + 3);
  path = st.text(c + 4);
  size = st.optInt64(c + 5).value_or(kTnrMissingInt);
}
