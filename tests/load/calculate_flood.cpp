// One address floods "Calculate!" while a visitor from another address uses the page: the
// visitor's clicks, pages and list changes during the flood against its own alone, in the same
// run, in alternating rounds.
//
//   calculate_flood --data-dir DIR [--connections N] [--rounds R] [--clicks C] [--server FILE]
//                   [--sentences exact|form] [-- HOST OPTIONS...]
//
// The host (natal-server of this build tree, 6 workers) serves the folder's model, network and
// atlas. 127.0.0.1 posts "Calculate!" on N connections (256), one session each, without a pause;
// 127.0.0.3 opens a page, changes the region list and presses "Calculate!" C times per round, once
// alone and once during the flood, R rounds. Every sentence the visitor gets is checked against
// the one computed in this process (--sentences form: only their form, for a network whose
// random input jitter makes the last digits depend on the host's history); the flood's answers
// must be a sentence or the documented 503 with Retry-After.
//
// The verdict counts turns, not time, so that the machine's speed and load do not decide it: for
// each of the visitor's requests during the flood, the flood's sentences answered between its send
// and its answer. Served in turn, a click waits for the flood's POSTs already in the module (at
// most one fewer than the workers) and about one more per round, a page or a list change for
// none; what the flood completes while the visitor waits for a core adds more on a loaded
// machine (up to 35 with the demo's short clicks, 8 cores and 16 busy threads). Served unfairly,
// a request waits behind the flood's whole queue: one sentence per connection. It fails when in
// none of three passes every p90 of these counts is within half the connections. The p90 times
// during the flood against alone are printed as a report: they grow with the machine's load.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "astro/chart_record.h"
#include "tests/load/host_run.h"
#include "tests/support/server_process.h"
#include "tests/web/raw_http.h"
#include "web/form_main.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using web::testing::RawAnswer;
using web::testing::RawConnection;

constexpr const char* kFlooder = "127.0.0.1";
constexpr const char* kVisitor = "127.0.0.3";
constexpr int kWorkers = 6;
constexpr int kPasses = 3;

std::string Get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }
std::string Post(const std::string& path, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Birth(int year, int month, int day, int hour, int minute) {
  return "IWEdit4=" + std::to_string(year) + "&IWComboBox1=" + std::to_string(month) + "&IWEdit2=" + std::to_string(day) +
         "&IWEdit3=" + std::to_string(hour) + "%3A" + std::to_string(minute) +
         "&IWComboBox8=0&IWEdit1=40.43&IWComboBox12=0&IWEdit6=74.00&IWComboBox13=1&IWEdit7=5&IWComboBox14=1";
}
const std::string kClick = "&IW_TRIGGER=&IW_ACTION=IWButton1";

// The result sentence of the page, or an alert's text.
std::string SentenceOf(const std::string& page) {
  const std::size_t at = page.find("Your chart corresponds by ");
  if (at != std::string::npos) {
    std::size_t from = at;
    if (at >= 17 && page.compare(at - 17, 17, "Congratulations! ") == 0) from = at - 17;
    return page.substr(from, page.find('<', at) - from);
  }
  const std::size_t alert = page.find("alert(\"");
  return alert == std::string::npos ? std::string() : "alert: " + page.substr(alert + 7, page.find("\")", alert) - alert - 7);
}

// Per request: its time, and the flood's sentences answered while it waited.
struct Series {
  std::vector<double> ms, overtaken;
};
struct Samples {
  Series click, page, list;
};
const std::pair<const char*, Series Samples::*> kKinds[] = {
    {"\"Calculate!\"", &Samples::click}, {"page", &Samples::page}, {"list change", &Samples::list}};

double P90(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(0.9 * static_cast<double>(v.size() - 1))];
}

