/*
 * Tests the localised string tables: the default Chinese locale, the fallback for other locales,
 * and the size and key overlap of the two tables; the locale is reset after each test.
 */
#include "manager/my_view_str.h"
#include "manager/tnr_view_str.h"

#include <gtest/gtest.h>

namespace {

class ViewStrTest : public ::testing::Test {
protected:
  void TearDown() override { MyViewStr_c::setLocale("zh", "CH"); }
};

TEST_F(ViewStrTest, FixedLocaleReadsTheChineseTable) {
  EXPECT_EQ(MyViewStr_c::language(), "zh");
  EXPECT_EQ(MyViewStr_c::region(), "CH");
  EXPECT_EQ(TnrViewStr_e::tip_signIn_succ(), QString::fromUtf8("已登录"));
  EXPECT_EQ(TnrViewStr_e::main_title(), "Velodia");
  EXPECT_EQ(TnrViewStr_e::btn_cancle(), QString::fromUtf8("取消"));
  EXPECT_EQ(TnrViewStr_e::tip_editLyric_add(), QString::fromUtf8("请填入歌词\n支持多行歌词、自动识别时间前缀"));
  for (const QString& t : {TnrViewStr_e::tip_lists_empty(), TnrViewStr_e::tip_songs_empty(), TnrViewStr_e::tip_lyrics_empty()})
    EXPECT_EQ(t, QString::fromUtf8("『空空如也』"));
  // The clocking start and stop tips share one text in this table.
  EXPECT_EQ(TnrViewStr_e::tip_setClocking_start(), TnrViewStr_e::tip_setClocking_stop());
}

TEST_F(ViewStrTest, EnglishLocaleFallsBackToTheKeyNotToChinese) {
  MyViewStr_c::setLocale("en", "US");
  // main_title has an English entry, while signIn and tip_signIn_succ fall back to their own key
  // names rather than to the Chinese text.
  EXPECT_EQ(TnrViewStr_e::signIn(), "signIn");
  EXPECT_EQ(TnrViewStr_e::main_title(), "SonavelMusic");
  EXPECT_EQ(TnrViewStr_e::tip_signIn_succ(), "tip_signIn_succ");
  // Same language, other region: the language's table.
  MyViewStr_c::setLocale("en", "GB");
  EXPECT_EQ(TnrViewStr_e::userName_default(), "Tourist");
  // A language with no table also falls back to the key name.
  MyViewStr_c::setLocale("fr", "FR");
  EXPECT_EQ(TnrViewStr_e::tabs_home(), "tabs_home");
}

TEST_F(ViewStrTest, TablesHoldEveryKeyAndTheEnglishSubset) {
  const auto& t = MyViewStr_c::keys();
  ASSERT_EQ(t.size(), 2);
  // The Chinese table holds 127 keys and the English one 16, all of which are also in the Chinese
  // table.
  EXPECT_EQ(t["zh_CN"].size(), 127);
  EXPECT_EQ(t["en_US"].size(), 16);
  for (auto it = t["en_US"].cbegin(); it != t["en_US"].cend(); ++it) EXPECT_TRUE(t["zh_CN"].contains(it.key())) << it.key().toStdString();
  for (const char* k : {"btn_dialog_defalutCancle", "alert_list_editCancle", "alert_llists_remove",
                        "log_load_local_songs_faild", "tip_update_toWebFaild"})
    EXPECT_TRUE(t["zh_CN"].contains(k)) << k;
}

}  // namespace
