#pragma once
// States of the music-cloud upload queue and of its items, with the texts the
// upload sheet shows. Not persisted.

#include <QString>

enum class MusicCloudUploadState_e { Pause, Stop, Uploading };
enum class MusicCloudUploadItemState_e { Wait, SumHash, UploadingLyric, UploadingIcon, UPloadingFile, Success, Faild, Ignore };

struct MusicCloudUploadState_c {
  static QString toString(MusicCloudUploadState_e s);      // "MusicCloudUploadState_e.Pause"
  static QString toString(MusicCloudUploadItemState_e s);  // "MusicCloudUploadItemState_e.Wait"
  // "已暂停", "已全部完成上传"; empty while uploading.
  static QString sheetText(MusicCloudUploadState_e s);
  // The current item's line; the final states name the song.
  static QString sheetText(MusicCloudUploadItemState_e s, const QString& songName);
};
