/*
 * The single context object is created on first use and lives until the process exits.
 */
#include "util/tnr_app_context.h"

TnrAppContext& TnrAppContext::instance() {
  static TnrAppContext ctx;
  return ctx;
}
