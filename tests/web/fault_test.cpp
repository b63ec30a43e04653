// Faults around the web module in its host: data files missing or damaged at start-up, the
// network and model files changed under a running server, the host killed under load and
// started again, and the portfolio save failing half-way.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "atlas/multi_file.h"
#include "events/model.h"
#include "neural/input_source.h"
#include "neural/network_file_writer.h"
#include "neural/neuro_net.h"
#include "neural/network_settings.h"
#include "tests/support/html_unescape.h"
#include "tests/web/process_support.h"
#include "web/portfolio.h"

namespace web {
namespace {

using namespace web::testing;
using namespace std::chrono_literals;

// Compared whole with the text AnswerOf takes from the page's alert script, so each of the three
// has to match to the final period.
const char* const kNetworkAlert = "The calculation failed: the network file could not be read.";
const char* const kModelAlert = "The calculation failed: the model file could not be read.";
const char* const kFitAlert = "The calculation failed: the network file does not fit the model file.";
// The percentages are not the raw scores: ConstantNetwork(30.0) is shown as 57.14 and
// ConstantNetwork(52.0) as 88.57. Both pairs agree with (score + 10) / 0.7, so a change of that
// scale changes these two sentences.
const char* const kSentence30 = "Your chart corresponds by 57.14% (0-100 scale used)";
const char* const kSentence52 = "Congratulations! Your chart corresponds by 88.57% (0-100 scale used)";

// New York, 15 June 1990, 9:30 AM, typed coordinates; "Calculate!" pressed.
const char* const kCalculateBody =
    "IWEdit4=1990&IWComboBox1=5&IWEdit2=15&IWEdit3=9%3A30&IWComboBox8=0&IWEdit1=40.43&IWComboBox12=0"
    "&IWEdit6=74.00&IWComboBox13=1&IWEdit7=5&IWComboBox14=1&IW_TRIGGER=&IW_ACTION=IWButton1";


// What one "Calculate!" shows the visitor. A part the page does not hold stays empty, so an empty
// Alert stands for a page without an alert script.
struct Answer {
  int Status = 0;  // 0: no answer
  std::string Label, Alert;
};

// Finds both texts by plain search in the page, without parsing the HTML. A request that got no
// response gives the default Answer, so callers see a broken connection as Status 0.
Answer AnswerOf(const httplib::Result& r) {
  Answer a;
  if (!r) return a;
  a.Status = r->status;
  const std::string& body = r->body;
  // The label is what lies between the end of the opening tag and the next "</span>", with
  // entities decoded: id="IWLabel7">a &amp; b</span> gives "a & b".
  if (const auto at = body.find("id=\"IWLabel7\""); at != std::string::npos) {
    const auto open = body.find('>', at), close = body.find("</span>", at);
    if (open != std::string::npos && close != std::string::npos) a.Label = testkit::HtmlUnescape(body.substr(open + 1, close - open - 1));
  }
  // The length is the position of the closing text less the start and the length of the head.
  // Unlike the label, the alert is taken as it stands, without unescaping.
  const std::string head = "<script>alert(\"";
  if (const auto at = body.find(head); at != std::string::npos)
    a.Alert = body.substr(at + head.size(), body.find("\");</script>", at) - at - head.size());
  return a;
}

// One browser with its session.
class Visitor {
 public:
  // A request that runs into one of these limits yields no response, which ends as false from Open
  // or as Status 0 from Calculate.
  explicit Visitor(int port) : client_("127.0.0.1", port) {
    client_.set_read_timeout(60s);
    client_.set_connection_timeout(5s);
  }
  // Has to succeed before Calculate, which posts to the address stored here. The client does not
  // follow redirects by itself, so the 303 is visible and its Location can be kept.
  bool Open() {
    const auto r = client_.Get("/");
    if (!r || r->status != 303) return false;
    url_ = r->get_header_value("Location");
    const auto page = client_.Get(url_);
    return page && page->status == 200;
  }
  Answer Calculate() { return AnswerOf(client_.Post(url_, kCalculateBody, "application/x-www-form-urlencoded")); }

