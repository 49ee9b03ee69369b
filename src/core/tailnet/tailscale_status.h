#pragma once

// The tailnet node's state: disconnected → connecting on connect; → connected or error
// when the start ends; any → disconnected on disconnect.
enum class TailscaleStatus { disconnected, connecting, connected, error };
