#pragma once
// The module's start-up and unload, its settings, and the answer to one request.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "web/platform/application.h"
#include "web/platform/client_key.h"

namespace web {

struct TModuleSettings {
  std::filesystem::path DataDir;        // towns database, network and model files
  std::string NetworkBaseName = "Natal";  // network file NetworkBaseName.NN1, model file .NN2
  std::filesystem::path HostDir;        // "Metrics.dat", "Portfolio.pdl"; empty: the executable's folder
  std::chrono::milliseconds SessionTimeout{0};  // 0: the controller's
  std::chrono::milliseconds SweepPeriod{60000};
  // 100 new visitors a second for the ten minutes of the timeout; about 8 KiB each
  std::size_t MaxSessions = 60000;
  std::size_t MaxSessionsPerAddress = 1000;  // live sessions of one client (ClientKey)
  int Ipv6PrefixLength = DefaultIpv6PrefixLength;  // the prefix an IPv6 client counts by
};

// The settings in force; changed only before start-up.
TModuleSettings& ModuleSettings();
// Sets one setting from its text: DataDir, NetworkBaseName, HostDir, SessionTimeoutSeconds,
// SweepPeriodSeconds, MaxSessions, MaxSessionsPerAddress, Ipv6PrefixLength. False for an unknown
// name or a bad value.
bool SetModuleSetting(const std::string& name, const std::string& value);
// The host program's folder: HostDir, or the folder of the running executable.
std::filesystem::path HostProgramDir();

// Runs the start-up sequence and starts the application with forms made by make_form. False
// when it failed; "Error: " and the message are then written to the module's ".err" file.
bool ModuleStartup(TIWApplication::FormFactory make_form);
// Answers one request of the started module (503 when it is not started).
THttpResponse ModuleHandle(const THttpRequest& request);
// Frees the sessions, the chart records and runs the clean-up; saves the portfolio. False when
// the portfolio could not be saved (said on standard error).
bool ModuleShutdown();
// The started application, for tests; nullptr when not started.
TIWApplication* ModuleApplication();

}  // namespace web
