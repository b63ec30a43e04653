// Load client of the HTTP host: many browsers at once, each doing what a visitor does: open the
// page, choose a region, a country and a town, change the date, press "Calculate!", and again.
// Every result sentence is checked against the one computed in this process for the same fields.
// Only 127.0.0.1 is addressed, and every run is bounded in browsers, time and requests.
//
//   load_client [--browsers N] [--seconds S] [--max-requests R] [--cycles C] [--bounce PERCENT]
//               [--fresh-connections] [--port P | --server FILE] [--data-dir DIR] [--threads T]
//               [--max-sessions N] [--session-timeout S] [--sweep-period S]
//   load_client --flood [--max-sessions N] [--session-timeout S] [--server FILE] [--data-dir DIR]
//   load_client --burst ADDRESSES [--server FILE] [--data-dir DIR]
//
// Without --port the client starts natal-server of its own build tree on an ephemeral port, with
// the session limits given here (or this client's defaults), and stops it at the end; a sanitizer
// report on its standard error counts as an error. With --port it loads a host already running on
// 127.0.0.1 with the same data folder, whose limits the options must name.
// Every visit opens a session, which the host keeps until it has been idle for the session
// timeout. A visit starts only while the sessions the run may still hold stay below the table's
// size, so that however fast the machine, the run's own sessions never fill the table: a run that
// has used up the table ends there. Any 503 is then an error.
// A browser keeps its connection open from one visit to the next; with --fresh-connections each
// visit comes on a new connection, as a new visitor's would, so that every worker thread of the
// host serves from the first seconds on.
// --flood fills the session table up to --max-sessions, prints the memory per idle session,
// floods the host with new visitors (each must get 503 while a session in use keeps its page),
// then waits for the sweep and checks that new visitors are served again.
// --burst starts the host with its default limits and sends it 1000 new visitors (each on its
// own connection) from each of ADDRESSES loopback addresses 127.0.0.2, 127.0.0.3, ...: every one
// must be given a session (303), resident memory after them must stay within 1 GiB, and one
// more from an address already at its 1000 must get 503.
// The exit status is 0 only when no request failed and every sentence was right.

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "astro/chart_record.h"
#include "tests/load/host_run.h"
#include "tests/load/page_reader.h"
#include "tests/support/server_process.h"
#include "tests/web/raw_http.h"
#include "web/form_main.h"
#include "web/platform/application.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMaxBrowsers = 2000;
constexpr double kMaxSeconds = 86400.0;

struct Options {
  int browsers = 200;
  double seconds = 10.0;
  long maxRequests = 10'000'000;
  int cycles = 2;   // "Calculate!" rounds per visit before the browser leaves
  int bounce = 0;   // percent of visits that leave after choosing a region
  bool freshConnections = false;  // each visit on a new connection
  int port = 0;     // 0: start a host of our own
  fs::path server;
  fs::path dataDir;
  int threads = 0;  // host worker threads; 0: browsers + 8
  // The host's session limits; 0: this client's defaults (main).
  int sessionTimeout = 0;  // seconds
  int sweepPeriod = 0;     // seconds
  int maxSessions = 0;
  bool flood = false;
  int burst = 0;  // addresses of the burst; 0: no burst
};

// ---------------------------------------------------------------------------------------------
// Figures per kind of request.

enum Kind { kNewSession, kPage, kRegion, kCountry, kTown, kCalculate, kKinds };
const char* const kKindNames[kKinds] = {"new visitor", "page", "region", "country", "town", "\"Calculate!\""};

struct Tally {
  std::array<std::vector<float>, kKinds> latency;  // milliseconds of the answered requests
  std::array<long, kKinds> errors{};
};

class Report {
 public:
  void Merge(const Tally& t, long checked) {
    std::lock_guard lock(mutex_);
    for (int k = 0; k < kKinds; ++k) {
      total_.latency[k].insert(total_.latency[k].end(), t.latency[k].begin(), t.latency[k].end());
      total_.errors[k] += t.errors[k];
    }
    checked_ += checked;
  }
  void Error(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (++messages_ <= 10) std::fprintf(stderr, "load_client: %s\n", text.c_str());
  }
  long Errors() const {
    std::lock_guard lock(mutex_);
    long n = 0;
    for (long e : total_.errors) n += e;
    return n;
  }
  long Checked() const {
    std::lock_guard lock(mutex_);
    return checked_;
  }

