/*
 * Turns the download states into "EnumName.Value" strings.
 */
#include "entity/download_src_state.h"

QString DownloadSrcState_c::toString(DownloadSrcState_e s) {
  return QString("DownloadSrcState_e.") + (s == DownloadSrcState_e::Pause ? "Pause" : "Downloading");
}

QString DownloadSrcState_c::toString(DownloadSrcItemState_e s) {
  // Indexed by the enum's underlying value, so this order must match the declaration.
  static const char* const names[] = {"Wait", "Success", "Faild", "Ignore"};
  return QString("DownloadSrcItemState_e.") + names[static_cast<int>(s)];
}
