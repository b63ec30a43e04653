/*
 * Reads scorer networks and models from disk and keeps them by file name while stat reports the
 * same identity. A lookup takes the clock and the identity first, then answers from its map or
 * reads the file. What it read is stored when a second stat gives the same identity and the change
 * time is old enough. A kept network also replays what reading does to the random generator and
 * ActivationKinds.
 */
#include "neural/scorer_files.h"

#include <sys/stat.h>

#include <utility>

#include "astro/calculation_lock.h"
#include "events/model_evaluate.h"
#include "neural/network_settings.h"
#include "neural/random.h"

namespace neural {

std::shared_ptr<const TNeuroNet> ReadScorerNetwork(const std::string& fileName) {
  auto net = std::make_shared<TNeuroNet>(3, nullptr);
  net->LoadFromFile(fileName);
  return net;
}

std::shared_ptr<const TScorerModel> ReadScorerModel(const std::string& fileName) {
  auto model = std::make_shared<TScorerModel>();
  model->Events.LoadFromFile(fileName, "", 0);
  model->Used = events::UsedObjects(model->Events);
  return model;
}

std::optional<TFileIdentity> IdentityOf(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return std::nullopt;
  TFileIdentity id;
  id.Device = static_cast<uint64_t>(st.st_dev);
  id.Inode = static_cast<uint64_t>(st.st_ino);
  id.Size = static_cast<int64_t>(st.st_size);
  id.ModifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  id.ModifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  id.ChangedSeconds = static_cast<int64_t>(st.st_ctim.tv_sec);
  id.ChangedNanoseconds = static_cast<int64_t>(st.st_ctim.tv_nsec);
  return id;
}

std::chrono::nanoseconds TScorerFileCache::WallClock() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
}

TScorerFileCache::TScorerFileCache(Clock clock) : clock_(std::move(clock)) {}

bool TScorerFileCache::Settled(const TFileIdentity& identity, std::chrono::nanoseconds start) const {
  // With start at 10.5 s the limit is 8.5 s: a change time of 8.4 s is settled, one of exactly 8.5
  // s is not.
  const std::chrono::nanoseconds limit = start - kSettleTime;
  constexpr int64_t kPerSecond = 1'000'000'000;
  const int64_t limitSeconds = limit.count() / kPerSecond;
  const int64_t limitNanoseconds = limit.count() % kPerSecond;
  // Compared field by field: a change time can be any value and is not scaled.
  return std::pair(identity.ChangedSeconds, identity.ChangedNanoseconds) < std::pair(limitSeconds, limitNanoseconds);
}

std::shared_ptr<const TNeuroNet> TScorerFileCache::Network(const std::string& fileName) {
  astro::RequireCalculationLock("TScorerFileCache::Network");
  const std::chrono::nanoseconds start = clock_();
  const std::optional<TFileIdentity> before = IdentityOf(fileName);
  if (const auto kept = networks_.find(fileName); kept != networks_.end()) {
    if (before && kept->second.Identity == *before) {
      SkipRandom(kept->second.Draws);
      ActivationKinds = kept->second.Kinds;
      return kept->second.Net;
    }
    // Erased before the read, so that a read that throws leaves no outdated entry behind.
    networks_.erase(kept);
  }
  std::shared_ptr<const TNeuroNet> net = ReadScorerNetwork(fileName);
  ++networkReads_;
  // The second stat catches a file replaced during the read, whose content could otherwise be kept
  // under the wrong identity. If that stat fails, the empty optional differs from before, and the
  // network is returned without being kept.
  if (before && IdentityOf(fileName) == before && Settled(*before, start))
    networks_[fileName] = {*before, net, ActivationKinds, PerceptronDraws(net->LayerSize(1), net->LayerSize(2), 1)};
  return net;
}

std::shared_ptr<const TScorerModel> TScorerFileCache::Model(const std::string& fileName) {
  const std::chrono::nanoseconds start = clock_();
  const std::optional<TFileIdentity> before = IdentityOf(fileName);
  if (const auto kept = models_.find(fileName); kept != models_.end()) {
    if (before && kept->second.Identity == *before) return kept->second.Model;
    models_.erase(kept);
  }
  std::shared_ptr<const TScorerModel> model = ReadScorerModel(fileName);
  ++modelReads_;
  if (before && IdentityOf(fileName) == before && Settled(*before, start)) models_[fileName] = {*before, model};
  return model;
}

// Scorers that hold a shared pointer keep their network or model alive after this. The read
// counters go on counting and are not reset.
void TScorerFileCache::Clear() {
  networks_.clear();
  models_.clear();
}

TScorerFileCache& ScorerFiles() {
  static TScorerFileCache cache;
  return cache;
}

}  // namespace neural
