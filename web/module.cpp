/*
 * Brings the module up and takes it down around one process-wide application object. Start-up
 * checks the towns database and the network files, loads the host's data and makes the application
 * last, so a non-null application means that the steps before it are done. Shutdown goes the other
 * way: sessions end first, then what they may use is released. One mutex keeps start-up and
 * shutdown apart, while the request path reads the application pointer without it and so counts on
 * running between the two.
 */
#include "web/module.h"

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>

#include "astro/calculation_lock.h"
#include "astro/chart_record.h"
#include "astro/text_utils.h"
#include "atlas/atlas_error.h"
#include "atlas/multi_file.h"
#include "atlas/text_file.h"
#include "atlas/towns.h"
#include "events/metrics.h"
#include "events/model.h"
#include "neural/network_file.h"
#include "neural/network_settings.h"
#include "neural/single_neuro.h"
#include "web/portfolio.h"
#include "web/server_controller.h"

namespace web {
namespace {

// The application is declared after the controller it is given a reference to, so destruction at
// process exit takes the application first.
struct ModuleState {
  std::mutex mutex;  // start-up and unload
  std::optional<TIWServerController> controller;
  std::unique_ptr<TIWApplication> application;
  TPortfolio portfolio;
};

// A function-local static is made at its first use, under the language's own guard, so it does not
// depend on the order in which other files' globals are set up.
ModuleState& State() {
  static ModuleState state;
  return state;
}

bool ParseCount(const std::string& text, long long max, long long& out) {
  // Twelve digits at most keep v below 10^12, so the sum below cannot overflow. Signs and spaces
  // are refused, leading zeros count towards the twelve, and out stays untouched on failure:
  // "0042" gives 42, "-1" gives false.
  if (text.empty() || text.size() > 12) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > max) return false;
  out = v;
  return true;
}

// The module file with the extension ".err".
std::filesystem::path ErrorFile() {
  Dl_info info{};
  // Looking up the address of this very function yields the shared object that contains it, so the
  // file lands beside the module and not beside the host's executable.
  if (dladdr(reinterpret_cast<void*>(&ErrorFile), &info) && info.dli_fname) {
    std::filesystem::path p = info.dli_fname;
    return p.replace_extension(".err");
  }
  return "natal_module.err";
}

void WriteStartupError(const std::string& message) {
  std::ofstream out(ErrorFile(), std::ios::trunc);
  out << "Error: " << message << "\r\n";
  std::fprintf(stderr, "natal: start-up failed: %s\n", message.c_str());
}

// The folder the sessions open the towns database from: the data directory when it holds
// "towns.nd", else the current folder (empty).
std::string AtlasDir(const std::filesystem::path& dataDir) {
  // The slash lets callers append file names directly. An empty data directory stays empty and so
  // already means the current folder.
  std::string dir = dataDir.string();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::error_code ec;
  if (!std::filesystem::exists(dir + "towns.nd", ec)) dir.clear();
  return dir;
}

// The towns database opens, has regions, and every part of its index lies inside "towns.nd"
// (a truncated file leaves parts beyond its end).
void CheckAtlas(const std::filesystem::path& dataDir) {
  const std::string dir = AtlasDir(dataDir);
  const std::string where = dir.empty() ? "the current folder" : dir;
  try {
    std::error_code ec;
    // AtlasDir also returns an empty folder when it found nothing, so the file may be absent from
    // the current folder too.
    if (!std::filesystem::exists(dir + "towns.nd", ec))
      throw atlas::TAtlasError("towns.nd", "not found in " + dataDir.string() + " nor in the current folder");
    const atlas::T_Towns towns(dir);
    if (towns.Regions().empty()) throw atlas::TAtlasError(dir + "towns.ndx", "holds no region");
    const auto lines = atlas::SharedTextFile(dir + "towns.nd")->Lines.size();
    atlas::TMultiFile parts(dir + "towns.nd");
    if (parts.IndexCount() == 0) throw atlas::TAtlasError(parts.FileName(), "has no index of parts");
    const astro::TCharSet at = astro::CharSetOf("@");
    // Each part is opened, as one good part says nothing about the next. With 1000 lines in the
    // file, a part ending at 1000 passes and one ending at 1001 fails; a part that starts where it
    // ends is accepted.
    for (std::size_t i = 0; i < parts.IndexCount(); ++i) {
      const std::string entry = atlas::TMultiFile::UnscrambleLine(parts.IndexEntry(i));
      parts.OpenPart(astro::ExtractWord(1, entry, at));
      if (parts.CurrentLine() < 0 || parts.CurrentLine() > parts.EndLine() ||
          parts.EndLine() > static_cast<int64_t>(lines))
        throw atlas::TAtlasError(parts.FileName(), "index entry \"" + entry + "\" lies outside the file's " +
                                                      std::to_string(lines) + " lines");
    }
  } catch (const atlas::TAtlasError& e) {
    // Atlas errors get the folder added here; other exceptions pass through unchanged to the catch
    // in ModuleStartup.
    throw std::runtime_error("the towns database in " + where + " cannot be used: " + e.what());
  }
}

// The network and the model file read and matched as a click reads them, and kept for the
// clicks; the process-wide network settings that the reading sets are left as they were.
void CheckNetworkAndModel(const std::filesystem::path& dataDir, const std::string& baseName) {
  const std::string file = (dataDir / (baseName + ".NN1")).string();
  // Taken before the settings guard, so that on leaving, also by an exception, the settings are
  // put back while the lock is still held.
  astro::CalculationLock lock;
  const neural::TNetworkSettingsGuard settings;
  try {
    // Constructing the scorer is the whole check and the object is dropped at once; what lasts is
    // held by ScorerFiles() until it is cleared.
    const neural::TSingleNeuro scorer(file, neural::ScorerFiles());
  } catch (const neural::TNetworkFileError& e) {
    throw std::runtime_error(std::string("the network file cannot be used: ") + e.what());
  } catch (const events::TModelFileError& e) {
    throw std::runtime_error(std::string("the model file cannot be used: ") + e.what());
  } catch (const neural::TScorerError& e) {
    throw std::runtime_error(std::string("the network and model files do not fit: ") + e.what());
  }
}

}  // namespace