  void Print(double elapsed) {
    std::lock_guard lock(mutex_);
    std::printf("%-14s %9s %10s %9s %9s %7s\n", "kind", "requests", "per second", "p50 ms", "p99 ms", "errors");
    std::size_t all = 0;
    for (int k = 0; k < kKinds; ++k) {
      std::vector<float>& v = total_.latency[k];
      std::sort(v.begin(), v.end());
      const auto pct = [&v](double p) {
        if (v.empty()) return 0.0;
        return static_cast<double>(v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))]);
      };
      all += v.size();
      std::printf("%-14s %9zu %10.1f %9.2f %9.2f %7ld\n", kKindNames[k], v.size(),
                  static_cast<double>(v.size()) / elapsed, pct(0.50), pct(0.99), total_.errors[k]);
    }
    std::printf("%-14s %9zu %10.1f\n", "all", all, static_cast<double>(all) / elapsed);
  }

 private:
  mutable std::mutex mutex_;
  Tally total_;
  long messages_ = 0;
  long checked_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The sessions the run may still hold in the host's table: one for each visit in progress, and
// each ended visit's until the sweep after its session timeout, with one sweep period more for a
// late sweep.

class SessionBudget {
 public:
  SessionBudget(std::size_t size, Clock::duration hold) : size_(size), hold_(hold) {}

  // Takes a session for a visit; false at once when none can free before the deadline.
  bool Take(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    for (;;) {
      const auto now = Clock::now();
      while (!held_.empty() && held_.top() <= now) held_.pop();
      if (open_ + held_.size() < size_) {
        ++open_;
        return true;
      }
      // With every session held by a visit in progress, the first frees a hold after it ends.
      const auto frees = held_.empty() ? now + hold_ : held_.top();
      if (frees >= deadline) return false;
      changed_.wait_until(lock, frees);
    }
  }
  // Ends a visit: its session, if the host opened one, last answered at lastAnswer.
  void Give(std::optional<Clock::time_point> lastAnswer) {
    std::lock_guard lock(mutex_);
    --open_;
    if (lastAnswer) held_.push(*lastAnswer + hold_);
    changed_.notify_all();
  }

 private:
  const std::size_t size_;
  const Clock::duration hold_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t open_ = 0;
  std::priority_queue<Clock::time_point, std::vector<Clock::time_point>, std::greater<>> held_;
};

// ---------------------------------------------------------------------------------------------
// One browser.

struct Shared {
  const Options& options;
  int port;
  Report& report;
  Clock::time_point deadline;
  SessionBudget budget;
  std::atomic<long> requests{0};
  std::atomic<long> visits{0};
  std::atomic<bool> tableUsedUp{false};  // a browser found no session free before the deadline
  bool Over() const { return Clock::now() >= deadline || requests.load() >= options.maxRequests; }
};

class Browser {
 public:
  Browser(Shared& shared, unsigned seed)
      : shared_(shared), client_("127.0.0.1", shared.port), random_(seed),
        reference_(shared.options.dataDir, "Natal") {
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
    client_.set_connection_timeout(std::chrono::seconds(10));
    client_.set_read_timeout(std::chrono::seconds(300));
    client_.set_write_timeout(std::chrono::seconds(60));
  }

  void Run() {
    while (!shared_.Over() && Visit()) {
    }
    shared_.report.Merge(tally_, checked_);
  }

 private:
  // One visitor from the first page to leaving; false after an error or when the session table
  // has no room for the run before its end.
  bool Visit() {
    if (!shared_.budget.Take(shared_.deadline)) {
      shared_.tableUsedUp = true;
      return false;
    }
    opened_ = false;
    const bool ok = Steps();
    shared_.budget.Give(opened_ ? std::optional(lastAnswer_) : std::nullopt);
    return ok;
  }