 private:
  httplib::Client client_;
  std::string url_;
};

// Searches for the opening words instead of comparing the start, because a high score puts
// "Congratulations! " before them. The number itself is not checked.
bool IsSentence(const std::string& s) {
  return s.find("Your chart corresponds by ") != std::string::npos && s.ends_with("% (0-100 scale used)");
}

// Counts in the demo folder, not in a test's own copy, so the result stays right while a test
// damages its files.
int DemoEventCount() {
  events::TEvList model;
  model.LoadFromFile((DemoDir() / "Natal.NN2").string());
  return model.Count();
}

// A network for the demo model with the same score for every chart: the output weighs only a
// hidden neuron without links (logistic of 0: 0.5), so the score is 100 (0.25 (0.5 w) + 0.5).
std::string ConstantNetwork(double score) {
  const neural::TNetworkSettingsGuard settings;
  const int32_t events = DemoEventCount();
  neural::TInputSimple source(events);
  neural::TNeuroNet net(3, &source);
  // The input layer is as wide as the demo model has events; a network of another width would
  // bring the fit alert instead of a score.
  const std::array<int32_t, 3> sizes = {events, 1, 1}, capacities = {1, 1, 1};
  net.CreateLayers(sizes, capacities);
  for (int32_t j = 1; j <= events; ++j) net.AddLink(1, j, 1, j, 1.0);
  // The formula above solved for w. Score 30: (0.3 - 0.5) / 0.25 / 0.5 = -1.6, and back 100 (0.25
  // (0.5 * -1.6) + 0.5) = 30. Score 52 gives 0.16; score 50 gives 0.
  net.AddLink(2, 1, 3, 1, (score / 100.0 - 0.5) / 0.25 / 0.5);
  testkit::TTempDir dir;
  neural::WriteNetworkFile((dir / "n.NN1").string(), neural::ImageOfNetwork(net, {0, 1, 0, 0}));
  // The bytes are read into the returned string before the temporary folder is removed with the
  // file.
  return ReadFile(dir / "n.NN1");
}

// The model text cut before the section that starts nearest its middle: fewer events than the
// network has inputs.
std::string ModelWithoutItsSecondHalf() {
  const std::string model = ReadFile(DemoDir() / "Natal.NN2");
  // Cuts at the first line starting with "[" at or after the middle, so the sections before it
  // stay whole. The text is thus still readable as a model and fails by its event count, not by
  // its form.
  return model.substr(0, model.find("\n[", model.size() / 2));
}

// The atlas container with its first index entry's line numbers replaced by words.
std::string AtlasWithDamagedIndex() {
  std::string nd = ReadFile(DemoDir() / "towns.nd");
  const std::size_t end = nd.find('\n');
  // The same function serves both ways: applied once it makes the entry readable, applied again
  // below it restores the stored form.
  std::string entry = atlas::TMultiFile::UnscrambleLine(nd.substr(0, end));
  entry = entry.substr(0, entry.find('@')) + "@one@two";
  // The rest is appended from the line break on, so the entry stays a line of its own even though
  // its length may have changed.
  return atlas::TMultiFile::UnscrambleLine(entry) + nd.substr(end);
}

// A keep beyond the size of the file returns all of it, and then nothing is damaged.
std::string Truncated(const fs::path& file, std::size_t keep) { return ReadFile(file).substr(0, keep); }

// One way to spoil a fresh copy of the demo data, with the words that must turn up in the error
// entry.
struct StartCase {
  const char* name;
  std::function<void(const fs::path& data)> damage;
  const char* says;  // a part of the ".err" entry
};

TEST(FaultTest, DamagedDataFilesStopTheStartWithAnErrEntry) {
  const StartCase cases[] = {
      {"network missing", [](const fs::path& d) { fs::remove(d / "Natal.NN1"); }, "Natal.NN1"},
      {"network empty", [](const fs::path& d) { WriteFile(d / "Natal.NN1", ""); }, "the network file cannot be used"},
      {"network cut", [](const fs::path& d) { WriteFile(d / "Natal.NN1", Truncated(d / "Natal.NN1", 5000)); },
       "the network file cannot be used"},
      {"network of text", [](const fs::path& d) { WriteFile(d / "Natal.NN1", std::string(4000, 'x')); },
       "Natal.NN1"},
      {"model missing", [](const fs::path& d) { fs::remove(d / "Natal.NN2"); }, "the model file cannot be used"},
      {"model of bytes", [](const fs::path& d) { WriteFile(d / "Natal.NN2", std::string(3000, '\x01')); },
       "the model file cannot be used"},
      {"model cut", [](const fs::path& d) { WriteFile(d / "Natal.NN2", ModelWithoutItsSecondHalf()); },
       "the network and model files do not fit"},
      {"towns.nd missing", [](const fs::path& d) { fs::remove(d / "towns.nd"); }, "towns.nd: not found"},
      {"towns.ndx missing", [](const fs::path& d) { fs::remove(d / "towns.ndx"); }, "towns.ndx"},
      {"towns.ndx empty", [](const fs::path& d) { WriteFile(d / "towns.ndx", ""); }, "towns.ndx: holds no region"},
      {"towns.nd cut", [](const fs::path& d) { WriteFile(d / "towns.nd", Truncated(d / "towns.nd", 200000)); },
       "lies outside the file"},
      {"towns.nd index damaged", [](const fs::path& d) { WriteFile(d / "towns.nd", AtlasWithDamagedIndex()); },
       "has no integer line numbers"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New folders for each case, so neither the damage nor an error entry carries over to the next
    // one.
    testkit::TTempDir data, host, module;
    CopyDemoData(data.Path());
    c.damage(data.Path());
    // The module's own copy, so that its ".err" file is this case's.
    fs::copy_file(ModuleLibrary(), module / "libnatal_module.so");
    ServerProcess s({data.Path(), host.Path(), module / "libnatal_module.so", {}});
    // Port 0 means that the output ended without a listening line; the exit status 1 then tells an
    // orderly refusal from a crash, which would give no status.
    EXPECT_EQ(s.Port(), 0) << s.Output();
    EXPECT_EQ(s.Wait(30s), std::optional<int>(1)) << s.Output();
    const std::string err = ReadFile(module / "libnatal_module.err");
    // rfind with position 0 tests only the start: the entry has to open the file.
    EXPECT_EQ(err.rfind("Error: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    // A refused start must not create a portfolio either.
    EXPECT_FALSE(fs::exists(host / "Portfolio.pdl"));
  }
}

// A running server on its own copy of the demo data. The folders belong to the fixture and not to
// the process, so a test can restart the server and find the same files.
class FaultWhileRunning : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyDemoData(data_.Path());
    Start();
  }
  void TearDown() override {
    // The server ends cleanly (under the sanitizers: without a finding).
    if (server_ && server_->Port() > 0) {
      // For a server the test has already stopped, this gives the stored status again.
      EXPECT_EQ(server_->Stop(SIGTERM), std::optional<int>(0)) << server_->Output();
    }
  }
  void Start(std::vector<std::string> extra = {}) {
    // The old process has to be gone first. Without this line make_unique would start the new
    // server before the assignment destroys the old one, and both would share the host folder and
    // perhaps the port.
    server_.reset();
    server_ = std::make_unique<ServerProcess>(ServerProcess::Options{data_.Path(), host_.Path(), {}, std::move(extra)});
    ASSERT_GT(server_->Port(), 0) << server_->Output();
  }
  fs::path Data(const char* name) const { return data_ / name; }

  // Declared before server_, hence destroyed after it: the process has ended when its folders are
  // removed.
  testkit::TTempDir data_, host_;
  std::unique_ptr<ServerProcess> server_;
};

// Written in place (truncated, then filled) or renamed over the file.
void Replace(const fs::path& file, const std::string& bytes, bool rename) {
  // In place, a reader can meet an empty or half-filled file. The rename swaps the whole file at
  // once, and the ".new" file lies in the same folder so that both are on one file system.
  if (!rename) return WriteFile(file, bytes);
  WriteFile(file.string() + ".new", bytes);
  fs::rename(file.string() + ".new", file);
}

TEST_F(FaultWhileRunning, ChangedNetworkOrModelGivesTheAlertOrTheNewResult) {
  Visitor v(server_->Port());
  ASSERT_TRUE(v.Open());
  const std::string original = v.Calculate().Label;
  ASSERT_TRUE(IsSentence(original)) << original;
  // Taken before the first case, as the source of the damaged versions and for putting the files
  // back after each case.
  const std::string network = ReadFile(Data("Natal.NN1")), model = ReadFile(Data("Natal.NN2"));
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    bool rename;
    const char* alert;     // empty: the sentence below
    const char* sentence;  // nullptr: the label stays as it was
  };
  // Each case changes one file and leaves the other original. A constant network has the demo
  // model's event count and so gives a sentence; the shortened model is readable but too small,
  // hence the fit alert and not the model alert.
  const Case cases[] = {
      {"network cut in place", "Natal.NN1", network.substr(0, network.size() / 2), false, kNetworkAlert, nullptr},
      {"network emptied", "Natal.NN1", "", false, kNetworkAlert, nullptr},
      {"network cut in its header", "Natal.NN1", network.substr(0, 80), true, kNetworkAlert, nullptr},
      {"network renamed over", "Natal.NN1", ConstantNetwork(30.0), true, "", kSentence30},
      {"network written in place", "Natal.NN1", ConstantNetwork(52.0), false, "", kSentence52},
      {"model cut", "Natal.NN2", ModelWithoutItsSecondHalf(), false, kFitAlert, nullptr},
      {"model emptied", "Natal.NN2", "", false, kModelAlert, nullptr},
      {"model of bytes", "Natal.NN2", std::string(3000, '\x01'), true, kModelAlert, nullptr},
  };
  // The label expected next. A failed calculation keeps the previous sentence beside the alert, so
  // it changes only when a case brings a sentence of its own.
  std::string label = original;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replace(Data(c.file), c.bytes, c.rename);
    const Answer a = v.Calculate();
    EXPECT_EQ(a.Status, 200);
    EXPECT_EQ(a.Alert, c.alert);
    if (c.sentence) label = c.sentence;
    EXPECT_EQ(a.Label, label);
    // The originals back: the original sentence again.
    Replace(Data("Natal.NN1"), network, true);
    Replace(Data("Natal.NN2"), model, true);
    const Answer back = v.Calculate();
    EXPECT_EQ(back.Alert, "");
    EXPECT_EQ(back.Label, original);
    label = original;
  }
}

// While one thread rewrites the files in place, without pause, every "Calculate!" gets a page:
// a sentence or one of the alerts, never a failed request.
TEST_F(FaultWhileRunning, FilesRewrittenDuringCalculationsNeverFailARequest) {
  const std::string network = ReadFile(Data("Natal.NN1")), model = ReadFile(Data("Natal.NN2"));
  const std::string other = ConstantNetwork(30.0);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // The remainders 2 and 3 bring every pairing of the two networks with the whole and the cut
    // model within six rounds: round 0 writes the other network and the cut model, round 1 both
    // originals, round 2 the other network and the whole model, round 3 the original network and
    // the cut model.
    for (int i = 0; !stop; ++i) {
      WriteFile(Data("Natal.NN1"), i % 2 ? network : other);
      WriteFile(Data("Natal.NN2"), i % 3 ? model : model.substr(0, model.size() / 3));
    }
  });
  const std::set<std::string> alerts = {kNetworkAlert, kModelAlert, kFitAlert};
  std::vector<std::thread> visitors;
  std::atomic<int> pages{0}, bad{0};
  const auto end = std::chrono::steady_clock::now() + 4s;
  for (int i = 0; i < 4; ++i)
    visitors.emplace_back([&] {
      Visitor v(server_->Port());
      if (!v.Open()) {
        ++bad;
        return;
      }
      // For 4 s, and on a slow machine until five pages came.
      while (std::chrono::steady_clock::now() < end || pages <= 4) {
        const Answer a = v.Calculate();
        // Without an alert the label must be a sentence, with whatever number, since either
        // network may have been read. With an alert, its text must be one of the three known ones.
        const bool fine = a.Status == 200 && (a.Alert.empty() ? IsSentence(a.Label) : alerts.count(a.Alert) == 1);
        if (!fine) {
          ADD_FAILURE() << "status " << a.Status << ", alert \"" << a.Alert << "\", label \"" << a.Label << "\"";
          ++bad;
        }
        ++pages;
      }
    });
  // The visitors finish before the writer is told to stop, so the files keep changing under every
  // one of their requests.
  for (std::thread& t : visitors) t.join();
  stop = true;
  writer.join();
  EXPECT_EQ(bad, 0);
  EXPECT_GT(pages, 4);
  // The writer may have ended on the cut model or the other network; the originals return before
  // the last check.
  Replace(Data("Natal.NN1"), network, true);
  Replace(Data("Natal.NN2"), model, true);
  Visitor after(server_->Port());
  ASSERT_TRUE(after.Open());
  EXPECT_TRUE(IsSentence(after.Calculate().Label));
}

