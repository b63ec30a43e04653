// Load of the web module through its HTTP host: starts natal-server on an ephemeral port with the
// demo data, opens one session per connection, and prints the requests per second of
//   pages:        GET of the session's page, on every connection at once;
//   "Calculate!": POST of the whole form with the button, on every connection at once, and on one.
//
//   web_load_bench [--connections N] [--seconds S] [--threads T] [--data-dir DIR] [--server FILE]
//                  [--model-events N] [--model kind0|mixed]
// Defaults: 64 connections, 5 seconds per run, the server's own number of workers, the demo data of
// the source tree above the build folder, the natal-server of this build. --model-events N serves
// a model of N events and a network of N inputs written by tools/make_scale_data into a temporary
// folder, with the atlas of the data folder; --model mixed makes it the model of every armed kind
// with wide definitions instead of the kind-0 one. The server's resident size is printed before and
// after the "Calculate!" runs.

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/server_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int connections = 64;
  double seconds = 5.0;
  int threads = 0;
  fs::path dataDir;
  fs::path server;
  int modelEvents = 0;
  bool mixed = false;
};

// The arguments of natal-server on an ephemeral port.
std::vector<std::string> ServerArgs(const Options& o, const fs::path& hostDir) {
  std::vector<std::string> args = {o.server.string(), "--port", "0", "--data-dir", o.dataDir.string(),
                                   "--host-dir", hostDir.string()};
  if (o.threads > 0) args.insert(args.end(), {"--threads", std::to_string(o.threads)});
  return args;
}

struct Connection {
  std::unique_ptr<httplib::Client> client;
  std::string url;
};

const char* const kForm =
    "IWEdit4=1990&IWComboBox1=5&IWEdit2=15&IWEdit3=9%3A30&IWComboBox8=0&IWComboBox2=-1&IWComboBox3=-1"
    "&IWComboBox4=-1&IWEdit1=40.4251&IWComboBox12=0&IWEdit6=74.0023&IWComboBox13=1&IWEdit7=4&IWComboBox14=1"
    "&IW_TRIGGER=&IW_ACTION=IWButton1";

// Runs request on every connection at once for the given time; requests per second.
template <typename Request>
double Rate(std::vector<Connection>& connections, double seconds, Request request, long& failures) {
  std::atomic<long> done{0}, failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  // Each thread gets its own copy of the connection's address, because c ends with its loop turn;
  // no client is shared between threads.
  for (Connection& c : connections)
    threads.emplace_back([&, conn = &c] {
      while (!stop.load(std::memory_order_relaxed)) {
        if (request(*conn)) ++done;
        else ++failed;
      }
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& t : threads) t.join();
  // Taken after the joins, so requests still running at the stop count together with the time they
  // needed.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  failures = failed;
  return static_cast<double>(done) / elapsed;
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown";
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--connections") o.connections = std::max(1, std::atoi(v.c_str()));
    else if (a == "--seconds") o.seconds = std::max(0.5, std::atof(v.c_str()));
    else if (a == "--threads") o.threads = std::max(1, std::atoi(v.c_str()));
    else if (a == "--data-dir") o.dataDir = v;
    else if (a == "--server") o.server = v;
    else if (a == "--model-events") o.modelEvents = std::atoi(v.c_str());
    else if (a == "--model" && (v == "kind0" || v == "mixed")) o.mixed = v == "mixed";
    else return false;
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fputs("usage: web_load_bench [--connections N] [--seconds S] [--threads T] [--data-dir DIR] [--server FILE]"
               " [--model-events N] [--model kind0|mixed]\n",
               stderr);
    return 2;
  }
  const fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
  if (o.server.empty()) o.server = build / "web" / "host" / "natal-server";
  if (o.dataDir.empty()) o.dataDir = build.parent_path() / "data" / "demo";
  const fs::path hostDir = fs::temp_directory_path() / ("natal-load-" + std::to_string(getpid()));
  fs::create_directories(hostDir);
  if (o.modelEvents > 0) {
    const fs::path data = hostDir / "data";
    fs::create_directories(data);
    for (const char* atlas : {"towns.ndx", "towns.nd"}) fs::copy_file(o.dataDir / atlas, data / atlas);
    const std::string command = "'" + (build / "tools" / "make_scale_data").string() + "' '" + data.string() + "' " +
                                std::to_string(o.modelEvents) + (o.mixed ? " --mixed" : "") + " >/dev/null";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "web_load_bench: %s failed\n", command.c_str());
      fs::remove_all(hostDir);
      return 1;
    }
    o.dataDir = data;
  }

  int status = 0;
  {
    testkit::TServerProcess server({ServerArgs(o, hostDir), {}, {}});
    if (server.Port() <= 0) {
      std::fprintf(stderr, "web_load_bench: %s did not start\n", o.server.c_str());
      fs::remove_all(hostDir);
      return 1;
    }
    std::vector<Connection> connections(static_cast<std::size_t>(o.connections));
    for (Connection& c : connections) {
      c.client = std::make_unique<httplib::Client>("127.0.0.1", server.Port());
      c.client->set_keep_alive(true);
      c.client->set_tcp_nodelay(true);
      c.client->set_read_timeout(std::chrono::seconds(60));
      const auto r = c.client->Get("/");
      if (!r || r->status != 303) {
        std::fprintf(stderr, "web_load_bench: no session\n");
        return 1;
      }
      c.url = r->get_header_value("Location");
    }
    const auto page = [](Connection& c) {
      const auto r = c.client->Get(c.url);
      return r && r->status == 200;
    };
    const auto calculate = [](Connection& c) {
      const auto r = c.client->Post(c.url, kForm, "application/x-www-form-urlencoded");
      return r && r->status == 200 && r->body.find("corresponds by") != std::string::npos;
    };

    std::printf("machine: %u hardware threads, %s\n", std::thread::hardware_concurrency(), CpuModel().c_str());
    if (o.threads > 0)
      std::printf("server: %d worker threads; %d connections, %.1f s per run\n", o.threads, o.connections, o.seconds);
    else
      std::printf("server: its default workers; %d connections, %.1f s per run\n", o.connections, o.seconds);
    long failures = 0;
    Rate(connections, 0.5, page, failures);  // warm-up
    const double pages = Rate(connections, o.seconds, page, failures);
    std::printf("pages:        %9.0f requests/s with %d connections (%ld failed)\n", pages, o.connections, failures);
    status |= failures != 0;
    const long residentBefore = testkit::ResidentKiB(server.Pid());
    const double calcs = Rate(connections, o.seconds, calculate, failures);
    std::printf("\"Calculate!\": %9.0f requests/s with %d connections (%ld failed)\n", calcs, o.connections, failures);
    status |= failures != 0;
    std::vector<Connection> one;
    one.push_back(std::move(connections.front()));
    const double single = Rate(one, o.seconds, calculate, failures);
    std::printf("\"Calculate!\": %9.0f requests/s with 1 connection (%ld failed)\n", single, failures);
    status |= failures != 0;
    std::printf("model: %s; server resident %ld KiB before the \"Calculate!\" runs, %ld KiB after\n",
                o.modelEvents > 0 ? (std::to_string(o.modelEvents) + (o.mixed ? " mixed" : "") + " events").c_str() : o.dataDir.c_str(),
                residentBefore, testkit::ResidentKiB(server.Pid()));
    server.Stop(SIGTERM, std::chrono::seconds(60));
  }
  fs::remove_all(hostDir);
  return status;
}
