// The trigger workload both physics benchmarks run: 500 static triggers in one road-sized field and
// bodies on their own layer. One home for these numbers, so the side-by-side comparison with the peer
// broad phase always measures the same world as our own benchmark.
#pragma once

namespace bench {

inline constexpr int kTriggers = 500;
inline constexpr int kBodyLayer = 8;
inline constexpr float kFieldHalfWidth = 20.0f;
inline constexpr float kFieldLength = 200.0f;

}  // namespace bench
