/*
 * Holds every key this store owns with the stored text of its default, a lookup of a default by
 * key, and the ordered key list that initDo reads in one batch. Both lists are function-local
 * statics, built on the first call and shared after that. The batch holds 25 keys in its own
 * order. It covers every table entry except fullScreen, which is in the table but not in the
 * batch.
 */
#include "store/setting_store_keys.h"

namespace SettingStoreKey {

// Entries whose default is none (firstRunMarker, lastStartAppVersion, startPageName,
// musicWarpPageIndex, customShortKeys) have no default text. For these keys, any value that is
// present is stored as a row.
const QList<Entry>& table() {
  static const QList<Entry> t = {
      {firstRunMarker, "firstRunMarker", std::nullopt},
      {ignoreVersion, "ignoreVersion", QStringLiteral("6000")},
      {ignoreNoticeId, "ignoreNoticeId", QStringLiteral("-1")},
      {lastStartAppVersion, "lastStartAppVersion", std::nullopt},
      {enableAnimatedLevel, "enableAnimatedLevel", QStringLiteral("40")},
      {enableIconWave, "enable_icon_wave", QStringLiteral("false")},
      {autoStartPlay, "autoStartPlay", QStringLiteral("false")},
      {autoIntoMusicWarp, "autoIntoMusicWarp", QStringLiteral("false")},
      {immersionModel, "immersionModel", QStringLiteral("3")},
      {startPageName, "startPageName", std::nullopt},
      {isWakelock, "isWakelock", QStringLiteral("false")},
      {musicWarpPageIndex, "musicWarpPageIndex", std::nullopt},
      {listLayoutType, "listLayoutType", QStringLiteral("1")},
      {enableIconRotate, "enable_icon_rotate", QStringLiteral("true")},
      {isShowIconInSongs, "isShowIconInSongs", QStringLiteral("true")},
      {isShowListMask, "isShowListMask", QStringLiteral("false")},
      {showSquareIcon, "showSquareIcon", QStringLiteral("false")},
      {musicWarpMiniLyricShowType, "musicWarpMiniLyricShowType", QStringLiteral("true")},
      {offlineInitApp, "offlineInitApp", QStringLiteral("false")},
      {enableIconUpDownSwitchSong, "enableIconUpDownSwitchSong", QStringLiteral("false")},
      {enableMinuteAudioDuration, "enableMinuteAudioDuration", QStringLiteral("false")},
      {autoScrollToCurrentPlaySong, "autoScrollToCurrentPlaySong", QStringLiteral("false")},
      {musicWarpBackgroundType, "musicWarpBackgroundType", QStringLiteral("5")},
      {autoResetSongInfo, "autoResetSongInfo", QStringLiteral("true")},
      {fullScreen, "fullScreen", QStringLiteral("false")},
      {customShortKeys, "customShortKeys", std::nullopt},
  };
  return t;
}

// The lookup runs through MySettingKeyEntry_c::defaultIn over the full table, so a key missing
// from the table gets whatever that helper gives for an unmatched key.
std::optional<QString> defaultOf(qint64 key) { return MySettingKeyEntry_c::defaultIn(table(), key); }

// Order matters here: initDo reads the results back in this same order.
const QList<qint64>& initBatch() {
  static const QList<qint64> b = {
      firstRunMarker,     lastStartAppVersion,        ignoreVersion,          ignoreNoticeId,
      enableAnimatedLevel, enableIconWave,            autoStartPlay,          autoIntoMusicWarp,
      immersionModel,     musicWarpPageIndex,         startPageName,          isWakelock,
      enableIconRotate,   isShowIconInSongs,          isShowListMask,         showSquareIcon,
      listLayoutType,     musicWarpMiniLyricShowType, musicWarpBackgroundType, offlineInitApp,
      enableIconUpDownSwitchSong, enableMinuteAudioDuration, autoScrollToCurrentPlaySong,
      autoResetSongInfo,  customShortKeys,
  };
  return b;
}

}  // namespace SettingStoreKey
