#pragma once

namespace astro {

// Marker of a value that was not computed, is missing or failed; compared for exact equality.
inline constexpr double NoValue = 1e10;

}  // namespace astro