// The flood: every connection posts "Calculate!" again as soon as its answer is in, all driven
// by one thread, so that the flood's own client takes little of the machine.
class Flood {
 public:
  // answered counts the flood's sentences.
  Flood(int port, int connections, std::atomic<long>& answered) : port_(port), answered_(answered) {
    for (int i = 0; i < connections; ++i) {
      RawConnection opener(port_, kFlooder);
      std::optional<RawAnswer> a;
      if (opener.Send(Get("/"))) a = opener.Read();
      if (!a || a->Status != 303) {
        ++errors_;
        continue;
      }
      requests_.push_back(Post(a->Header("location"), Birth(1990, 5, 15, 9, 30) + kClick));
    }
    thread_ = std::thread([this] { Loop(); });
  }
  ~Flood() {
    over_ = true;
    thread_.join();
  }
  // Starts the flood, or stops it and returns once every connection has its last answer.
  void Run(bool on) {
    on_ = on;
    if (!on)
      while (busy_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  long Answered() const { return answered_; }
  long Refused() const { return refused_; }
  long Errors() const { return errors_; }
  int Connections() const { return static_cast<int>(requests_.size()); }

 private:
  void Loop() {
    std::vector<std::unique_ptr<RawConnection>> conns(requests_.size());
    std::vector<bool> waiting(requests_.size(), false);
    std::vector<pollfd> fds;
    std::vector<std::size_t> index;
    while (!over_) {
      const bool on = on_;
      if (on) busy_ = true;
      for (std::size_t i = 0; on && i < conns.size(); ++i) {
        if (waiting[i]) continue;
        if (!conns[i]) conns[i] = std::make_unique<RawConnection>(port_, kFlooder);
        waiting[i] = conns[i]->Send(requests_[i]);
        if (!waiting[i]) Fail(0, conns[i]);
      }
      fds.clear();
      index.clear();
      for (std::size_t i = 0; i < conns.size(); ++i)
        if (waiting[i]) {
          fds.push_back({conns[i]->Fd(), POLLIN, 0});
          index.push_back(i);
        }
      if (fds.empty()) {
        busy_ = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (poll(fds.data(), fds.size(), 100) <= 0) continue;
      for (std::size_t k = 0; k < fds.size(); ++k) {
        if (!fds[k].revents) continue;
        const std::size_t i = index[k];
        const auto a = conns[i]->Read(std::chrono::seconds(10));
        waiting[i] = false;
        if (a && a->Status == 200 && a->Body.find("Your chart corresponds by ") != std::string::npos) {
          ++answered_;
        } else if (a && a->Status == 503 && !a->Header("retry-after").empty()) {
          ++refused_;
          conns[i].reset();  // the host closes after it
        } else {
          Fail(a ? a->Status : 0, conns[i]);
        }
      }
    }
  }
  void Fail(int status, std::unique_ptr<RawConnection>& c) {
    if (++errors_ <= 5) std::fprintf(stderr, "calculate_flood: flood answer %d\n", status);
    c.reset();
  }

  const int port_;
  std::vector<std::string> requests_;
  std::atomic<bool> on_{false}, over_{false}, busy_{false};
  std::atomic<long>& answered_;
  std::atomic<long> refused_{0}, errors_{0};
  std::thread thread_;
};

class Visitor {
 public:
  // floodSentences: the flood's sentences answered so far.
  Visitor(int port, const fs::path& dataDir, bool exact, const std::atomic<long>& floodSentences)
      : conn_(port, kVisitor), reference_(dataDir, "Natal"), random_(7), exact_(exact), floodSentences_(floodSentences) {
    std::optional<RawAnswer> a;
    if (conn_.Send(Get("/"))) a = conn_.Read();
    if (a && a->Status == 303) url_ = a->Header("location");
  }
  bool Ok() const { return !url_.empty() && errors_ == 0; }
  long Errors() const { return errors_; }

  // A page, a list change and a click, each timed; the click's sentence checked.
  void Round(Samples& s) {
    if (url_.empty()) return;
    const auto timed = [&](const std::string& request, Series& into) {
      const long before = floodSentences_;
      const auto t0 = Clock::now();
      std::optional<RawAnswer> a;
      if (conn_.Send(request)) a = conn_.Read(std::chrono::seconds(120));
      into.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      into.overtaken.push_back(static_cast<double>(floodSentences_ - before));
      if (!a || a->Status != 200) {
        if (++errors_ <= 5) std::fprintf(stderr, "calculate_flood: visitor got %d\n", a ? a->Status : 0);
        return std::string();
      }
      return a->Body;
    };
    timed(Get(url_), s.page);
    const int region = std::uniform_int_distribution<int>(0, 2)(random_);
    timed(Post(url_, "IWComboBox2=" + std::to_string(region) + "&IW_TRIGGER=IWComboBox2"), s.list);
    const int year = std::uniform_int_distribution<int>(1900, 2020)(random_);
    const int month = std::uniform_int_distribution<int>(0, 11)(random_);
    const int day = std::uniform_int_distribution<int>(1, 28)(random_);
    const int hour = std::uniform_int_distribution<int>(1, 12)(random_);
    const int minute = std::uniform_int_distribution<int>(0, 59)(random_);
    const std::string birth = Birth(year, month, day, hour, minute);
    const std::string page = timed(Post(url_, birth + kClick), s.click);
    if (page.empty()) return;
    const std::string got = SentenceOf(page), expected = exact_ ? Expected(birth) : FormOf(got);
    if (got != expected && ++errors_ <= 5)
      std::fprintf(stderr, "calculate_flood: \"%s\" for %s, expected \"%s\"\n", got.c_str(), birth.c_str(), expected.c_str());
  }

 private:
  // The sentence itself when it has the result's form, else nothing.
  static std::string FormOf(const std::string& sentence) {
    std::string rest = sentence;
    if (rest.starts_with("Congratulations! ")) rest.erase(0, 17);
    double percent = -1;
    char tail[32] = {};
    if (std::sscanf(rest.c_str(), "Your chart corresponds by %lf%% (0-100 scale use%31s", &percent, tail) != 2 ||
        std::string(tail) != "d)" || percent < 0 || percent > 100 || sentence.starts_with("Congratulations! ") != (percent > 80))
      return {};
    return sentence;
  }

  std::string Expected(const std::string& birth) {
    // The typed coordinates are read, the lists only fill them in.
    std::string rest = birth;
    while (!rest.empty()) {
      const std::size_t amp = rest.find('&');
      const std::string pair = rest.substr(0, amp);
      rest = amp == std::string::npos ? std::string() : rest.substr(amp + 1);
      const std::size_t eq = pair.find('=');
      std::string value = pair.substr(eq + 1);
      if (const std::size_t esc = value.find("%3A"); esc != std::string::npos) value.replace(esc, 3, ":");
      if (web::TIWControl* c = reference_.FindControl(pair.substr(0, eq))) c->TakePostedValue(value);
    }
    try {
      reference_.IWButton1Click();
    } catch (const std::exception& e) {
      return std::string("alert: ") + e.what();
    }
    return reference_.IWLabel7.Caption;
  }

  RawConnection conn_;
  web::TformMain reference_;
  std::mt19937 random_;
  const bool exact_;
  const std::atomic<long>& floodSentences_;
  std::string url_;
  long errors_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  fs::path dataDir, server = load::BuildTree() / "web" / "host" / "natal-server";
  int connections = 256, rounds = 40, clicks = 3;
  bool exact = true;
  std::vector<std::string> hostArgs;  // after "--": more options of the host
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--") {
      hostArgs.assign(argv + i + 1, argv + argc);
      argc = i;
    }
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--data-dir") dataDir = v;
    else if (a == "--server") server = v;
    else if (a == "--connections") connections = std::clamp(std::atoi(v.c_str()), 1, 500);
    else if (a == "--rounds") rounds = std::clamp(std::atoi(v.c_str()), 1, 100);
    else if (a == "--clicks") clicks = std::clamp(std::atoi(v.c_str()), 1, 1000);
    else if (a == "--sentences" && (v == "exact" || v == "form")) exact = v == "exact";
    else dataDir.clear(), argc = 0;
  }
  if (dataDir.empty() || argc % 2 != 1) {
    std::fputs("usage: calculate_flood --data-dir DIR [--connections N] [--rounds R] [--clicks C] [--server FILE]"
               " [--sentences exact|form] [-- HOST OPTIONS...]\n", stderr);
    return 2;
  }
  web::testing::RaiseFileLimit();
  astro::AllocateCharts();
  const fs::path hostDir = fs::temp_directory_path() / ("natal-flood-" + std::to_string(getpid()));
  fs::create_directories(hostDir);
  long errors = 0;
  {
    std::vector<std::string> args = {server.string(), "--port", "0", "--data-dir", dataDir.string(),
                                     "--host-dir", hostDir.string(), "--threads", std::to_string(kWorkers)};
    args.insert(args.end(), hostArgs.begin(), hostArgs.end());
    testkit::TServerProcess host({args, hostDir / "server.err", {}});
    if (host.Port() <= 0) {
      std::fprintf(stderr, "calculate_flood: %s did not start\n", server.c_str());
      return 1;
    }
    std::atomic<long> floodSentences{0};
    Visitor visitor(host.Port(), dataDir, exact, floodSentences);
    {
      Flood flood(host.Port(), connections, floodSentences);
      for (int i = 0; i < 3; ++i) {  // warm-up
        Samples ignored;
        visitor.Round(ignored);
      }
      // A shared machine's other work comes in bursts that can stall the visitor while the flood
      // runs on: a measurement is taken again, at most kPasses times, until one is in bounds.
      const double maxOvertaken = std::max(2 * kWorkers, flood.Connections() / 2);
      bool within = false;
      for (int pass = 1; pass <= kPasses && !within && flood.Errors() == 0 && visitor.Errors() == 0; ++pass) {
        Samples alone, flooded;
        for (int r = 0; r < rounds; ++r) {
          for (int c = 0; c < clicks; ++c) visitor.Round(alone);
          flood.Run(true);
          // The flood has filled the host's queues once every connection was answered once.
          const long before = flood.Answered() + flood.Refused();
          while (flood.Answered() + flood.Refused() < before + flood.Connections() && flood.Errors() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          for (int c = 0; c < clicks; ++c) visitor.Round(flooded);
          flood.Run(false);
        }
        std::printf("pass %d: visitor from %s, %d requests each: p90 ms alone / during the flood (ratio);"
                    " the flood's sentences answered while one waited during the flood, p90 / most:\n", pass, kVisitor,
                    rounds * clicks);
        within = true;
        for (const auto& [name, member] : kKinds) {
          const Series &a = alone.*member, &f = flooded.*member;
          const double ratio = P90(a.ms) > 0 ? P90(f.ms) / P90(a.ms) : 0;
          const double overtaken = P90(f.overtaken);
          const double most = f.overtaken.empty() ? 0 : *std::max_element(f.overtaken.begin(), f.overtaken.end());
          std::printf("  %-13s %8.2f %9.2f  (%5.2f)   %4.0f / %4.0f\n", name, P90(a.ms), P90(f.ms), ratio, overtaken, most);
          within = within && overtaken <= maxOvertaken;
        }
      }
      std::printf("flood from %s on %d connections: %ld sentences, %ld refused with 503, %ld errors\n", kFlooder,
                  connections, flood.Answered(), flood.Refused(), flood.Errors());
      errors += flood.Errors();
      if (flood.Answered() == 0) {
        std::fprintf(stderr, "calculate_flood: the flood got no sentence\n");
        ++errors;
      }
      if (!within) {
        std::fprintf(stderr,
                     "calculate_flood: in no pass did every kind have a p90 of at most %.0f of the flood's sentences"
                     " while it waited\n",
                     maxOvertaken);
        ++errors;
      }
    }
    errors += visitor.Errors();
    if (host.Stop(SIGTERM, std::chrono::seconds(60)).value_or(-1) != 0) {
      std::fprintf(stderr, "calculate_flood: the host did not end cleanly\n");
      ++errors;
    }
  }
  astro::ReleaseCharts();
  return load::EndRun("calculate_flood", hostDir, hostDir / "server.err", errors);
}