// The order of a directory listing is unspecified, so comparing the result is dependable for a
// single name. It shows whether a save or a kill left an additional file behind.
fs::path::string_type Listing(const fs::path& dir) {
  fs::path::string_type names;
  for (const auto& e : fs::directory_iterator(dir)) names += e.path().filename().native() + " ";
  return names;
}

TEST_F(FaultWhileRunning, KilledUnderLoadItStartsAgainAndServesAtOnce) {
  std::string portfolio;
  for (int i = 0; i < 2000; ++i) portfolio += "person " + std::to_string(i) + "|1.1.1950|\r\n";
  // The server from SetUp ends before the list is written, so that it cannot touch the new file;
  // the next Start then runs with it.
  ASSERT_EQ(server_->Stop(SIGTERM), std::optional<int>(0));
  WriteFile(host_ / "Portfolio.pdl", portfolio);
  Start();
  const int port = server_->Port();
  std::string sentence;
  {
    Visitor v(port);
    ASSERT_TRUE(v.Open());
    sentence = v.Calculate().Label;
    ASSERT_TRUE(IsSentence(sentence)) << sentence;
  }
  std::atomic<bool> stop{false};
  std::atomic<int> served{0};
  std::vector<std::thread> load;
  for (int i = 0; i < 8; ++i)
    load.emplace_back([&] {
      // Failed attempts are not counted as errors here, because the kill is meant to break
      // requests that are under way.
      while (!stop) {
        Visitor v(port);
        if (v.Open() && IsSentence(v.Calculate().Label)) ++served;
      }
    });
  while (served < 8) std::this_thread::sleep_for(10ms);
  // The threads are still sending when the kill comes; stop is set only afterwards.
  EXPECT_EQ(server_->Stop(SIGKILL), std::nullopt);  // ended by the signal
  stop = true;
  for (std::thread& t : load) t.join();
  // The list must have survived byte for byte, with no partial file beside it.
  EXPECT_EQ(ReadFile(host_ / "Portfolio.pdl"), portfolio);
  EXPECT_EQ(Listing(host_.Path()), "Portfolio.pdl ");

  // Again on the same port: the first request is served, no retry.
  Start({"--port", std::to_string(port)});
  EXPECT_EQ(server_->Port(), port);
  Visitor v(port);
  ASSERT_TRUE(v.Open());
  // The sentence from before the kill, given to the first visitor after the restart.
  EXPECT_EQ(v.Calculate().Label, sentence);
  ASSERT_EQ(server_->Stop(SIGTERM), std::optional<int>(0)) << server_->Output();
  EXPECT_EQ(ReadFile(host_ / "Portfolio.pdl"), portfolio);
  EXPECT_EQ(Listing(host_.Path()), "Portfolio.pdl ");
}

