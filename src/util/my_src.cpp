/*
 * Helpers behind the text form of a source, plus the factory that builds image sources from JSON.
 */
#include "util/my_src.h"

namespace mysrcvek {

// Only an info at position 0 counts. The search starts at 1, so "{a}b" gives 2 and leaves "b" as
// the source text.
qsizetype infoEnd(const QString& text) {
  if (text.isEmpty() || text.at(0) != QLatin1Char('{')) return -1;
  return text.indexOf(QLatin1Char('}'), 1);
}

QString infoText(const Json& map) { return jsonvek::dump(map); }

}  // namespace mysrcvek

std::optional<MySrcImage_c> MySrcImage_c::tryBuildImageSrc(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& s = value.get_ref<const std::string&>();
  if (s.empty()) return std::nullopt;
  // The info is a fresh base info of kind Bili.
  return MySrcImage_c(QString::fromStdString(s), std::make_shared<MySrcInfo_c>(MySrcType_e::Bili));
}

MySrcImage_c MySrcImage_c::buildImageSrc(const Json& value) {
  if (auto img = tryBuildImageSrc(value)) return std::move(*img);
  return MySrcImage_c();
}
