#pragma once
// The now-playing pager's pages and how a stored pager index maps onto them;
// the column (portrait) layout has one page more.

enum class MusicWarpIndex_e { MoreBtn, Lyric, ColumnIndex, List };

class MusicWarpIndex_c {
public:
  // 3 in column layout, 2 otherwise.
  static int getMaxIndex(bool isColumn);
  static int getMaxIndex();
  static MusicWarpIndex_e toEnum(int index, bool isColumn);
  static MusicWarpIndex_e toEnum(int index);
};
