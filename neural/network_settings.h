#pragma once
// Process-wide settings of the feed-forward networks. Reading a network file overwrites
// ActivationKinds; every forward pass reads them all. Used under the calculation lock.

#include <array>
#include <cstdint>

namespace neural {

// Activation kind of layers 2, 3, 4 and 5 (index 0 is layer 2): 0 logistic, 1 linear
// 0.25 x + 0.5, 2 linear for x ≥ 0 and logistic below, any other the identity.
extern std::array<uint8_t, 4> ActivationKinds;
// Slope of the logistic activation.
extern double SigmoidGain;
// An input of exactly 0 becomes a uniform random value in [0, ZeroInputJitter).
extern double ZeroInputJitter;
// Amplitude of the uniform random noise added to every other input.
extern double InputNoise;

// Restores the four settings as they were at its construction when it goes out of scope.
class TNetworkSettingsGuard {
 public:
  TNetworkSettingsGuard()
      : kinds_(ActivationKinds), gain_(SigmoidGain), jitter_(ZeroInputJitter), noise_(InputNoise) {}
  ~TNetworkSettingsGuard() {
    ActivationKinds = kinds_;
    SigmoidGain = gain_;
    ZeroInputJitter = jitter_;
    InputNoise = noise_;
  }
  TNetworkSettingsGuard(const TNetworkSettingsGuard&) = delete;
  TNetworkSettingsGuard& operator=(const TNetworkSettingsGuard&) = delete;

 private:
  std::array<uint8_t, 4> kinds_;
  double gain_, jitter_, noise_;
};

}  // namespace neural