TModuleSettings& ModuleSettings() {
  static TModuleSettings settings;
  return settings;
}

bool SetModuleSetting(const std::string& name, const std::string& value) {
  TModuleSettings& s = ModuleSettings();
  // A known name with a bad value fails its condition, matches no later name and ends in the final
  // else: "MaxSessions" with "0" parses, fails n > 0 and leaves the old limit in force.
  long long n = 0;
  if (name == "DataDir") s.DataDir = value;
  else if (name == "NetworkBaseName") {
    // Without separators the name cannot lead the network file's path out of DataDir.
    if (value.empty() || value.find_first_of("/\\") != std::string::npos) return false;
    s.NetworkBaseName = value;
  } else if (name == "HostDir") s.HostDir = value;
  else if (name == "SessionTimeoutSeconds" && ParseCount(value, 86400 * 365, n) && n > 0)
    s.SessionTimeout = std::chrono::seconds(n);
  else if (name == "SweepPeriodSeconds" && ParseCount(value, 86400, n) && n > 0)
    s.SweepPeriod = std::chrono::seconds(n);
  else if (name == "MaxSessions" && ParseCount(value, 100000000, n) && n > 0)
    s.MaxSessions = static_cast<std::size_t>(n);
  else if (name == "MaxSessionsPerAddress" && ParseCount(value, 100000000, n) && n > 0)
    s.MaxSessionsPerAddress = static_cast<std::size_t>(n);
  else if (name == "Ipv6PrefixLength" && ParseCount(value, MaxIpv6PrefixLength, n) && n >= MinIpv6PrefixLength)
    s.Ipv6PrefixLength = static_cast<int>(n);
  else return false;
  return true;
}

