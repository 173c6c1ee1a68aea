#pragma once
// States of the song-download queue and of its items. Not persisted.

#include <QString>

enum class DownloadSrcState_e { Pause, Downloading };
enum class DownloadSrcItemState_e { Wait, Success, Faild, Ignore };

struct DownloadSrcState_c {
  static QString toString(DownloadSrcState_e s);      // "DownloadSrcState_e.Pause"
  static QString toString(DownloadSrcItemState_e s);  // "DownloadSrcItemState_e.Wait"
};
