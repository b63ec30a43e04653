// natal-server: the HTTP host of the web module. Loads the module once, hands every request to
// its extension entry point on the server's worker threads and unloads it on SIGINT or SIGTERM.

#include <dlfcn.h>
#include <httplib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "web/isapi.h"

namespace {

struct Options {
  std::string bind = "127.0.0.1";
  int port = 8080;
  int threads = 0;
  std::string module;
  std::vector<std::string> trusted_proxies;  // reverse proxies whose X-Forwarded-For is believed
  std::vector<std::pair<std::string, std::string>> settings;  // passed to the module
};

void Usage() {
  std::fprintf(stderr,
               "usage: natal-server [--bind ADDR] [--port N] [--threads N] [--data-dir DIR]\n"
               "                    [--host-dir DIR] [--module FILE] [--session-timeout SECONDS]\n"
               "                    [--sweep-period SECONDS] [--max-sessions N] [--trusted-proxy ADDR]...\n");
}

bool ParseInt(const char* text, int min, int max, int& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
  out = static_cast<int>(v);
  return true;
}

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

bool ParseArgs(int argc, char** argv, Options& o) {
  const std::pair<const char*, const char*> passed[] = {{"--data-dir", "DataDir"},
                                                        {"--host-dir", "HostDir"},
                                                        {"--session-timeout", "SessionTimeoutSeconds"},
                                                        {"--sweep-period", "SweepPeriodSeconds"},
                                                        {"--max-sessions", "MaxSessions"}};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return false;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "natal-server: %s needs a value\n", a.c_str());
      return false;
    }
    const char* v = argv[++i];
    bool known = true;
    if (a == "--bind") o.bind = v;
    else if (a == "--port") known = ParseInt(v, 0, 65535, o.port);
    else if (a == "--threads") known = ParseInt(v, 1, 1024, o.threads);
    else if (a == "--module") o.module = v;
    else if (a == "--trusted-proxy") o.trusted_proxies.emplace_back(v);
    else {
      known = false;
      for (const auto& [flag, name] : passed)
        if (a == flag) {
          o.settings.emplace_back(name, v);
          known = true;
        }
    }
    if (!known) {
      std::fprintf(stderr, "natal-server: bad option %s %s\n", a.c_str(), v);
      return false;
    }
  }
  if (o.threads == 0) o.threads = static_cast<int>(std::max(8u, std::thread::hardware_concurrency() * 2));
  if (o.module.empty()) o.module = (ExecutableDir().parent_path() / "libnatal_module.so").string();
  return true;
}

// The module's entry points, resolved once.
struct Module {
  void* handle = nullptr;
  SetExtensionSettingFn set_setting = nullptr;
  GetExtensionVersionFn start = nullptr;
  HttpExtensionProcFn serve = nullptr;
  TerminateExtensionFn stop = nullptr;

  bool Load(const std::string& file) {
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "natal-server: cannot load %s: %s\n", file.c_str(), dlerror());
      return false;
    }
    set_setting = reinterpret_cast<SetExtensionSettingFn>(dlsym(handle, "SetExtensionSetting"));
    start = reinterpret_cast<GetExtensionVersionFn>(dlsym(handle, "GetExtensionVersion"));
    serve = reinterpret_cast<HttpExtensionProcFn>(dlsym(handle, "HttpExtensionProc"));
    stop = reinterpret_cast<TerminateExtensionFn>(dlsym(handle, "TerminateExtension"));
    if (!set_setting || !start || !serve || !stop) {
      std::fprintf(stderr, "natal-server: %s lacks the extension entry points\n", file.c_str());
      return false;
    }
    return true;
  }
  ~Module() {
    if (handle) dlclose(handle);
  }
};

struct Exchange {
  httplib::Response* response;
};

void WriteStatus(void* context, int status) { static_cast<Exchange*>(context)->response->status = status; }
void AddHeader(void* context, const char* name, const char* value) {
  static_cast<Exchange*>(context)->response->set_header(name, value);
}
void WriteBody(void* context, const char* data, size_t length) {
  static_cast<Exchange*>(context)->response->body.append(data, length);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A "Calculate!" builds blocks of a few hundred kilobytes and frees them before it answers. By
  // default glibc raises its mmap and trim thresholds to the largest such block and then keeps
  // that much free memory in the arena of every worker thread that ever calculated; with the
  // thresholds fixed, large blocks are mapped and unmapped and arena tops are trimmed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
  Options options;
  if (!ParseArgs(argc, argv, options)) {
    Usage();
    return 2;
  }

  // SIGINT and SIGTERM are taken by one thread that stops the server.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  Module module;
  if (!module.Load(options.module)) return 1;
  for (const auto& [name, value] : options.settings) {
    if (!module.set_setting(name.c_str(), value.c_str())) {
      std::fprintf(stderr, "natal-server: the module refused the setting %s\n", name.c_str());
      return 2;
    }
  }
  NatalExtensionVersion version{};
  if (!module.start(&version)) {
    std::fprintf(stderr, "natal-server: the module failed to start (see its .err file)\n");
    return 1;
  }

  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000);
  server.set_payload_max_length(64 * 1024);
  const int threads = options.threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };

  const auto handler = [&module](const httplib::Request& req, httplib::Response& res) {
    // The module takes the path as a C string: one with a NUL byte would reach it cut short.
    if (req.path.find('\0') != std::string::npos) {
      res.status = 400;
      res.set_content("Bad request\n", "text/plain");
      return;
    }
    std::string headers;
    for (const auto& [name, value] : req.headers) headers += name + ": " + value + "\r\n";
    std::string query;
    for (const auto& [name, value] : req.params) {
      if (!query.empty()) query += '&';
      query += httplib::detail::encode_query_param(name) + "=" + httplib::detail::encode_query_param(value);
    }
    Exchange exchange{&res};
    NatalControlBlock block{};
    block.Method = req.method.c_str();
    block.Path = req.path.c_str();
    block.Query = query.c_str();
    block.Headers = headers.c_str();
    block.Body = reinterpret_cast<const uint8_t*>(req.body.data());
    block.BodyLength = req.body.size();
    block.Context = &exchange;
    block.WriteStatus = WriteStatus;
    block.AddHeader = AddHeader;
    block.WriteBody = WriteBody;
    if (module.serve(&block) != NatalRequestDone && res.status < 400) res.status = 500;
  };
  server.Get(".*", handler);
  server.Post(".*", handler);

  int port = options.port;
  if (port == 0) {
    port = server.bind_to_any_port(options.bind);
    if (port < 0) port = -1;
  } else if (!server.bind_to_port(options.bind, port)) {
    port = -1;
  }
  if (port < 0) {
    std::fprintf(stderr, "natal-server: cannot listen on %s:%d\n", options.bind.c_str(), options.port);
    module.stop(0);
    return 1;
  }
  std::printf("natal-server: listening on http://%s:%d/\n", options.bind.c_str(), port);
  std::fflush(stdout);

  std::atomic<bool> stopping{false};
  std::thread stopper([&server, &stop_signals, &stopping] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    stopping = true;
    server.stop();
  });
  server.listen_after_bind();
  if (!stopping) pthread_kill(stopper.native_handle(), SIGTERM);  // listen ended by itself
  stopper.join();
  module.stop(0);
  std::printf("natal-server: stopped\n");
  return 0;
}
