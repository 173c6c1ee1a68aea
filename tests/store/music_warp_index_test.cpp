/*
 * Checks the page count per layout (3 with columns, 2 without) and each index's page; out-of-range
 * indices such as 9 and -1 give ColumnIndex with columns and Lyric without.
 */
#include "store/music_warp_index.h"

#include <gtest/gtest.h>

namespace {

TEST(MusicWarpIndex, ColumnLayoutHasTheCoverPage) {
  using E = MusicWarpIndex_e;
  EXPECT_EQ(MusicWarpIndex_c::getMaxIndex(true), 3);
  EXPECT_EQ(MusicWarpIndex_c::getMaxIndex(false), 2);
  const struct {
    int index;
    E column, row;
  } cases[] = {{0, E::MoreBtn, E::MoreBtn}, {1, E::Lyric, E::Lyric},      {2, E::ColumnIndex, E::List},
               {3, E::List, E::List},       {9, E::ColumnIndex, E::Lyric}, {-1, E::ColumnIndex, E::Lyric}};
  for (const auto& c : cases) {
    EXPECT_EQ(MusicWarpIndex_c::toEnum(c.index, true), c.column) << c.index;
    EXPECT_EQ(MusicWarpIndex_c::toEnum(c.index, false), c.row) << c.index;
  }
}

}  // namespace