  bool Steps() {
    if (shared_.options.freshConnections && visited_) client_.stop();
    visited_ = true;
    ++shared_.visits;
    const auto first = Request(kNewSession, [&] { return client_.Get("/"); });
    if (!first) return false;
    opened_ = first->status == 303;
    if (first->status != 303 || !first->get_header_value("Location").starts_with("/EXEC/"))
      return Fail(kNewSession, "GET / gave " + std::to_string(first->status) + " without a session");
    url_ = first->get_header_value("Location");
    const auto start = Request(kPage, [&] { return client_.Get(url_); });
    if (!start || !Take(kPage, *start)) return false;

    const bool bounce = Percent() < shared_.options.bounce;
    for (int cycle = 0; cycle < shared_.options.cycles && !shared_.Over(); ++cycle) {
      if (!Choose(kRegion, "IWComboBox2", "IWComboBox3")) return false;
      if (bounce) return true;
      if (!page_.Items["IWComboBox3"].empty()) {
        if (!Choose(kCountry, "IWComboBox3", "IWComboBox4")) return false;
        if (!page_.Items["IWComboBox4"].empty() && !Choose(kTown, "IWComboBox4", nullptr)) return false;
      }
      ChangeDate();
      if (!Calculate()) return false;
    }
    return true;
  }

  template <typename Send>
  httplib::Result Request(Kind kind, Send send) {
    ++shared_.requests;
    const auto t0 = Clock::now();
    httplib::Result r = send();
    lastAnswer_ = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(lastAnswer_ - t0).count();
    if (!r) {
      Fail(kind, std::string(kKindNames[kind]) + ": " + httplib::to_string(r.error()));
      return r;
    }
    tally_.latency[kind].push_back(static_cast<float>(ms));
    return r;
  }

  bool Fail(Kind kind, const std::string& text) {
    ++tally_.errors[kind];
    shared_.report.Error(text);
    return false;
  }

  // Takes an answered page: 200, the whole form posting to the session, no alert.
  bool Take(Kind kind, const httplib::Response& r) {
    const std::string what = kKindNames[kind];
    if (r.status != 200) return Fail(kind, what + ": status " + std::to_string(r.status));
    page_ = load::ReadPage(r.body);
    if (!page_.Complete) return Fail(kind, what + ": incomplete page");
    if (!page_.Alert.empty()) return Fail(kind, what + ": alert " + page_.Alert);
    if (page_.Action != url_) return Fail(kind, what + ": the form posts to " + page_.Action);
    return true;
  }

  int Percent() { return std::uniform_int_distribution<int>(0, 99)(random_); }

