#pragma once
// The event helpers: timing (once, debounce, throttle) and serial queues.

#include "util_vek/eventvek_base.h"
#include "util_vek/eventvek_control.h"
#include "util_vek/eventvek_debounce.h"
#include "util_vek/eventvek_debounce_throttle.h"
#include "util_vek/eventvek_line.h"
#include "util_vek/eventvek_once.h"
#include "util_vek/eventvek_queue.h"
#include "util_vek/eventvek_repeat.h"
#include "util_vek/eventvek_throttle.h"
#include "util_vek/eventvek_timer.h"
