#pragma once

#include "core/common/value_notifier.h"

// The tailnet node's state: disconnected → connecting on connect; → connected or error
// when the start ends; any → disconnected on disconnect.
enum class TailscaleStatus { disconnected, connecting, connected, error };

using TailscaleStatusNotifier = ValueNotifier<TailscaleStatus>;
