#pragma once
// One getter per view-string key, in the application's locale. The only way
// code reads the view-string table.

#include "manager/tnr_view_str_keys.h"

#include <QString>

class TnrViewStr_e {
public:
#define TNR_VIEW_STR_GETTER(key, zhText, enText) static QString key();
  TNR_VIEW_STR_KEYS(TNR_VIEW_STR_GETTER)
#undef TNR_VIEW_STR_GETTER
};