std::filesystem::path HostProgramDir() {
  const TModuleSettings& s = ModuleSettings();
  if (!s.HostDir.empty()) return s.HostDir;
  std::error_code ec;
  // On Linux this link points to the running executable; when it cannot be read, the current
  // folder stands in.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

bool ModuleStartup(TIWApplication::FormFactory make_form) {
  ModuleState& st = State();
  std::lock_guard lock(st.mutex);
  // A second start is a successful no-op: make_form is dropped and the running application keeps
  // its own.
  if (st.application) return true;
  try {
    const TModuleSettings& s = ModuleSettings();
    CheckAtlas(s.DataDir);
    CheckNetworkAndModel(s.DataDir, s.NetworkBaseName);
    const std::filesystem::path hostDir = HostProgramDir();
    // Problems with the metrics or the portfolio are only logged, whereas a failed check above
    // throws and ends the start-up.
    if (const auto problem = events::StartPlanetaryMetrics((hostDir / "Metrics.dat").string()))
      std::fprintf(stderr, "natal: Metrics.dat not used: %s\n", problem->c_str());
    if (const auto problem = st.portfolio.Load(hostDir / PortfolioFileName))
      std::fprintf(stderr, "natal: Portfolio.pdl not read, the list starts empty: %s\n", problem->c_str());
    astro::AllocateCharts();
    st.controller.emplace();
    TApplicationOptions options;
    options.SessionTimeout = s.SessionTimeout;
    options.SweepPeriod = s.SweepPeriod;
    options.MaxSessions = s.MaxSessions;
    options.MaxSessionsPerAddress = s.MaxSessionsPerAddress;
    options.Ipv6PrefixLength = s.Ipv6PrefixLength;
    // Comes last because the constructor starts the expiry thread and the non-null pointer marks
    // the module as started.
    st.application = std::make_unique<TIWApplication>(*st.controller, std::move(make_form), options);
  } catch (const std::exception& e) {
    // Takes back whatever was reached, the application before its controller. The pointer is null
    // afterwards, so a later call runs the whole sequence again.
    st.application.reset();
    st.controller.reset();
    astro::ReleaseCharts();
    {
      astro::CalculationLock calculation;
      neural::ScorerFiles().Clear();
    }
    st.portfolio.Portfolio.clear();
    events::ReleasePlanetaryMetrics();
    WriteStartupError(e.what());
    return false;
  }
  return true;
}

THttpResponse ModuleHandle(const THttpRequest& request) {
  TIWApplication* app = ModuleApplication();
  if (!app) return {503, {{"Content-Type", "text/plain"}}, "not started\n"};
  return app->Handle(request);
}

TIWApplication* ModuleApplication() { return State().application.get(); }

bool ModuleShutdown() {
  ModuleState& st = State();
  std::lock_guard lock(st.mutex);
  // Without a started application nothing is saved, so a failed start-up, which clears the list,
  // does not overwrite the stored portfolio with an empty one.
  if (!st.application) return true;
  // Ends the sessions and waits for those still being made or swept, so the forms' destroy hooks
  // run before the charts and network files are released.
  st.application->Stop();
  st.application.reset();
  st.controller.reset();
  astro::ReleaseCharts();
  {
    astro::CalculationLock calculation;
    neural::ScorerFiles().Clear();
  }
  // A failed save does not cut the clean-up short; it only turns the result to false.
  const auto problem = st.portfolio.Save(HostProgramDir() / PortfolioFileName);
  if (problem) std::fprintf(stderr, "natal: the portfolio list could not be saved: %s\n", problem->c_str());
  st.portfolio.Portfolio.clear();
  events::ReleasePlanetaryMetrics();
  return !problem;
}

}  // namespace web
