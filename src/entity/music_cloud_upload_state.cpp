/*
 * Maps upload queue and item states to debug names and to the lines the upload sheet shows. The
 * name tables are indexed by each enum's value, so their order must match the enum declarations.
 */
#include "entity/music_cloud_upload_state.h"

QString MusicCloudUploadState_c::toString(MusicCloudUploadState_e s) {
  static const char* const names[] = {"Pause", "Stop", "Uploading"};
  return QString("MusicCloudUploadState_e.") + names[static_cast<int>(s)];
}

QString MusicCloudUploadState_c::toString(MusicCloudUploadItemState_e s) {
  // Eight names, one per item state in declaration order; a new state needs its name at the same
  // position.
  static const char* const names[] = {"Wait", "SumHash", "UploadingLyric", "UploadingIcon",
                                      "UPloadingFile", "Success", "Faild", "Ignore"};
  return QString("MusicCloudUploadItemState_e.") + names[static_cast<int>(s)];
}

QString MusicCloudUploadState_c::sheetText(MusicCloudUploadState_e s) {
  switch (s) {
    case MusicCloudUploadState_e::Pause: return "已暂停";
    case MusicCloudUploadState_e::Stop: return "已全部完成上传";
    case MusicCloudUploadState_e::Uploading: return "";
  }
  // Reached only for a value outside the enum's named states.
  return "";
}

QString MusicCloudUploadState_c::sheetText(MusicCloudUploadItemState_e s, const QString& songName) {
  switch (s) {
    case MusicCloudUploadItemState_e::Wait: return "正在等待上传";
    case MusicCloudUploadItemState_e::SumHash: return "正在分析文件数据";
    case MusicCloudUploadItemState_e::UploadingLyric: return "正在上传歌词...";
    case MusicCloudUploadItemState_e::UploadingIcon: return "正在上传封面...";
    case MusicCloudUploadItemState_e::UPloadingFile: return "正在上传歌曲...";
    // Only the three final states append the song name, after a colon and a space.
    case MusicCloudUploadItemState_e::Success: return "上传成功: " + songName;
    case MusicCloudUploadItemState_e::Faild: return "上传失败: " + songName;
    case MusicCloudUploadItemState_e::Ignore: return "已存在，忽略上传: " + songName;
  }
  return "";
}
