/*
 * Defines the shared settings with the values in force at start.
 */
#include "neural/network_settings.h"

namespace neural {

std::array<uint8_t, 4> ActivationKinds = {0, 1, 0, 0};
double SigmoidGain = 1.0;
double ZeroInputJitter = 0.01;
double InputNoise = 0.0;

}  // namespace neural