  // Picks an item of the list and submits the change as the page's script does; the page must
  // show the choice and the next list with no selection.
  bool Choose(Kind kind, const char* list, const char* next) {
    const std::vector<std::string>& items = page_.Items[list];
    if (items.empty()) return Fail(kind, std::string(list) + " has no items");
    const auto index = std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random_);
    page_.Set(list, std::to_string(index));
    const std::string body = load::FormBody(page_, {{"IW_TRIGGER", list}});
    const auto r = Request(kind, [&] { return client_.Post(url_, body, "application/x-www-form-urlencoded"); });
    if (!r || !Take(kind, *r)) return false;
    const std::string* shown = page_.Field(list);
    if (!shown || *shown != std::to_string(index))
      return Fail(kind, std::string(list) + " does not show item " + std::to_string(index));
    if (next) {
      const std::string* after = page_.Field(next);
      if (!after || *after != "-1") return Fail(kind, std::string(next) + " kept a selection");
    }
    return true;
  }

  void ChangeDate() {
    const auto pick = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); };
    page_.Set("IWEdit4", std::to_string(pick(1900, 2020)));
    page_.Set("IWComboBox1", std::to_string(pick(0, 11)));
    page_.Set("IWEdit2", std::to_string(pick(1, 28)));
    char time[32];
    std::snprintf(time, sizeof time, "%d:%02d", pick(1, 12), pick(0, 59));
    page_.Set("IWEdit3", time);
    page_.Set("IWComboBox8", std::to_string(pick(0, 1)));
  }

  // The sentence of the form's own handler (which takes the calculation lock) for the posted
  // fields and the page's lists; an alert's text when it refuses.
  std::string Expected(const load::TPage& posted) {
    for (const char* list : {"IWComboBox2", "IWComboBox3", "IWComboBox4"}) {
      const auto items = posted.Items.find(list);
      if (auto* combo = dynamic_cast<web::TIWComboBox*>(reference_.FindControl(list)))
        combo->Items = items == posted.Items.end() ? std::vector<std::string>{} : items->second;
    }
    for (const auto& [name, value] : posted.Fields)
      if (web::TIWControl* c = reference_.FindControl(name)) c->TakePostedValue(value);
    try {
      reference_.IWButton1Click();
    } catch (const std::exception& e) {
      return std::string("alert: ") + e.what();
    }
    return reference_.IWLabel7.Caption;
  }

  bool Calculate() {
    const load::TPage posted = page_;
    const std::string body = load::FormBody(page_, {{"IW_TRIGGER", ""}, {"IW_ACTION", "IWButton1"}});
    const auto r = Request(kCalculate, [&] { return client_.Post(url_, body, "application/x-www-form-urlencoded"); });
    if (!r || !Take(kCalculate, *r)) return false;
    const std::string expected = Expected(posted);
    ++checked_;
    if (page_.Result != expected)
      return Fail(kCalculate, "wrong sentence for " + body + ": \"" + page_.Result + "\", expected \"" + expected + "\"");
    return true;
  }

  Shared& shared_;
  httplib::Client client_;
  std::mt19937 random_;
  web::TformMain reference_;
  std::string url_;
  load::TPage page_;
  Tally tally_;
  long checked_ = 0;
  bool visited_ = false;
  bool opened_ = false;  // this visit holds a session
  Clock::time_point lastAnswer_{};
};

// ---------------------------------------------------------------------------------------------

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--flood") {
      o.flood = true;
      continue;
    }
    if (a == "--fresh-connections") {
      o.freshConnections = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string v = argv[++i];
    const auto number = [&v](long lo, long hi, auto& out) {
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      if (end == v.c_str() || *end != '\0' || n < lo || n > hi) return false;
      out = static_cast<std::remove_reference_t<decltype(out)>>(n);
      return true;
    };
    bool ok = true;
    if (a == "--browsers") ok = number(1, kMaxBrowsers, o.browsers);
    else if (a == "--seconds") {
      o.seconds = std::atof(v.c_str());
      ok = o.seconds > 0.0 && o.seconds <= kMaxSeconds;
    } else if (a == "--max-requests") ok = number(1, 1'000'000'000, o.maxRequests);
    else if (a == "--cycles") ok = number(1, 1000, o.cycles);
    else if (a == "--bounce") ok = number(0, 100, o.bounce);
    else if (a == "--port") ok = number(1, 65535, o.port);
    else if (a == "--server") o.server = v;
    else if (a == "--data-dir") o.dataDir = v;
    else if (a == "--threads") ok = number(1, 1024, o.threads);
    else if (a == "--session-timeout") ok = number(1, 86400, o.sessionTimeout);
    else if (a == "--sweep-period") ok = number(1, 86400, o.sweepPeriod);
    else if (a == "--max-sessions") ok = number(10, 1'000'000, o.maxSessions);
    else if (a == "--burst") ok = number(1, 250, o.burst);
    else ok = false;
    if (!ok) return false;
  }
  return true;
}

std::vector<std::string> HostArgs(const Options& o, const fs::path& hostDir) {
  std::vector<std::string> args = {"--port", "0", "--data-dir", o.dataDir.string(), "--host-dir", hostDir.string()};
  if (o.burst > 0) return args;  // the host's defaults
  args.insert(args.end(), {"--threads", std::to_string(o.threads)});
  args.insert(args.end(), {"--session-timeout", std::to_string(o.sessionTimeout), "--sweep-period",
                           std::to_string(o.sweepPeriod), "--max-sessions", std::to_string(o.maxSessions)});
  // The browsers stand for visitors of many addresses, but all connect from loopback.
  args.insert(args.end(), {"--max-sessions-per-address", std::to_string(o.maxSessions),
                           "--max-waiting-posts-per-address", "10000"});
  return args;
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown";
}

