// The network-file reader on arbitrary bytes: it either refuses them with TNetworkFileError and
// leaves the network empty, or accepts them; an accepted network runs a forward pass and writes
// back exactly the bytes it read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "astro/calculation_lock.h"
#include "astro/checked_math.h"
#include "neural/little_endian.h"
#include "neural/network_file.h"
#include "neural/network_file_writer.h"
#include "neural/network_settings.h"
#include "neural/neuro_net.h"

namespace {

class TOnesInput : public neural::TInputAbstract {
 public:
  explicit TOnesInput(int32_t count) : count_(count) {}
  int32_t GetCount() const override { return count_; }
  double GetValue(int32_t i) const override { return i % 3 == 0 ? 0.0 : 1.0; }
  astro::TShortString<255> GetName() const override { return "fuzz"; }

 private:
  int32_t count_;
};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const astro::CalculationLock lock;  // the generator and the network settings
  neural::TNetworkSettingsGuard settings;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream stream(bytes);
  // One network for all runs: every read replaces all it holds.
  static neural::TNeuroNet net(3, nullptr);
  try {
    net.LoadFromStream(stream, "fuzz.NN1");
  } catch (const neural::TNetworkFileError&) {
    for (int32_t L = 1; L <= neural::kMaxLayers; ++L) Check(net.LayerSize(L) == 0);
    return 0;
  }

  neural::TNetworkFileImage image = neural::ImageOfNetwork(net, neural::ActivationKinds);
  std::copy(data, data + neural::kNetworkHeaderBytes, image.Header.begin());
  image.LayerCount = neural::le::GetI32(data + 77);
  const std::vector<uint8_t> written = neural::EncodeNetworkFile(image);
  Check(written.size() <= size && std::equal(written.begin(), written.end(), data));

  TOnesInput input(net.LayerSize(1));
  net.SetInput(&input);
  try {
    net.Compute();
  } catch (const astro::TArithmeticFault&) {
    // Non-finite weights or sums.
  }
  net.SetInput(nullptr);
  return 0;
}
