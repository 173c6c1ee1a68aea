/*
 * Defines each key's getter as a lookup of the key's own name; the two text columns are not used
 * here.
 */
#include "manager/tnr_view_str.h"

#include "manager/my_view_str.h"

#define TNR_VIEW_STR_DEFINE(key, zhText, enText) \
  QString TnrViewStr_e::key() { return MyViewStr_c::lookup(QStringLiteral(#key)); }
TNR_VIEW_STR_KEYS(TNR_VIEW_STR_DEFINE)
#undef TNR_VIEW_STR_DEFINE