// The visitors' load for the set time; the number of errors.
long RunVisitors(const Options& o, int port) {
  Report report;
  const auto hold = std::chrono::seconds(o.sessionTimeout + 2 * o.sweepPeriod);
  Shared shared{o, port, report,
                Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds)),
                SessionBudget(static_cast<std::size_t>(o.maxSessions), hold)};
  std::vector<std::unique_ptr<Browser>> browsers;
  std::seed_seq seeds{static_cast<unsigned>(getpid()), static_cast<unsigned>(std::time(nullptr))};
  std::vector<unsigned> seed(static_cast<std::size_t>(o.browsers));
  seeds.generate(seed.begin(), seed.end());
  for (const unsigned s : seed) browsers.push_back(std::make_unique<Browser>(shared, s));
  const auto start = Clock::now();
  {
    std::vector<std::jthread> threads;
    for (auto& b : browsers) threads.emplace_back([&b] { b->Run(); });
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%d browsers, %.1f s, %ld visits, %ld sentences checked\n", o.browsers, elapsed, shared.visits.load(),
              report.Checked());
  if (shared.tableUsedUp)
    std::printf("the run ended when its sessions filled the table (%d, each held %d s from its last answer)\n",
                o.maxSessions, o.sessionTimeout + 2 * o.sweepPeriod);
  report.Print(elapsed);
  if (report.Checked() == 0) {
    std::fprintf(stderr, "load_client: no sentence was checked\n");
    return report.Errors() + 1;
  }
  return report.Errors();
}

// Status of GET / on a fresh connection; 0 when it failed. retryAfter tells whether the answer
// carried Retry-After.
int NewVisitor(int port, bool* retryAfter = nullptr) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(std::chrono::seconds(10));
  c.set_read_timeout(std::chrono::seconds(30));
  const auto r = c.Get("/");
  if (!r) return 0;
  if (retryAfter) *retryAfter = !r->get_header_value("Retry-After").empty();
  return r->status;
}

// Status of GET / from the loopback address source on a new connection; 0 when it failed.
int NewVisitorFrom(int port, const std::string& source) {
  web::testing::RawConnection c(port, source.c_str());
  if (!c.Ok() || !c.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")) return 0;
  const auto answer = c.Read(std::chrono::seconds(60));
  return answer ? answer->Status : 0;
}

// A burst of new visitors with the host's default limits. The number of errors.
long RunBurst(const Options& o, const testkit::TServerProcess& host) {
  constexpr int kPerAddress = 1000;  // the host's default cap of one address
  constexpr long kMaxResidentKiB = 1024 * 1024;
  const int port = host.Port();
  const auto address = [](int i) { return "127.0.0." + std::to_string(2 + i); };
  const long before = testkit::ResidentKiB(host.Pid());
  std::atomic<int> next{0};
  std::atomic<long> given{0}, otherwise{0};
  const auto start = Clock::now();
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 16; ++t)
      threads.emplace_back([&] {
        for (int a; (a = next++) < o.burst;)
          for (int i = 0; i < kPerAddress; ++i) ++(NewVisitorFrom(port, address(a)) == 303 ? given : otherwise);
      });
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const long after = testkit::ResidentKiB(host.Pid());
  const long visitors = static_cast<long>(o.burst) * kPerAddress;
  std::printf("burst: %ld new visitors from %d addresses in %.1f s (%.0f per second): %ld given a session, %ld not\n",
              visitors, o.burst, seconds, static_cast<double>(visitors) / seconds, given.load(), otherwise.load());
  std::printf("resident memory %ld KiB before, %ld KiB after (%.1f MiB); %.1f KiB per session\n", before, after,
              static_cast<double>(after) / 1024.0, static_cast<double>(after - before) / static_cast<double>(visitors));
  long errors = otherwise;
  if (after > kMaxResidentKiB) {
    std::fprintf(stderr, "load_client: resident memory %ld KiB is above 1 GiB\n", after);
    ++errors;
  }
  // The burst fills the default table exactly: the next visitor is refused, the table being full.
  if (const int status = NewVisitorFrom(port, address(0)); status != 503) {
    std::fprintf(stderr, "load_client: a visitor beyond the full table got %d, not 503\n", status);
    ++errors;
  }
  return errors;
}

