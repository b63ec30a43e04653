// natal-server: the HTTP host of the web module. Loads the module once, serves HTTP with
// host::HttpServer, hands every request to the module's extension entry point on a bounded pool
// of workers, and on SIGINT or SIGTERM stops within its grace period and unloads the module.

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "web/host/extension_module.h"
#include "web/host/host_options.h"
#include "web/host/http_server.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A "Calculate!" builds blocks of a few hundred kilobytes and frees them before it answers. By
  // default glibc raises its mmap and trim thresholds to the largest such block and then keeps
  // that much free memory in the arena of every worker thread that ever calculated; with the
  // thresholds fixed, large blocks are mapped and unmapped and arena tops are trimmed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
  host::Options options;
  if (!host::ParseOptions(argc, argv, options)) {
    host::PrintUsage();
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  // Every connection is a descriptor: allow as many as the hard limit does.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  host::ExtensionModule module;
  if (!module.Load(options.Module)) return 1;
  for (const auto& [name, value] : options.Settings) {
    if (!module.SetSetting(name.c_str(), value.c_str())) {
      std::fprintf(stderr, "natal-server: the module refused the setting %s\n", name.c_str());
      return 2;
    }
  }
  {
    // Takes the stop signals before the module starts, so that one during start-up still unloads.
    host::HttpServer server(options, module);
    NatalExtensionVersion version{};
    if (!module.Start(&version)) {
      std::fprintf(stderr, "natal-server: the module failed to start (see its .err file)\n");
      return 1;
    }
    if (version.Version != NatalInterfaceVersion) {
      std::fprintf(stderr, "natal-server: the module has interface version %u, not %u\n",
                   static_cast<unsigned>(version.Version), static_cast<unsigned>(NatalInterfaceVersion));
      module.Stop(0);
      return 1;
    }
    if (!server.Listen()) {
      module.Stop(0);
      return 1;
    }
    std::printf("natal-server: listening on http://%s/\n", host::HostAndPort(options.Bind, server.Port()).c_str());
    std::fflush(stdout);
    server.Run();
  }
  if (module.Stop(0) == 0) {
    std::fprintf(stderr, "natal-server: stopped, but the module's clean-up failed (see above)\n");
    return 1;
  }
  std::printf("natal-server: stopped\n");
  return 0;
}
