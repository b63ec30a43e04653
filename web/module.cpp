#include "web/module.h"

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>

#include "astro/chart_record.h"
#include "events/metrics.h"
#include "web/portfolio.h"
#include "web/server_controller.h"

namespace web {
namespace {

struct ModuleState {
  std::mutex mutex;  // start-up and unload
  std::optional<TIWServerController> controller;
  std::unique_ptr<TIWApplication> application;
  TPortfolio portfolio;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

bool ParseCount(const std::string& text, long long max, long long& out) {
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

}  // namespace

TModuleSettings& ModuleSettings() {
  static TModuleSettings settings;
  return settings;
}

bool SetModuleSetting(const std::string& name, const std::string& value) {
  TModuleSettings& s = ModuleSettings();
  long long n = 0;
  if (name == "DataDir") s.DataDir = value;
  else if (name == "NetworkBaseName") {
    if (value.empty() || value.find_first_of("/\\") != std::string::npos) return false;
    s.NetworkBaseName = value;
  } else if (name == "HostDir") s.HostDir = value;
  else if (name == "SessionTimeoutSeconds" && ParseCount(value, 86400 * 365, n) && n > 0)
    s.SessionTimeout = std::chrono::seconds(n);
  else if (name == "SweepPeriodSeconds" && ParseCount(value, 86400, n) && n > 0)
    s.SweepPeriod = std::chrono::seconds(n);
  else if (name == "MaxSessions" && ParseCount(value, 100000000, n) && n > 0)
    s.MaxSessions = static_cast<std::size_t>(n);
  else return false;
  return true;
}

std::filesystem::path HostProgramDir() {
  const TModuleSettings& s = ModuleSettings();
  if (!s.HostDir.empty()) return s.HostDir;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

bool ModuleStartup(TIWApplication::FormFactory make_form) {
  ModuleState& st = State();
  std::lock_guard lock(st.mutex);
  if (st.application) return true;
  try {
    const std::filesystem::path hostDir = HostProgramDir();
    if (const auto problem = events::StartPlanetaryMetrics((hostDir / "Metrics.dat").string()))
      std::fprintf(stderr, "natal: Metrics.dat not used: %s\n", problem->c_str());
    st.portfolio.Load(hostDir / PortfolioFileName);
    astro::AllocateCharts();
    st.controller.emplace();
    const TModuleSettings& s = ModuleSettings();
    TApplicationOptions options;
    options.SessionTimeout = s.SessionTimeout;
    options.SweepPeriod = s.SweepPeriod;
    options.MaxSessions = s.MaxSessions;
    st.application = std::make_unique<TIWApplication>(*st.controller, std::move(make_form), options);
  } catch (const std::exception& e) {
    st.application.reset();
    st.controller.reset();
    astro::ReleaseCharts();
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

void ModuleShutdown() {
  ModuleState& st = State();
  std::lock_guard lock(st.mutex);
  if (!st.application) return;
  st.application->Stop();
  st.application.reset();
  st.controller.reset();
  astro::ReleaseCharts();
  st.portfolio.Save(HostProgramDir() / PortfolioFileName);
  st.portfolio.Portfolio.clear();
  events::ReleasePlanetaryMetrics();
}

}  // namespace web
