#pragma once
// The network and the model a scorer reads, read afresh or kept between scorings while their
// files stay unchanged.
//
// A kept file is known unchanged by its identity: device, inode, size and the nanosecond
// modification and change times (stat). An in-place rewrite changes the change time, a rename
// over the file the inode, a copy that keeps the modification time (cp -p, rsync -t) still
// gets a new change time, which only the kernel sets, on every write. The change time has the
// granularity of the kernel's coarse clock, so two writes within one tick may leave it equal;
// a file whose change time is less than kSettleTime before the lookup began is therefore read
// but not kept, and any later write gets a later change time. Whatever else a read does, a
// lookup of a kept file does too: a network advances the random generator by its draws and
// sets ActivationKinds.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "events/event_object_sets.h"
#include "events/model.h"
#include "neural/neuro_net.h"

namespace neural {

// A model with the chart and sample objects its events need.
struct TScorerModel {
  events::TEvList Events;
  events::TEventObjects Used;  // events::UsedObjects(Events)
};

// The network file read into a three-layer network with no input source (TNeuroNet::
// LoadFromFile: its draws and activation kinds, its errors).
std::shared_ptr<const TNeuroNet> ReadScorerNetwork(const std::string& fileName);
// The model file read with an empty prefix and no limit (events::TEvList::LoadFromFile).
std::shared_ptr<const TScorerModel> ReadScorerModel(const std::string& fileName);

// What stat tells of a file, enough to see that it was replaced or written.
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedSeconds = 0, ModifiedNanoseconds = 0;
  int64_t ChangedSeconds = 0, ChangedNanoseconds = 0;

  bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file (symbolic links followed); none when stat fails.
std::optional<TFileIdentity> IdentityOf(const std::string& fileName);

// At most one network and one model per file name, each kept while its file's identity stays.
// Not thread-safe: used under the calculation lock, like everything a scoring touches.
class TScorerFileCache {
 public:
  // A file changed less than this before a lookup is not kept: comfortably above the kernel's
  // clock tick and the timestamp granularity of the usual filesystems.
  static constexpr std::chrono::nanoseconds kSettleTime = std::chrono::seconds(2);
  // The wall clock, as the change times count it.
  using Clock = std::function<std::chrono::nanoseconds()>;
  static std::chrono::nanoseconds WallClock();

  explicit TScorerFileCache(Clock clock = WallClock);

  // As ReadScorerNetwork and ReadScorerModel, with the same effects, errors and results; a
  // file whose identity is that of the kept one is not read again.
  std::shared_ptr<const TNeuroNet> Network(const std::string& fileName);
  std::shared_ptr<const TScorerModel> Model(const std::string& fileName);

  // Drops everything kept.
  void Clear();

  // Files read (not found kept) so far.
  uint64_t NetworkReads() const { return networkReads_; }
  uint64_t ModelReads() const { return modelReads_; }
  std::size_t KeptNetworks() const { return networks_.size(); }
  std::size_t KeptModels() const { return models_.size(); }

 private:
  struct TNetworkEntry {
    TFileIdentity Identity;
    std::shared_ptr<const TNeuroNet> Net;
    std::array<uint8_t, 4> Kinds{};
    uint64_t Draws = 0;
  };
  struct TModelEntry {
    TFileIdentity Identity;
    std::shared_ptr<const TScorerModel> Model;
  };

  // Whether a file of this identity, seen after a lookup that began at start, may be kept.
  bool Settled(const TFileIdentity& identity, std::chrono::nanoseconds start) const;

  Clock clock_;
  std::map<std::string, TNetworkEntry> networks_;
  std::map<std::string, TModelEntry> models_;
  uint64_t networkReads_ = 0;
  uint64_t modelReads_ = 0;
};

// The files of the web form's scorings; cleared when the module unloads.
TScorerFileCache& ScorerFiles();

}  // namespace neural
