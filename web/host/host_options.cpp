#include "web/host/host_options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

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

}  // namespace

std::string HostAndPort(const std::string& address, int port) {
  const bool v6 = address.find(':') != std::string::npos;
  return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

void PrintUsage() {
  std::fprintf(stderr,
               "usage: natal-server [--bind ADDR] [--port N] [--threads N] [--io-threads N] [--module FILE]\n"
               "                    [--data-dir DIR] [--host-dir DIR] [--session-timeout S] [--sweep-period S]\n"
               "                    [--max-sessions N] [--max-sessions-per-address N]\n"
               "                    [--head-timeout S] [--body-timeout S] [--keep-alive-timeout S]\n"
               "                    [--write-timeout S] [--grace S] [--max-head-bytes N] [--max-header-fields N]\n"
               "                    [--max-body-bytes N] [--max-connections N] [--max-connections-per-address N]\n"
               "                    [--ipv6-prefix-length N] [--max-waiting-posts-per-address N]\n"
               "                    [--trusted-proxy ADDR]...\n");
}

bool ParseOptions(int argc, char** argv, Options& o) {
  const std::pair<const char*, const char*> passed[] = {{"--data-dir", "DataDir"},
                                                        {"--host-dir", "HostDir"},
                                                        {"--session-timeout", "SessionTimeoutSeconds"},
                                                        {"--sweep-period", "SweepPeriodSeconds"},
                                                        {"--max-sessions", "MaxSessions"},
                                                        {"--max-sessions-per-address", "MaxSessionsPerAddress"}};
  const std::pair<const char*, std::chrono::milliseconds*> durations[] = {
      {"--head-timeout", &o.Limit.HeadTimeout}, {"--body-timeout", &o.Limit.BodyTimeout},
      {"--keep-alive-timeout", &o.Limit.KeepAliveTimeout}, {"--write-timeout", &o.Limit.WriteTimeout},
      {"--grace", &o.Limit.Grace}};
  struct Size {
    const char* flag;
    std::size_t* value;
    long long min, max;
  };
  const Size sizes[] = {{"--max-head-bytes", &o.Limit.MaxHeadBytes, 1024, 1 << 24},
                        {"--max-header-fields", &o.Limit.MaxHeaderFields, 1, 100000},
                        // The module refuses a body above 64 KiB itself; a larger host limit would only
                        // move the 413 into the module.
                        {"--max-body-bytes", &o.Limit.MaxBodyBytes, 0, 64 * 1024},
                        {"--max-connections", &o.Limit.MaxConnections, 1, 10000000},
                        {"--max-connections-per-address", &o.Limit.MaxConnectionsPerAddress, 1, 10000000},
                        {"--max-waiting-posts-per-address", &o.Limit.MaxWaitingPostsPerAddress, 0, 10000000}};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return false;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "natal-server: %s needs a value\n", a.c_str());
      return false;
    }
    const char* v = argv[++i];
    bool known = false;
    long long n = 0;
    if (a == "--bind") {
      o.Bind = v;
      known = true;
    } else if (a == "--port") {
      known = ParseCount(v, 0, 65535, n);
      o.Port = static_cast<int>(n);
    } else if (a == "--threads" || a == "--io-threads") {
      known = ParseCount(v, 1, 1024, n);
      (a == "--threads" ? o.Threads : o.IoThreads) = static_cast<int>(n);
    } else if (a == "--module") {
      o.Module = v;
      known = true;
    } else if (a == "--trusted-proxy") {
      boost::system::error_code ec;
      const auto address = boost::asio::ip::make_address(v, ec);
      known = !ec;
      if (known) o.TrustedProxies.push_back(address.to_string());
    } else if (a == "--ipv6-prefix-length") {
      // The module counts sessions by the same prefix as the host counts connections.
      known = ParseCount(v, web::MinIpv6PrefixLength, web::MaxIpv6PrefixLength, n);
      if (known) {
        o.Limit.Ipv6PrefixLength = static_cast<int>(n);
        o.Settings.emplace_back("Ipv6PrefixLength", std::to_string(n));
      }
    } else {
      for (const auto& [flag, name] : passed)
        if (a == flag) {
          o.Settings.emplace_back(name, v);
          known = true;
        }
      for (const auto& [flag, value] : durations)
        if (a == flag) known = ParseSeconds(v, *value);
      for (const Size& s : sizes)
        if (a == s.flag && ParseCount(v, s.min, s.max, n)) {
          *s.value = static_cast<std::size_t>(n);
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
