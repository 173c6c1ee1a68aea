/*
 * Maps a pager index to a now-playing page. In column layout ColumnIndex takes index 2 and List
 * moves to 3. The overloads without a flag read the layout from MyKitEnv.
 */
#include "store/music_warp_index.h"

#include "builder_vek/store/my_kit_env.h"

int MusicWarpIndex_c::getMaxIndex(bool isColumn) { return isColumn ? 3 : 2; }

int MusicWarpIndex_c::getMaxIndex() { return getMaxIndex(MyKitEnv::instance().isColumn()); }

MusicWarpIndex_e MusicWarpIndex_c::toEnum(int index, bool isColumn) {
  switch (index) {
    case 0: return MusicWarpIndex_e::MoreBtn;
    case 1: return MusicWarpIndex_e::Lyric;
    case 2: return isColumn ? MusicWarpIndex_e::ColumnIndex : MusicWarpIndex_e::List;
    case 3: return MusicWarpIndex_e::List;
    // An out-of-range index such as 7 or -1 falls back to ColumnIndex in column layout and to
    // Lyric otherwise; index 3 gives List even outside column layout.
    default: return isColumn ? MusicWarpIndex_e::ColumnIndex : MusicWarpIndex_e::Lyric;
  }
}

MusicWarpIndex_e MusicWarpIndex_c::toEnum(int index) { return toEnum(index, MyKitEnv::instance().isColumn()); }
