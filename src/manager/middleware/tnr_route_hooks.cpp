/*
 * Returns the one process-wide hook table, built on first call.
 */
#include "manager/middleware/tnr_route_hooks.h"

TnrRouteHooks& TnrRouteHooks::to() {
  static TnrRouteHooks hooks;
  return hooks;
}
