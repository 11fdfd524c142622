// Random numbers that are a function of where they are used: the draw of
// sample k, dimension d, under seed S is one block of the Philox4x32-10
// counter-based generator (Salmon et al., SC 2011) with the key S and the
// counter (k, d), so that it is the same on every machine, for any number
// of threads and in any shard, and needs no state carried between samples.
#ifndef VORAN_SWEEP_COUNTER_RANDOM_H_
#define VORAN_SWEEP_COUNTER_RANDOM_H_

#include <array>
#include <cstdint>

namespace voran {

using PhiloxBlock = std::array<std::uint32_t, 4>;

// Ten rounds of Philox4x32 on `counter` under `key`.
PhiloxBlock philox4x32(PhiloxBlock counter, std::array<std::uint32_t, 2> key);

// Which use a draw is for: a sample's value, or the shuffle of the strata
// of a Latin hypercube.
enum class DrawStream : std::uint32_t { kValue = 0, kStratumShuffle = 1 };

// 64 random bits for (seed, sample, dimension, stream).
std::uint64_t counterBits(std::uint64_t seed, std::uint64_t sample, std::uint32_t dimension,
                          DrawStream stream);

// A uniform number in the open interval (0, 1): the top 52 bits m of
// counterBits as (2m + 1) / 2^53, exact in double, never 0 or 1, so that a
// transform may take its logarithm.
double counterUniform(std::uint64_t seed, std::uint64_t sample, std::uint32_t dimension,
                      DrawStream stream = DrawStream::kValue);

}  // namespace voran

#endif  // VORAN_SWEEP_COUNTER_RANDOM_H_
