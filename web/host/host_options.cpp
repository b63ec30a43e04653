#include "web/host/host_options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/address.hpp>

namespace host {
namespace {

bool ParseCount(const char* text, long long min, long long max, long long& out) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
  out = v;
  return true;
}

bool ParseInt(const char* text, long long min, long long max, int& out) {
  long long v = 0;
  if (!ParseCount(text, min, max, v)) return false;
  out = static_cast<int>(v);
  return true;
}

// Seconds, possibly with a fraction ("0.5"), as milliseconds; at least 1 ms, at most a day.
bool ParseSeconds(const char* text, std::chrono::milliseconds& out) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(v >= 0.001 && v <= 86400.0)) return false;
  out = std::chrono::milliseconds(static_cast<long long>(std::llround(v * 1000.0)));
  return true;
}

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

// Options the host reads itself.
struct TOwnOption {
  const char* Flag;
  const char* Value;  // the value's placeholder in the usage
  bool (*Parse)(const char* text, Options& o);
};
const TOwnOption kOwnOptions[] = {
    {"--bind", "ADDR", [](const char* text, Options& o) { o.Bind = text; return true; }},
    {"--port", "N", [](const char* text, Options& o) { return ParseInt(text, 0, 65535, o.Port); }},
    {"--threads", "N", [](const char* text, Options& o) { return ParseInt(text, 1, 1024, o.Threads); }},
    {"--io-threads", "N", [](const char* text, Options& o) { return ParseInt(text, 1, 1024, o.IoThreads); }},
    {"--module", "FILE", [](const char* text, Options& o) { o.Module = text; return true; }},
    // The module counts sessions by the same prefix as the host counts connections.
    {"--ipv6-prefix-length", "N",
     [](const char* text, Options& o) {
       long long n = 0;
       if (!ParseCount(text, web::MinIpv6PrefixLength, web::MaxIpv6PrefixLength, n)) return false;
       o.Limit.Ipv6PrefixLength = static_cast<int>(n);
       o.Settings.emplace_back("Ipv6PrefixLength", std::to_string(n));
       return true;
     }},
};

// Options handed to the module as settings, their text as it stands.
struct TPassedOption {
  const char* Flag;
  const char* Value;
  const char* Setting;
};
const TPassedOption kPassedOptions[] = {{"--data-dir", "DIR", "DataDir"},
                                        {"--host-dir", "DIR", "HostDir"},
                                        {"--session-timeout", "S", "SessionTimeoutSeconds"},
                                        {"--sweep-period", "S", "SweepPeriodSeconds"},
                                        {"--max-sessions", "N", "MaxSessions"},
                                        {"--max-sessions-per-address", "N", "MaxSessionsPerAddress"}};

// Limits in seconds (ParseSeconds).
struct TDurationOption {
  const char* Flag;
  std::chrono::milliseconds Limits::*Value;
};
const TDurationOption kDurationOptions[] = {{"--head-timeout", &Limits::HeadTimeout},
                                            {"--body-timeout", &Limits::BodyTimeout},
                                            {"--keep-alive-timeout", &Limits::KeepAliveTimeout},
                                            {"--write-timeout", &Limits::WriteTimeout},
                                            {"--grace", &Limits::Grace}};

// Limits that count, within [Min, Max].
struct TSizeOption {
  const char* Flag;
  std::size_t Limits::*Value;
  long long Min, Max;
};
const TSizeOption kSizeOptions[] = {
    {"--max-head-bytes", &Limits::MaxHeadBytes, 1024, 1 << 24},
    {"--max-header-fields", &Limits::MaxHeaderFields, 1, 100000},
    // The module refuses a body above 64 KiB itself; a larger host limit would only move the 413
    // into the module.
    {"--max-body-bytes", &Limits::MaxBodyBytes, 0, 64 * 1024},
    {"--max-connections", &Limits::MaxConnections, 1, 10000000},
    {"--max-connections-per-address", &Limits::MaxConnectionsPerAddress, 1, 10000000},
    {"--max-waiting-posts-per-address", &Limits::MaxWaitingPostsPerAddress, 0, 10000000}};

// Repeatable: a reverse proxy whose connections carry the client address in X-Forwarded-For.
constexpr const char* kTrustedProxyFlag = "--trusted-proxy";

}  // namespace

std::string HostAndPort(const std::string& address, int port) {
  const bool v6 = address.find(':') != std::string::npos;
  return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

void PrintUsage() {
  std::vector<std::string> items;
  const auto add = [&items](const char* flag, const char* value) {
    items.push_back(std::string("[") + flag + " " + value + "]");
  };
  for (const TOwnOption& option : kOwnOptions) add(option.Flag, option.Value);
  for (const TPassedOption& option : kPassedOptions) add(option.Flag, option.Value);
  for (const TDurationOption& option : kDurationOptions) add(option.Flag, "S");
  for (const TSizeOption& option : kSizeOptions) add(option.Flag, "N");
  add(kTrustedProxyFlag, "ADDR");
  items.back() += "...";
  const std::string indent(20, ' ');
  std::string text = "usage: natal-server";
  std::size_t lineStart = 0;
  for (const std::string& item : items) {
    if (text.size() - lineStart + 1 + item.size() > 100) {
      text += "\n" + indent;
      lineStart = text.size() - indent.size();
    } else {
      text += ' ';
    }
    text += item;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return false;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "natal-server: %s needs a value\n", a.c_str());
      return false;
    }
    const char* v = argv[++i];
    bool known = false;
    if (a == kTrustedProxyFlag) {
      boost::system::error_code ec;
      const auto address = boost::asio::ip::make_address(v, ec);
      known = !ec;
      if (known) o.TrustedProxies.push_back(address.to_string());
    }
    for (const TOwnOption& option : kOwnOptions)
      if (a == option.Flag) known = option.Parse(v, o);
    for (const TPassedOption& option : kPassedOptions)
      if (a == option.Flag) {
        o.Settings.emplace_back(option.Setting, v);
        known = true;
      }
    for (const TDurationOption& option : kDurationOptions)
      if (a == option.Flag) known = ParseSeconds(v, o.Limit.*option.Value);
    for (const TSizeOption& option : kSizeOptions) {
      long long n = 0;
      if (a == option.Flag && ParseCount(v, option.Min, option.Max, n)) {
        o.Limit.*option.Value = static_cast<std::size_t>(n);
        known = true;
      }
    }
    if (!known) {
      std::fprintf(stderr, "natal-server: bad option %s %s\n", a.c_str(), v);
      return false;
    }
  }
  // Workers only run the module: a page takes tens of microseconds and "Calculate!" is serialised
  // by the calculation lock, so a few workers keep up, and more of them only contend for the
  // pool's queue. Each I/O thread has its own event loop. Measured on 15 cores: 3 or 4 loops with
  // 6 workers serve pages faster than 2 loops, 8 loops or 8 workers.
  const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
  if (o.Threads == 0) o.Threads = static_cast<int>(std::clamp(cores, 2u, 6u));
  if (o.IoThreads == 0) o.IoThreads = static_cast<int>(std::clamp(cores / 4, 2u, 4u));
  if (o.Module.empty()) o.Module = (ExecutableDir().parent_path() / "libnatal_module.so").string();
  return true;
}

}  // namespace host