// A save that cannot be finished (the file size limit is hit half-way) leaves the old list and
// says why.
TEST(FaultTest, APortfolioSaveThatFailsLeavesTheOldFile) {
  testkit::TTempDir host;
  const fs::path file = host / "Portfolio.pdl";
  const std::string old = "first\r\nsecond\r\n";
  WriteFile(file, old);
  TPortfolio portfolio;
  std::string expected;
  // 20000 lines come to 228,890 bytes, well above the limit of 65,536 set below, so the save has
  // to break off part-way.
  for (int i = 0; i < 20000; ++i) {
    portfolio.Portfolio.push_back("line " + std::to_string(i));
    expected += portfolio.Portfolio.back() + "\r\n";
  }
  // The limit is set in a child process, so it ends with the child and the parent can save the
  // same list afterwards.
  const pid_t child = fork();
  if (child == 0) {
    // By default this signal ends the process; ignored, the write fails with an error that Save
    // can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto problem = portfolio.Save(file);
    // Status 0 only when Save returned the expected reason; success or another reason gives 3.
    // _exit leaves at once, without running the exit handlers inherited from the test program.
    _exit(problem && problem->find("(File too large)") != std::string::npos ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(file), old);
  EXPECT_EQ(Listing(host.Path()), "Portfolio.pdl ");
  // Without the limit the new list replaces the old one whole.
  EXPECT_EQ(portfolio.Save(file), std::nullopt);
  EXPECT_EQ(ReadFile(file), expected);
  EXPECT_EQ(Listing(host.Path()), "Portfolio.pdl ");
  // A folder that does not exist: nothing written, nothing thrown, the reason returned.
  const auto missing = portfolio.Save(host / "missing" / "Portfolio.pdl");
  // Has to be an ASSERT, because the next line reads the text.
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->find("(No such file or directory)"), std::string::npos) << *missing;
  EXPECT_FALSE(fs::exists(host / "missing"));
}

}  // namespace
}  // namespace web