// The session cap: fill, measure, flood, recover. The number of errors.
long RunFlood(const Options& o, const testkit::TServerProcess& host) {
  const int port = host.Port();
  long errors = 0;
  const auto fail = [&errors](const std::string& text) {
    ++errors;
    std::fprintf(stderr, "load_client: %s\n", text.c_str());
  };

  // One session opened first and in use all along.
  httplib::Client keeper("127.0.0.1", port);
  keeper.set_read_timeout(std::chrono::seconds(120));
  const auto first = keeper.Get("/");
  if (!first || first->status != 303) {
    fail("the first visitor got no session");
    return errors;
  }
  const std::string kept = first->get_header_value("Location");
  if (const auto r = keeper.Get(kept); !r || r->status != 200) fail("the first session's page failed");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long before = testkit::ResidentKiB(host.Pid());

  // The rest of the table, in parallel: every one of them must be accepted.
  const int fill = o.maxSessions - 1;
  std::atomic<int> next{0}, accepted{0};
  const auto fillStart = Clock::now();
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 16; ++t)
      threads.emplace_back([&] {
        while (next++ < fill)
          if (NewVisitor(port) == 303) ++accepted;
      });
  }
  const auto fillEnd = Clock::now();
  const double fillSeconds = std::chrono::duration<double>(fillEnd - fillStart).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long after = testkit::ResidentKiB(host.Pid());
  if (accepted != fill)
    fail(std::to_string(fill - accepted) + " of " + std::to_string(fill) + " visitors below the cap were refused");
  std::printf("session cap %d: filled in %.2f s; resident memory %ld KiB before, %ld KiB after\n", o.maxSessions,
              fillSeconds, before, after);
  std::printf("memory per idle session: %.1f KiB (over %d sessions)\n", static_cast<double>(after - before) / fill,
              fill);

  // The flood: new visitors all refused with 503 and Retry-After, while the kept session serves.
  // No filled session can be freed before it has been idle for the session timeout, so every
  // answer that arrived before fillStart + timeout was given with the table full; later ones may
  // find a slot freed and are not judged. The flood lasts two seconds, or until then, and sends
  // at most kFloodVisitors: each comes on a new connection from 127.0.0.1, and a fast machine's
  // flood would otherwise use up the loopback's ephemeral ports, held in TIME_WAIT for a minute.
  constexpr long kFloodVisitors = 12000;
  const auto judgedUntil = fillStart + std::chrono::seconds(o.sessionTimeout);
  std::atomic<long> refused{0}, otherwise{0}, late{0}, sent{0};
  std::atomic<bool> stop{false};
  const auto floodStart = Clock::now();
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 32; ++t)
      threads.emplace_back([&] {
        do {
          if (sent++ >= kFloodVisitors) break;
          bool retry = false;
          const int status = NewVisitor(port, &retry);
          if (Clock::now() >= judgedUntil) ++late;
          else if (status == 503 && retry) ++refused;
          else ++otherwise;
        } while (!stop);
      });
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        const auto r = keeper.Get(kept);
        if (!r || r->status != 200) {
          ++otherwise;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    std::this_thread::sleep_until(std::min(floodStart + std::chrono::seconds(2), judgedUntil));
    stop = true;
  }
  const double floodSeconds = std::chrono::duration<double>(Clock::now() - floodStart).count();
  std::printf("flood: %ld new visitors refused with 503 in %.1f s (%.0f per second), %ld other answers, "
              "%ld after the session timeout not judged\n",
              refused.load(), floodSeconds, static_cast<double>(refused) / floodSeconds, otherwise.load(), late.load());
  if (refused == 0) fail("no flood answer came within the session timeout; the cap was not tested");
  if (otherwise != 0) fail(std::to_string(otherwise.load()) + " flood answers were not 503 or the kept session failed");

  // Recovery: once the idle sessions are swept, a new visitor is served and calculates.
  const auto waitStart = Clock::now();
  int status = 0;
  while ((status = NewVisitor(port)) != 303 &&
         Clock::now() - waitStart < std::chrono::seconds(o.sessionTimeout * 3 + 10))
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (status != 303) {
    fail("new visitors still refused after the session timeout");
    return errors;
  }
  std::printf("recovered: a new visitor was served %.1f s after the flood (session timeout %d s)\n",
              std::chrono::duration<double>(Clock::now() - waitStart).count(), o.sessionTimeout);
  // Every filled session is swept by now; a few visitors, well below the cap, calculate.
  std::this_thread::sleep_until(fillEnd + std::chrono::seconds(o.sessionTimeout + 2 * o.sweepPeriod + 1));
  Options visit = o;
  visit.browsers = 4;
  visit.seconds = 5.0;
  visit.cycles = 1;
  visit.maxSessions = o.maxSessions - 2;  // the kept session and the one that recovered
  visit.maxRequests = 6L * std::min(20, o.maxSessions - 2);
  errors += RunVisitors(visit, port);
  return errors;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fputs(
        "usage: load_client [--browsers N] [--seconds S] [--max-requests R] [--cycles C] [--bounce PERCENT]\n"
        "                   [--fresh-connections] [--port P | --server FILE] [--data-dir DIR] [--threads T]\n"
        "                   [--max-sessions N] [--session-timeout S] [--sweep-period S]\n"
        "       load_client --flood [--max-sessions N] [--session-timeout S] [--server FILE] [--data-dir DIR]\n"
        "       load_client --burst ADDRESSES [--server FILE] [--data-dir DIR]\n",
        stderr);
    return 2;
  }
  if (o.dataDir.empty()) o.dataDir = fs::path(NATAL_SOURCE_DIR) / "data" / "demo";
  if (o.server.empty()) o.server = load::BuildTree() / "web" / "host" / "natal-server";
  if (o.threads == 0) o.threads = o.flood ? 64 : o.browsers + 8;
  if (o.maxSessions == 0) o.maxSessions = o.flood ? 500 : 10000;
  if (o.sessionTimeout == 0) o.sessionTimeout = o.flood ? 10 : 600;
  if (o.sweepPeriod == 0) o.sweepPeriod = o.flood ? 1 : 60;
  if (o.flood || o.burst > 0) o.port = 0;
  std::printf("machine: %u hardware threads, %s\n", std::thread::hardware_concurrency(), CpuModel().c_str());

  astro::AllocateCharts();
  long errors = 0;
  if (o.port > 0) {
    errors = RunVisitors(o, o.port);
  } else {
    const fs::path hostDir = fs::temp_directory_path() / ("natal-load-" + std::to_string(getpid()));
    fs::create_directories(hostDir);
    const fs::path errFile = hostDir / "server.err";
    {
      std::vector<std::string> args = HostArgs(o, hostDir);
      args.insert(args.begin(), o.server.string());
      testkit::TServerProcess host({std::move(args), errFile, {}});
      if (host.Port() <= 0) {
        std::fprintf(stderr, "load_client: %s did not start\n", o.server.c_str());
        errors = 1;
      } else {
        if (o.burst > 0) std::printf("host: %s, its default limits\n", o.server.c_str());
        else std::printf("host: %s, %d worker threads\n", o.server.c_str(), o.threads);
        errors = o.burst > 0 ? RunBurst(o, host) : o.flood ? RunFlood(o, host) : RunVisitors(o, host.Port());
        if (const int status = host.Stop(SIGTERM, std::chrono::seconds(60)).value_or(-1); status != 0) {
          std::fprintf(stderr, "load_client: the host ended with status %d\n", status);
          ++errors;
        }
      }
    }
    astro::ReleaseCharts();
    return load::EndRun("load_client", hostDir, errFile, errors);
  }
  astro::ReleaseCharts();
  std::printf("%s: %ld errors\n", errors == 0 ? "passed" : "FAILED", errors);
  return errors == 0 ? 0 : 1;
}
