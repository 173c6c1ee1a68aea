#pragma once
// Settings-table keys of the application settings store, with the stored text
// of each default. A value equal to its default is stored as the absence of the
// row, so the default text is also the "remove" value handed to the writer.
// Keys 12000017..12000034 have eight digits (twelve million and seventeen on).

#include "builder_vek/store/my_setting_key_entry.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace SettingStoreKey {

inline constexpr qint64 firstRunMarker = 1200000;
inline constexpr qint64 ignoreVersion = 1200002;
inline constexpr qint64 ignoreNoticeId = 1200003;
inline constexpr qint64 lastStartAppVersion = 1200005;
inline constexpr qint64 enableAnimatedLevel = 1200006;
inline constexpr qint64 enableIconWave = 1200009;
inline constexpr qint64 autoStartPlay = 1200010;
inline constexpr qint64 autoIntoMusicWarp = 1200012;
inline constexpr qint64 immersionModel = 1200013;
inline constexpr qint64 startPageName = 1200015;
inline constexpr qint64 isWakelock = 1200016;
inline constexpr qint64 musicWarpPageIndex = 1300000;
inline constexpr qint64 listLayoutType = 1300003;
inline constexpr qint64 enableIconRotate = 12000017;
inline constexpr qint64 isShowIconInSongs = 12000020;
inline constexpr qint64 isShowListMask = 12000021;
inline constexpr qint64 showSquareIcon = 12000022;
inline constexpr qint64 musicWarpMiniLyricShowType = 12000024;
inline constexpr qint64 offlineInitApp = 12000027;
inline constexpr qint64 enableIconUpDownSwitchSong = 12000028;
inline constexpr qint64 enableMinuteAudioDuration = 12000029;
inline constexpr qint64 autoScrollToCurrentPlaySong = 12000030;
inline constexpr qint64 musicWarpBackgroundType = 12000031;
inline constexpr qint64 autoResetSongInfo = 12000032;
inline constexpr qint64 fullScreen = 12000033;
inline constexpr qint64 customShortKeys = 12000034;

using Entry = MySettingKeyEntry_c;

// Every key this store owns, in table order.
const QList<Entry>& table();

// The stored text of a key's default; none for keys without one or unknown keys.
std::optional<QString> defaultOf(qint64 key);

// The keys `initDo` reads in its one batch, in the order it reads them.
const QList<qint64>& initBatch();

}  // namespace SettingStoreKey
