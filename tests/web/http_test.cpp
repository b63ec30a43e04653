// The web module behind its HTTP host: natal-server runs as a child process on an ephemeral port
// with a data folder of its own, and httplib::Client plays the browser.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "astro/calculation_lock.h"
#include "astro/chart_record.h"
#include "astro/packed_person.h"
#include "astro/settings.h"
#include "astro/tables.h"
#include "astro/text_utils.h"
#include "astro/time_scales.h"
#include "atlas/towns.h"
#include "events/metrics.h"
#include "events/model.h"
#include "neural/input_source.h"
#include "neural/network_file_writer.h"
#include "neural/network_settings.h"
#include "neural/random.h"
#include "neural/single_neuro.h"
#include "tests/support/html_unescape.h"
#include "tests/web/process_support.h"
#include "web/form_main.h"
#include "web/platform/text_encoding.h"

namespace web {
namespace {

using namespace web::testing;
using namespace std::chrono_literals;

// Plays the form as a browser would: a page is fetched, its controls are parsed out of the HTML,
// some are changed, the whole set is posted back and the answer is parsed again. Where a test
// needs the right sentence for a chart, it works it out in this process from the same data folder
// that the server was given. The fixture copies the demo data for each test, so a test may rename
// or overwrite files while the server runs. A browser has to be opened before it submits, because
// the post goes to the session address stored by opening.
constexpr const char* kPolicy = "Referrer-Policy";
// Events of the demo model: the network has one input per event.
int DemoEventCount() {
  // Loaded once, on the first call, and from the source tree rather than the test's copy. A test
  // that shortens or moves its own Natal.NN2 therefore does not change this count.
  static const int count = [] {
    events::TEvList model;
    model.LoadFromFile(std::string(NATAL_SOURCE_DIR) + "/data/demo/Natal.NN2");
    return model.Count();
  }();
  return count;
}


// Letters, digits and "-_.~" stay as they are and any other byte becomes %XX, so "9:30" is posted
// as "9%3A30" and a space as "%20", not "+". The loop variable is unsigned because isalnum needs a
// non-negative value, and because a negative char would print as more than two hex digits and
// overrun the four bytes of buf.
std::string FormEncode(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

struct Option {
  // Value is the raw attribute, an item index as text or "-1" for the no-selection choice; Text is
  // already unescaped.
  std::string Value, Text;
  bool Selected = false;
};

// The controls of one rendered page, as a browser sees them.
struct Page {
  // Stays 0 when no HTTP answer arrived, since Browser then returns a default Page. The order of
  // the three fields matters: Browser fills them by position.
  int Status = 0;
  std::string Body;
  httplib::Headers Headers;

  // The text between the first `open` after `from` and the next `close`; nullopt when missing.
  std::optional<std::string> Between(std::size_t from, const std::string& open, const std::string& close) const {
    // A `from` of npos stays npos and ends in nullopt, so callers can pass the result of a failed
    // Body.find straight in without checking it first.
    const std::size_t a = from == std::string::npos ? from : Body.find(open, from);
    if (a == std::string::npos) return std::nullopt;
    const std::size_t b = Body.find(close, a + open.size());
    if (b == std::string::npos) return std::nullopt;
    return Body.substr(a + open.size(), b - a - open.size());
  }
  std::string Edit(const std::string& id) const {
    // Anchored on the opening of the tag up to the closing quote of the id, so IWEdit1 cannot
    // match a longer id that begins the same way. It also ties the test to the order of the
    // attributes type, class, id. A missing control gives a text such as "<no IWEdit1>", which
    // then shows up in the failed comparison instead of looking like an empty edit.
    const auto v = Between(Body.find("<input type=\"text\" class=\"iwedit\" id=\"" + id + "\""), " value=\"", "\"");
    return v ? testkit::HtmlUnescape(*v) : "<no " + id + ">";
  }
  std::vector<Option> Options(const std::string& id) const {
    std::vector<Option> options;
    // With a missing list both positions are npos and the loop does not start. Otherwise `end`
    // keeps the search inside this list: after its last option the next find returns an option of
    // a later list or npos, and neither is below `end`.
    std::size_t at = Body.find("<select class=\"iwcombo\" id=\"" + id + "\"");
    const std::size_t end = Body.find("</select>", at);
    while (at != std::string::npos && (at = Body.find("<option value=\"", at)) < end) {
      // 15 is the length of `<option value="`. For `<option value="5" selected>June</option>` the
      // value is "5", the text between the closing quote and ">" is " selected", which must match
      // exactly to set the flag, and the text is "June".
      const std::size_t quote = Body.find('"', at + 15);
      const std::size_t close = Body.find('>', quote);
      const std::size_t stop = Body.find("</option>", close);
      options.push_back({Body.substr(at + 15, quote - at - 15), testkit::HtmlUnescape(Body.substr(close + 1, stop - close - 1)),
                         Body.compare(quote + 1, close - quote - 1, " selected") == 0});
      // Moves past this option; without it the next find would return the same one again.
      at = stop;
    }
    return options;
  }
  // The items of a list without its "-- No Selection --" choice.
  std::vector<std::string> Items(const std::string& id) const {
    std::vector<std::string> items;
    for (const Option& o : Options(id))
      if (o.Value != "-1") items.push_back(o.Text);
    return items;
  }
  // The selected item index; -1 with the "-- No Selection --" choice.
  int Selected(const std::string& id) const {
    // The result is the option's value, not its position in the page, so the no-selection choice
    // does not shift the indexes. -2 means that no option is marked or that the list is missing,
    // which keeps a broken page apart from a list with nothing chosen.
    for (const Option& o : Options(id))
      if (o.Selected) return std::stoi(o.Value);
    return -2;
  }
  int IndexOf(const std::string& id, const std::string& prefix) const {
    // Matches by prefix because long names are shortened in the lists, and the first match in list
    // order wins. -1 means not found. Posted back, -1 is the no-selection choice, so a test that
    // needs the item checks for a result of at least 0 first.
    for (const Option& o : Options(id))
      if (o.Value != "-1" && o.Text.rfind(prefix, 0) == 0) return std::stoi(o.Value);
    return -1;
  }
  std::string Label(const std::string& id) const {
    const auto v = Between(Body.find("<span class=\"iwlabel\" id=\"" + id + "\""), ">", "</span>");
    return v ? testkit::HtmlUnescape(*v) : "<no " + id + ">";
  }
  // The text is returned as it stands in the script, without unescaping. An empty string means
  // that the page has no alert.
  std::string Alert() const { return Between(0, "<script>alert(\"", "\");</script>").value_or(""); }
  std::string Header(const std::string& name) const {
    // httplib compares header names without regard to case, so "Location" and "location" find the
    // same entry. A missing header reads as an empty string.
    const auto it = Headers.find(name);
    return it == Headers.end() ? std::string() : it->second;
  }
};

// Submit walks these two arrays to build a post. A control that is not listed here is not sent,
// and a change given for an unlisted name is silently ignored, so a new control of the form has to
// be added.
const char* const kEdits[] = {"IWEdit4", "IWEdit2", "IWEdit3", "IWEdit1", "IWEdit6", "IWEdit7"};
const char* const kLists[] = {"IWComboBox1",  "IWComboBox8",  "IWComboBox2", "IWComboBox3",
                              "IWComboBox4",  "IWComboBox12", "IWComboBox13", "IWComboBox14"};

// One browser: its own connection and session.
class Browser {
 public:
  explicit Browser(int port) : client_("127.0.0.1", port) {
    client_.set_read_timeout(30s);
    client_.set_write_timeout(30s);
    client_.set_connection_timeout(5s);
  }

  // Starts a session and loads its page.
  Page Open() {
    // httplib does not follow redirects unless told to, so the 303 itself is seen here and its
    // Location becomes the session address. With another status, such as 503 when the host is
    // full, or with no answer, an empty Page with Status 0 comes back and url_ keeps its former
    // value.
    const auto r = client_.Get("/");
    if (!r || r->status != 303) return {};
    url_ = r->get_header_value("Location");
    return Get(url_);
  }
  Page Get(const std::string& path) {
    // The session address is left alone, so a browser can fetch a foreign or forged path and still
    // post to its own session afterwards.
    const auto r = client_.Get(path);
    return r ? Page{r->status, r->body, r->headers} : Page{};
  }
  Page PostRaw(const std::string& path, const std::string& body) {
    const auto r = client_.Post(path, body, "application/x-www-form-urlencoded");
    return r ? Page{r->status, r->body, r->headers} : Page{};
  }
  // Submits the whole form as the browser shows it, with the changed values; trigger names the
  // list whose change submits, or "IWButton1" for the button.
  Page Submit(const Page& page, const std::map<std::string, std::string>& changes, const std::string& trigger) {
    // Values not named in `changes` come from the page passed in, not from the latest answer.
    // Tests that build on an earlier step must therefore pass on the page which that step
    // returned; passing an older page again posts its old values again, which some tests use to
    // repeat a calculation.
    std::string body;
    const auto add = [&body](const std::string& name, const std::string& value) {
      if (!body.empty()) body += '&';
      body += FormEncode(name) + "=" + FormEncode(value);
    };
    for (const char* edit : kEdits) {
      const auto c = changes.find(edit);
      add(edit, c != changes.end() ? c->second : page.Edit(edit));
    }
    for (const char* list : kLists) {
      const auto c = changes.find(list);
      // A list with nothing chosen is posted as "-1", the value of its no-selection choice.
      add(list, c != changes.end() ? c->second : std::to_string(page.Selected(list)));
    }
    // The two kinds of submit are told apart by these fields: a list's change posts its name in
    // IW_TRIGGER, the button posts an empty IW_TRIGGER and adds IW_ACTION. An empty `trigger`
    // posts the values while naming neither, which stores edits without asking for a calculation.
    const bool button = trigger == "IWButton1";
    add("IW_TRIGGER", button ? "" : trigger);
    if (button) add("IW_ACTION", "IWButton1");
    return PostRaw(url_, body);
  }
  Page Calculate(const Page& page, const std::map<std::string, std::string>& changes = {}) {
    return Submit(page, changes, "IWButton1");
  }
  const std::string& Url() const { return url_; }
  // For tests that need the bare answer: Open turns a refusal into Status 0, so a 503 can be
  // checked only through the client itself.
  httplib::Client& Client() { return client_; }

 private:
  httplib::Client client_;
  std::string url_;
};

// The sentence the scorer gives in this process for birth data, with the house system the form
// would choose or the one given.
std::string DirectSentence(const fs::path& dataDir, astro::TBirthData birth, uint8_t houseSystem) {
  // The house system and the topocentric flag are process-wide settings, so the lock comes before
  // the guards that change them. Locals are destroyed in reverse order, so the guards end while
  // the lock is still held; declaring the lock later would turn that round.
  astro::CalculationLock lock;
  const astro::SettingGuard<uint8_t> houses(astro::HouseSystem, houseSystem);
  const astro::SettingGuard<uint8_t> topocentric(astro::Topocentric, 0);
  const neural::TRandomStateGuard random;
  neural::TSingleNeuro scorer((dataDir / "Natal.NN1").string());
  astro::TPackedPerson person;
  astro::PackPerson(person, birth);
  person.Text = "";
  scorer.Compute({person});
  // The wording and the mapping to a percentage come from the form's own function, so a comparison
  // with this result checks the score behind the sentence. The literal sentences in
  // TheScoreMapsOntoThePercentage check the mapping itself.
  return TformMain::ResultSentence(scorer.Scores().Get(0));
}

astro::TBirthData BirthOf(int32_t year, int32_t month, int32_t day, double time, double latitude, double longitude,
                          double zone) {
  // Values are in the scorer's notation, not the form's: the month counts from 1 while the month
  // list counts from 0, the time is hours.minutes (9:30 is 9.30), the coordinates are
  // degrees.minutes, and south, west and zones west of Greenwich are negative. New York in summer
  // time is thus about 40.42, -74.00 and zone -4.
  astro::TBirthData b;
  b.Year = year;
  b.Month = month;
  b.Day = day;
  b.Time = time;
  b.Latitude = latitude;
  b.Longitude = longitude;
  b.Zone = zone;
  return b;
}

// The sentence of the form itself, in this process, for the posted values.
std::string FormSentence(const fs::path& dataDir, const std::map<std::string, std::string>& values) {
  // Bypasses HTTP and parsing of the request: each value goes straight to its control, in the
  // order of the names in the map, and the button's handler is called directly. The result of
  // FindControl is used unchecked, so each name must be a control of the form.
  const neural::TRandomStateGuard random;
  TformMain form(dataDir, "Natal");
  for (const auto& [name, value] : values) form.FindControl(name)->TakePostedValue(value);
  form.IWButton1Click();
  return form.IWLabel7.Caption;
}

// A network for the demo model whose score is the same for every chart: the output neuron
// weighs only a hidden neuron without links (logistic of 0: 0.5), so the score is
// 100 (0.25 (0.5 w) + 0.5).
void WriteConstantNetwork(const fs::path& file, double score) {
  // The input layer gets one neuron per event, as a network has to fit the model it is used with;
  // the hidden and output layers have one neuron each.
  const int32_t events = DemoEventCount();
  neural::TInputSimple source(events);
  neural::TNeuroNet net(3, &source);
  const std::array<int32_t, 3> sizes = {events, 1, 1}, capacities = {1, 1, 1};
  net.CreateLayers(sizes, capacities);
  for (int32_t j = 1; j <= events; ++j) net.AddLink(1, j, 1, j, 1.0);
  // The weight solves the formula above for w. For a score of 30 it is (0.3 - 0.5) / 0.25 / 0.5 =
  // -1.6, and back again 100 (0.25 (0.5 * -1.6) + 0.5) = 30. Scores below 0 or above 100 work too,
  // which the tests of the limits need: 75 gives w = 2, and -5 gives w = -4.4.
  net.AddLink(2, 1, 3, 1, (score / 100.0 - 0.5) / 0.25 / 0.5);
  neural::WriteNetworkFile(file.string(), neural::ImageOfNetwork(net, {0, 1, 0, 0}));
}

// The result sentence: an optional "Congratulations! ", then the percentage by "%5.2f".
bool IsSentence(std::string s) {
  // 17 is the length of "Congratulations! " with its trailing space.
  if (s.rfind("Congratulations! ", 0) == 0) s.erase(0, 17);
  const std::string head = "Your chart corresponds by ", tail = "% (0-100 scale used)";
  // The length is checked first: otherwise the start of the tail could wrap below zero, and head
  // and tail could overlap in a short text.
  if (s.size() < head.size() + tail.size() || s.rfind(head, 0) != 0 || s.compare(s.size() - tail.size(), tail.size(), tail))
    return false;
  const std::string number = s.substr(head.size(), s.size() - head.size() - tail.size());
  // "%5.2f" pads to five characters, so 7.14 is " 7.14" and 57.14 fills the width. 100.00 is the
  // one six-character value allowed. A negative number or a "nan" fails the character checks
  // below.
  if (number == "100.00") return true;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return number.size() == 5 && (number[0] == ' ' || digit(number[0])) && digit(number[1]) && number[2] == '.' &&
         digit(number[3]) && digit(number[4]);
}

bool IsSessionUrl(const std::string& url) {
  // 38 is the six characters of "/EXEC/" plus an id of 32 lowercase hex digits.
  return url.size() == 38 && url.rfind("/EXEC/", 0) == 0 &&
         url.find_first_not_of("0123456789abcdef", 6) == std::string::npos;
}

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The charts are allocated for the scoring done in this process; the server is another
    // process. It is not started here, so that a test can first place files or choose its
    // arguments through Start.
    astro::AllocateCharts();
    CopyDemoData(data_.Path());
  }
  void TearDown() override {
    // The server ends cleanly (under the sanitizers: without a finding).
    if (server_ && server_->Port() > 0) {
      // A test that runs a ServerProcess of its own leaves server_ empty and must check the exit
      // status itself.
      EXPECT_EQ(server_->Stop(SIGTERM), std::optional<int>(0)) << server_->Output();
    }
    // Runs after a failed test body as well, so each AllocateCharts of SetUp is paired.
    astro::ReleaseCharts();
  }
  void Start(std::vector<std::string> extra = {}) {
    // The new process is created before the assignment destroys the old object. A test that starts
    // twice therefore stops the first server itself, or two servers would share the host folder.
    // The options are filled by position.
    server_ = std::make_unique<ServerProcess>(ServerProcess::Options{data_.Path(), host_.Path(), {}, std::move(extra)});
    ASSERT_GT(server_->Port(), 0) << server_->Output();
  }
  Browser NewBrowser() const { return Browser(server_->Port()); }
  // A page with a calculated chart of New York on 15 June 1990, 9:30 AM.
  Page NewYork(Browser& b) {
    // Takes three posts because each list is filled by the answer to the one before: the country
    // index can be looked up only after the region was posted, and the town index only after the
    // country. The date goes first since the zone filled in with the town depends on it. Month
    // index 5 is June. The returned page has the coordinates filled in; pressing the button is
    // left to the caller.
    Page p = b.Open();
    p = b.Submit(p, {{"IWEdit4", "1990"}, {"IWComboBox1", "5"}, {"IWEdit2", "15"}, {"IWEdit3", "9:30"},
                     {"IWComboBox8", "0"}, {"IWComboBox2", std::to_string(p.IndexOf("IWComboBox2", "America"))}},
                 "IWComboBox2");
    p = b.Submit(p, {{"IWComboBox3", std::to_string(p.IndexOf("IWComboBox3", "United States"))}}, "IWComboBox3");
    return b.Submit(p, {{"IWComboBox4", std::to_string(p.IndexOf("IWComboBox4", "New York"))}}, "IWComboBox4");
  }

  testkit::TTempDir data_, host_;
  std::unique_ptr<ServerProcess> server_;
};

// The first page of a session: today's date and time on the 12-hour clock, and the regions.
struct Today {
  // Month counts from 0 and Pm is 0 or 1, so both compare directly with the selected indexes of
  // their lists.
  std::string Year, Day, Time;
  int Month, Pm;
};
Today TodayNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // Hours 0 and 12 both show as 12: five past midnight is "12:05" with Pm 0, 13:05 is "1:05" with
  // Pm 1. Minutes keep two digits, the hour has no leading zero.
  const int h = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char time[16];
  std::snprintf(time, sizeof time, "%d:%02d", h, t.tm_min);
  return {std::to_string(t.tm_year + 1900), std::to_string(t.tm_mday), time, t.tm_mon, t.tm_hour >= 12 ? 1 : 0};
}

TEST_F(HttpTest, ANewSessionShowsTodayAndTheRegions) {
  Start();
  Browser b = NewBrowser();
  // The clock is read on both sides of the request, as a minute or midnight may pass while the
  // page is made; the page has to match one of the two readings.
  const Today before = TodayNow();
  const Page p = b.Open();
  const Today after = TodayNow();
  ASSERT_EQ(p.Status, 200);
  EXPECT_TRUE(IsSessionUrl(b.Url())) << b.Url();
  EXPECT_EQ(p.Header("Cache-Control"), "no-store");
  EXPECT_EQ(p.Header(kPolicy), "no-referrer");
  EXPECT_EQ(p.Header("Content-Type"), "text/html; charset=utf-8");
  const Today shown{p.Edit("IWEdit4"), p.Edit("IWEdit2"), p.Edit("IWEdit3"), p.Selected("IWComboBox1"),
                    p.Selected("IWComboBox8")};
  const auto same = [&shown](const Today& t) {
    return shown.Year == t.Year && shown.Day == t.Day && shown.Time == t.Time && shown.Month == t.Month &&
           shown.Pm == t.Pm;
  };
  EXPECT_TRUE(same(before) || same(after)) << shown.Year << "-" << shown.Month + 1 << "-" << shown.Day << " "
                                           << shown.Time << (shown.Pm ? " PM" : " AM") << ", expected "
                                           << before.Time;
  const atlas::T_Towns towns(data_.Path().string());
  EXPECT_EQ(p.Items("IWComboBox2"), towns.Regions());
  EXPECT_EQ(p.Selected("IWComboBox2"), -1);
  EXPECT_TRUE(p.Items("IWComboBox3").empty());
  EXPECT_TRUE(p.Items("IWComboBox4").empty());
  EXPECT_EQ(p.Label("IWLabel7"), "...");
  EXPECT_NE(p.Body.find(">Calculate!</button>"), std::string::npos);
}

TEST_F(HttpTest, EachBrowserHasASessionAndFormOfItsOwn) {
  Start();
  Browser a = NewBrowser(), b = NewBrowser();
  Page pa = a.Open();
  const Page pb = b.Open();
  ASSERT_EQ(pa.Status, 200);
  ASSERT_EQ(pb.Status, 200);
  EXPECT_NE(a.Url(), b.Url());
  pa = a.Submit(pa, {{"IWEdit4", "1911"}, {"IWComboBox2", "1"}}, "IWComboBox2");
  EXPECT_EQ(pa.Edit("IWEdit4"), "1911");
  EXPECT_FALSE(pa.Items("IWComboBox3").empty());
  const Page again = b.Get(b.Url());
  // Compared with b's own first page rather than with today's date, so a minute or day that passes
  // meanwhile does not matter. It would fail if the 1911 posted by the other browser had reached
  // this form.
  EXPECT_EQ(again.Edit("IWEdit4"), pb.Edit("IWEdit4"));
  EXPECT_TRUE(again.Items("IWComboBox3").empty());
  // A session that does not exist is answered with a page that says so and starts a new one.
  const Page unknown = a.Get("/EXEC/0123456789abcdef0123456789abcdef");
  EXPECT_EQ(unknown.Status, 404);
  EXPECT_NE(unknown.Body.find("expired or does not exist"), std::string::npos);
  EXPECT_NE(unknown.Body.find("<a href=\"/\">"), std::string::npos);
}

std::string Shortened(const std::string& text, std::size_t n) {
  // The limit n includes the two dots: with 18, sixteen characters stay, as in "St Pierre &
  // Miqu..". It must be at least 2. Callers cut before converting to UTF-8, while a character is
  // still one byte, so no character is split.
  return text.size() <= n ? text : text.substr(0, n - 2) + "..";
}

TEST_F(HttpTest, TheListsFillOneAnotherAndTheTownFillsTheCoordinates) {
  Start();
  Browser b = NewBrowser();
  Page p = b.Open();
  atlas::T_Towns towns(data_.Path().string());
  const int america = p.IndexOf("IWComboBox2", "America");
  ASSERT_GE(america, 0);
  p = b.Submit(p, {{"IWEdit4", "1990"}, {"IWComboBox1", "6"}, {"IWEdit2", "15"}, {"IWComboBox2", std::to_string(america)}},
               "IWComboBox2");
  // The same selection is made in a town table opened by the test, so the expected names come from
  // the data and not from a fixed list.
  towns.LoadCountries(america);
  std::vector<std::string> countries;
  for (const std::string& c : towns.Countries()) countries.push_back(Cp1251ToUtf8(Shortened(c, 18)));
  EXPECT_EQ(p.Items("IWComboBox3"), countries);
  EXPECT_NE(std::find(countries.begin(), countries.end(), "St Pierre & Miqu.."), countries.end());
  // No two countries read the same in the list.
  const std::vector<std::string> shownCountries = p.Items("IWComboBox3");
  // Shortening could make two long names equal; a set drops duplicates, so a smaller set reveals
  // it.
  EXPECT_EQ(std::set<std::string>(shownCountries.begin(), shownCountries.end()).size(), shownCountries.size());
  EXPECT_NE(std::find(countries.begin(), countries.end(), "Virgin Is. (UK)"), countries.end());
  EXPECT_EQ(p.Selected("IWComboBox3"), -1);
  EXPECT_TRUE(p.Items("IWComboBox4").empty());

  const int us = p.IndexOf("IWComboBox3", "United States");
  ASSERT_GE(us, 0);
  p = b.Submit(p, {{"IWComboBox3", std::to_string(us)}}, "IWComboBox3");
  towns.LoadTowns(us);
  std::vector<std::string> names;
  for (const std::string& line : towns.Towns()) {
    // A line carries more than the name: what stands before "@" is shown, and a line without "@"
    // is taken whole. The conversion to the Windows code page comes first, then the cut to 24,
    // then UTF-8.
    const std::string text = astro::DosToWinText(line);
    names.push_back(Cp1251ToUtf8(Shortened(text.substr(0, text.find('@')), 24)));
  }
  EXPECT_EQ(p.Items("IWComboBox4"), names);
  EXPECT_EQ(p.Selected("IWComboBox4"), -1);

  // New York in July 1990 keeps summer time: 4 hours west.
  const int ny = p.IndexOf("IWComboBox4", "New York");
  ASSERT_GE(ny, 0);
  p = b.Submit(p, {{"IWComboBox4", std::to_string(ny)}}, "IWComboBox4");
  // The list index can be used on Towns() directly, as the check above has shown that both have
  // the same order.
  const atlas::TTownPlace place =
      towns.FindTown(towns.Towns()[static_cast<std::size_t>(ny)], astro::DateToCenturies(1990, 7, 15, 12.0));
  ASSERT_TRUE(place.Found);
  // The sign is dropped because the form shows it as a choice in a separate N/S, E/W list.
  const auto shown = [](double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", std::fabs(x));
    return std::string(buf);
  };
  EXPECT_EQ(p.Edit("IWEdit1"), shown(place.Latitude));
  EXPECT_EQ(p.Edit("IWEdit6"), shown(place.Longitude));
  EXPECT_EQ(p.Edit("IWEdit7"), "4.0000");
  EXPECT_EQ(p.Edit("IWEdit1").substr(0, 5), "40.42");
  EXPECT_EQ(p.Edit("IWEdit6").substr(0, 5), "74.00");
  EXPECT_EQ(p.Selected("IWComboBox12"), 0);  // N
  EXPECT_EQ(p.Selected("IWComboBox13"), 1);  // W
  EXPECT_EQ(p.Selected("IWComboBox14"), 1);  // W
  // The same town in January: standard time, 5 hours west.
  p = b.Submit(p, {{"IWComboBox1", "0"}}, "IWComboBox4");
  // The town's index is posted again unchanged: naming the town list as the trigger is enough to
  // work out the zone anew for the changed date.
  EXPECT_EQ(p.Edit("IWEdit7"), "5.0000");
  // Summer time goes on after 2037.
  p = b.Submit(p, {{"IWEdit4", "2038"}, {"IWComboBox1", "6"}, {"IWEdit2", "1"}}, "IWComboBox4");
  EXPECT_EQ(p.Edit("IWEdit7"), "4.0000");
  EXPECT_EQ(p.Selected("IWComboBox14"), 1);  // W
  p = b.Submit(p, {{"IWComboBox1", "0"}, {"IWEdit2", "15"}}, "IWComboBox4");
  EXPECT_EQ(p.Edit("IWEdit7"), "5.0000");

  // A new region empties the town list as well.
  p = b.Submit(p, {{"IWComboBox2", std::to_string(p.IndexOf("IWComboBox2", "Europe"))}}, "IWComboBox2");
  EXPECT_TRUE(p.Items("IWComboBox4").empty());
  EXPECT_EQ(p.IndexOf("IWComboBox3", "United States"), -1);
  EXPECT_GE(p.IndexOf("IWComboBox3", "France"), 0);
}

TEST_F(HttpTest, CalculateShowsTheSentenceOfTheScorer) {
  Start();
  Browser b = NewBrowser();
  const Page p = NewYork(b);
  const Page r = b.Calculate(p);
  ASSERT_EQ(r.Status, 200);
  const std::string sentence = r.Label("IWLabel7");
  EXPECT_TRUE(IsSentence(sentence)) << sentence;
  EXPECT_EQ(r.Alert(), "");
  std::map<std::string, std::string> values;
  // Values come from the page that was posted, not from the answer. The region, country and town
  // lists are left out, as what they chose already stands in the coordinates and the zone.
  for (const char* e : kEdits) values[e] = p.Edit(e);
  for (const char* l : {"IWComboBox1", "IWComboBox8", "IWComboBox12", "IWComboBox13", "IWComboBox14"})
    values[l] = std::to_string(p.Selected(l));
  EXPECT_EQ(sentence, FormSentence(data_.Path(), values));
  // A second check that does not go through the form: the literals are what the form should make
  // of 9:30 AM, N, W and a zone of 4 hours west, with house system 0 for this latitude.
  EXPECT_EQ(sentence, DirectSentence(data_.Path(), BirthOf(1990, 6, 15, 9.30, 40.4251, -74.0023, -4.0), 0));
  // The label keeps its sentence and every click gives the same one.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b.Calculate(r).Label("IWLabel7"), sentence);
  EXPECT_EQ(b.Get(b.Url()).Label("IWLabel7"), sentence);
}

TEST_F(HttpTest, TheScoreMapsOntoThePercentage) {
  Start();
  Browser b = NewBrowser();
  const Page p = b.Open();
  // The five results agree with (score + 10) / 70 as a percentage, held between 0 and 100: 30
  // gives 40 / 70 = 57.14 and 52 gives 62 / 70 = 88.57. 75 would give 121.43 and is held at 100,
  // -20 would be negative and is held at 0. The congratulation is there at 88.57 and missing at
  // 57.14.
  const std::pair<double, const char*> cases[] = {
      {30.0, "Your chart corresponds by 57.14% (0-100 scale used)"},
      {52.0, "Congratulations! Your chart corresponds by 88.57% (0-100 scale used)"},
      {-5.0, "Your chart corresponds by  7.14% (0-100 scale used)"},
      {75.0, "Congratulations! Your chart corresponds by 100.00% (0-100 scale used)"},
      {-20.0, "Your chart corresponds by  0.00% (0-100 scale used)"},
  };
  for (const auto& [score, sentence] : cases) {
    // Overwrites the file under the running server, so the test depends on the network being read
    // again for each calculation.
    WriteConstantNetwork(data_ / "Natal.NN1", score);
    EXPECT_EQ(b.Calculate(p).Label("IWLabel7"), sentence) << score;
  }
}

// The time field's examples: the sentence is the scorer's for the hour the form should store,
// and differs from the one of the hour a wrong reading would give.
TEST_F(HttpTest, TheTimeFieldIsReadOnTheTwelveHourClock) {
  Start();
  Browser b = NewBrowser();
  const Page p = b.Open();
  struct Case {
    const char* text;
    int pm;
    double hour, wrong;
  };
  // Twelve o'clock is hour 0 in the morning and 12 in the afternoon, and an empty field counts as
  // twelve. "9:5" is expected as 9.50: the digits after the colon are taken as decimals, so a
  // single 5 means fifty minutes, not five.
  const Case cases[] = {
      {"12:15", 0, 0.15, 12.15}, {"12:15", 1, 12.15, 0.15}, {"1:05", 1, 13.05, 1.05},
      {"", 0, 0.00, 12.00},      {"", 1, 12.00, 0.00},      {"9:5", 0, 9.50, 9.05},
  };
  for (const Case& c : cases) {
    const std::string shown = b.Calculate(p, {{"IWEdit4", "1984"}, {"IWComboBox1", "2"}, {"IWEdit2", "21"},
                                              {"IWEdit3", c.text}, {"IWComboBox8", std::to_string(c.pm)},
                                              {"IWEdit1", "48.52"}, {"IWComboBox12", "0"}, {"IWEdit6", "2.20"},
                                              {"IWComboBox13", "0"}, {"IWEdit7", "1"}, {"IWComboBox14", "0"}})
                                  .Label("IWLabel7");
    const std::string right = DirectSentence(data_.Path(), BirthOf(1984, 3, 21, c.hour, 48.52, 2.20, 1.0), 0);
    const std::string wrong = DirectSentence(data_.Path(), BirthOf(1984, 3, 21, c.wrong, 48.52, 2.20, 1.0), 0);
    EXPECT_EQ(shown, right) << c.text << (c.pm ? " PM" : " AM");
    // Guards the test itself: if both hours gave the same sentence, the comparison above would
    // pass even for a wrong reading.
    EXPECT_NE(right, wrong) << "the case " << c.text << " does not tell the two hours apart";
  }
}

// Above 67 degrees (as typed, degrees.minutes) the houses are equal houses from the ascendant.
TEST_F(HttpTest, TheLatitudeChoosesTheHouseSystem) {
  Start();
  Browser b = NewBrowser();
  const Page p = b.Open();
  struct Case {
    const char* text;
    int south;
    double latitude;
    uint8_t houses, other;
  };
  // 67 itself still has house system 0, and one minute more switches to 5. South counts by its
  // size, so -67.01 switches as well. 66.59 is 66 degrees 59 minutes, the last minute below the
  // limit.
  const Case cases[] = {{"67", 0, 67.0, 0, 5}, {"67.01", 1, -67.01, 5, 0}, {"66.59", 1, -66.59, 0, 5}};
  for (const Case& c : cases) {
    const std::string shown = b.Calculate(p, {{"IWEdit4", "1961"}, {"IWComboBox1", "3"}, {"IWEdit2", "12"},
                                              {"IWEdit3", "9:07"}, {"IWComboBox8", "0"}, {"IWEdit1", c.text},
                                              {"IWComboBox12", std::to_string(c.south)}, {"IWEdit6", "25.00"},
                                              {"IWComboBox13", "0"}, {"IWEdit7", "2"}, {"IWComboBox14", "0"}})
                                  .Label("IWLabel7");
    const astro::TBirthData birth = BirthOf(1961, 4, 12, 9.07, c.latitude, 25.0, 2.0);
    const std::string right = DirectSentence(data_.Path(), birth, c.houses);
    EXPECT_EQ(shown, right) << c.text;
    EXPECT_NE(right, DirectSentence(data_.Path(), birth, c.other)) << "the case " << c.text << " tells nothing";
  }
}

// A failed calculation: an alert without the server's paths, the label as it was, and the lock
// released for the next request.
TEST_F(HttpTest, AMissingFileGivesAnAlertAndTheNextCalculationWorks) {
  Start();
  Browser a = NewBrowser(), other = NewBrowser();
  // A successful calculation comes first, so that the label holds a sentence which the failures
  // must leave alone.
  const Page first = a.Calculate(a.Open());
  const std::string sentence = first.Label("IWLabel7");
  ASSERT_TRUE(IsSentence(sentence)) << sentence;
  const Page otherPage = other.Open();
  struct Case {
    const char* file;
    const char* alert;
  };
  const Case cases[] = {{"Natal.NN1", "The calculation failed: the network file could not be read."},
                        {"Natal.NN2", "The calculation failed: the model file could not be read."}};
  for (const Case& c : cases) {
    // Moving the file away makes the server's next read fail; it is moved back before the other
    // browser calculates.
    fs::rename(data_ / c.file, data_ / "moved");
    const Page failed = a.Calculate(first);
    EXPECT_EQ(failed.Status, 200);
    EXPECT_EQ(failed.Alert(), c.alert);
    EXPECT_EQ(failed.Label("IWLabel7"), sentence);
    EXPECT_EQ(failed.Body.find(data_.Path().string()), std::string::npos);
    EXPECT_EQ(failed.Body.find(c.file), std::string::npos);
    fs::rename(data_ / "moved", data_ / c.file);
    // Done from another session, because a lock still held after the failure would stall it; the
    // browser would then give up after 30 seconds with Status 0.
    const Page next = other.Calculate(otherPage);
    EXPECT_EQ(next.Status, 200);
    EXPECT_EQ(next.Alert(), "");
    EXPECT_TRUE(IsSentence(next.Label("IWLabel7"))) << next.Label("IWLabel7");
  }
  // A network that does not fit the model.
  WriteConstantNetwork(data_ / "Natal.NN1", 30.0);
  std::string model = ReadFile(data_ / "Natal.NN2");
  // Cuts the model before its last section, so it no longer matches a network built with one input
  // per event of the full demo model.
  WriteFile(data_ / "Natal.NN2", model.substr(0, model.rfind("\n[")));
  EXPECT_EQ(a.Calculate(first).Alert(), "The calculation failed: the network file does not fit the model file.");
}

TEST_F(HttpTest, ParallelSessionsGiveTheSequentialPercentages) {
  Start();
  constexpr int kSessions = 8;
  std::vector<std::unique_ptr<Browser>> browsers;
  std::vector<Page> pages;
  std::vector<std::string> sequential;
  for (int i = 0; i < kSessions; ++i) {
    browsers.push_back(std::make_unique<Browser>(server_->Port()));
    Page p = browsers.back()->Open();
    // The formulas keep all eight charts valid: for i = 7 they give 2003, month index 7, day 24,
    // 8:17, latitude 59 and longitude 140. The empty trigger only stores the values.
    p = browsers.back()->Submit(p, {{"IWEdit4", std::to_string(1940 + 9 * i)}, {"IWComboBox1", std::to_string(i)},
                                    {"IWEdit2", std::to_string(3 + 3 * i)}, {"IWEdit3", std::to_string(1 + i) + ":1" + std::to_string(i)},
                                    {"IWEdit1", std::to_string(10 + 7 * i)}, {"IWEdit6", std::to_string(20 * i)}},
                                "");
    pages.push_back(p);
    sequential.push_back(browsers.back()->Calculate(p).Label("IWLabel7"));
    ASSERT_TRUE(IsSentence(sequential.back())) << sequential.back();
  }
  // Without enough different sentences, a mix-up between sessions could go unnoticed in the
  // comparison below.
  EXPECT_GT(std::set<std::string>(sequential.begin(), sequential.end()).size(), 4u);
  std::vector<std::future<std::vector<std::string>>> runs;
  for (int i = 0; i < kSessions; ++i)
    runs.push_back(std::async(std::launch::async, [&, i] {
      std::vector<std::string> got;
      // Each thread uses the browser and page of its own index, and i is captured by value since
      // the loop changes it. Forty calculations thus compete for the server while no client is
      // shared.
      for (int k = 0; k < 5; ++k) got.push_back(browsers[static_cast<std::size_t>(i)]->Calculate(pages[static_cast<std::size_t>(i)]).Label("IWLabel7"));
      return got;
    }));
  for (int i = 0; i < kSessions; ++i)
    for (const std::string& s : runs[static_cast<std::size_t>(i)].get()) EXPECT_EQ(s, sequential[static_cast<std::size_t>(i)]) << "session " << i;
}

TEST_F(HttpTest, IdleSessionsAreSweptAndTheCapHolds) {
  // A cap of two makes the third browser fail until a session is swept, and the short times let
  // that happen within the three seconds of the loop below.
  Start({"--session-timeout", "1", "--sweep-period", "1", "--max-sessions", "2"});
  Browser idle = NewBrowser(), busy = NewBrowser(), late = NewBrowser();
  ASSERT_EQ(idle.Open().Status, 200);
  auto sent = std::chrono::steady_clock::now();  // before the busy session's first use
  ASSERT_EQ(busy.Open().Status, 200);
  const auto refused = late.Client().Get("/");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  // The busy session is used every 300 ms. The host may rightly free it only when a gap between
  // its uses (a request sent to the next answer received) reached the session timeout, as on a
  // machine too loaded to keep the pace; then it opens again.
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(300ms);
    const auto previous = sent;
    // Taken before the request is sent, so the measured gap is at least as long as the session's
    // real idle time. A gap under one second therefore proves that the host had no right to free
    // it.
    sent = std::chrono::steady_clock::now();
    const int status = busy.Get(busy.Url()).Status;
    if (std::chrono::steady_clock::now() - previous < 1s) {
      ASSERT_EQ(status, 200) << "a session in use was swept";
    } else if (status != 200) {
      ASSERT_EQ(busy.Open().Status, 200);
    }
  }
  const Page gone = idle.Get(idle.Url());
  EXPECT_EQ(gone.Status, 404);
  EXPECT_NE(gone.Body.find("expired or does not exist"), std::string::npos);
  // Works only because the sweep gave back the idle session's place; the same browser was refused
  // at the start.
  EXPECT_EQ(late.Open().Status, 200);
}

TEST_F(HttpTest, ThePortfolioIsWrittenAtUnload) {
  // No request at all: an empty file.
  Start();
  // Even a run without requests writes the file, so its existence shows that the clean-up at
  // unload ran.
  ASSERT_EQ(server_->Stop(SIGTERM), std::optional<int>(0)) << server_->Output();
  ASSERT_TRUE(fs::exists(host_ / "Portfolio.pdl"));
  EXPECT_EQ(fs::file_size(host_ / "Portfolio.pdl"), 0u);
  // A list that exists is written back as it was, on SIGINT as on SIGTERM.
  for (const int sig : {SIGTERM, SIGINT}) {
    WriteFile(host_ / "Portfolio.pdl", "first line\r\nsecond line\r\n");
    // The content is expected to stay the same, so only the time of writing can show a save.
    // Setting it back an hour makes the difference clear on file systems with coarse times.
    fs::last_write_time(host_ / "Portfolio.pdl", fs::file_time_type::clock::now() - 1h);
    // Read back from the file instead of kept from the call above, as the file system may have
    // rounded it.
    const auto before = fs::last_write_time(host_ / "Portfolio.pdl");
    Start();
    Browser b = NewBrowser();
    b.Calculate(b.Open());
    ASSERT_EQ(server_->Stop(sig), std::optional<int>(0)) << server_->Output();
    EXPECT_EQ(ReadFile(host_ / "Portfolio.pdl"), "first line\r\nsecond line\r\n");
    EXPECT_GT(fs::last_write_time(host_ / "Portfolio.pdl"), before) << "not saved at unload";
  }
}

// As root the server runs as an unprivileged user, who may not enter the build tree: the
// program and the module are copied into programs, and it and the data are opened to all.
void OpenToAll(const fs::path& programs, const fs::path& data, const fs::path& host) {
  // The host folder must be writable because the portfolio is saved there, and the programs folder
  // because the module's .err file is written beside it. The data gets read access for others,
  // plus the right to enter the folder.
  for (const fs::path& dir : {programs, host}) fs::permissions(dir, fs::perms::all);
  fs::copy_file(ServerProgram(), programs / "natal-server");
  fs::copy_file(ModuleLibrary(), programs / "libnatal_module.so");
  fs::permissions(data, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  for (const auto& file : fs::directory_iterator(data))
    fs::permissions(file.path(), fs::perms::others_read, fs::perm_options::add);
}

// A stop that cannot save the list says why on standard error and exits with 1; the old file
// stays. Run as an unprivileged user, so that the folder's mode holds for root too.
TEST_F(HttpTest, AStopThatCannotSaveThePortfolioSaysWhyAndFails) {
  testkit::TTempDir programs, err;
  OpenToAll(programs.Path(), data_.Path(), host_.Path());
  const fs::path file = host_ / "Portfolio.pdl";
  struct Case {
    const char* name;
    // `before` prepares the folder ahead of the start, `during` breaks it once the server is up,
    // and `after` repairs it for the next case.
    std::function<void()> before, during, after;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder it may not write", [&] { WriteFile(file, "kept\r\n"); },
       [&] { fs::permissions(host_.Path(), fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write |
                                                                 fs::perms::others_write)); },
       [&] { fs::permissions(host_.Path(), fs::perms::all); }, "(Permission denied)"},
      {"a folder removed while it runs", [] {}, [&] { fs::remove_all(host_.Path()); },
       [&] { fs::create_directory(host_.Path()); fs::permissions(host_.Path(), fs::perms::all); },
       "(No such file or directory)"},
      {"a folder in place of the file", [] {}, [&] { fs::create_directory(file); fs::permissions(file, fs::perms::all); },
       [&] { fs::remove(file); }, "(Is a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    const std::string old = fs::exists(file) ? ReadFile(file) : "";
    // The options go by position. The last one sends standard error to a file, where the messages
    // are looked for below.
    ServerProcess s({data_.Path(), host_.Path(), programs / "libnatal_module.so", {}, false, programs / "natal-server",
                     true, err / "stderr"});
    ASSERT_GT(s.Port(), 0) << ReadFile(err / "stderr");
    // Comes after the port check, so that start-up still saw a usable folder and the failure
    // belongs to the save at the stop.
    c.during();
    Browser b(s.Port());
    EXPECT_EQ(b.Open().Status, 200);
    EXPECT_EQ(s.Stop(SIGTERM), std::optional<int>(1));
    const std::string said = ReadFile(err / "stderr");
    EXPECT_NE(said.find("natal: the portfolio list could not be saved: "), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_NE(said.find("natal-server: stopped, but the module's clean-up failed"), std::string::npos) << said;
    EXPECT_EQ(s.Output().find("natal-server: stopped\n"), std::string::npos) << s.Output();
    // Holds only where a regular file stood before; in the other cases the folder is gone or a
    // directory has taken the file's name.
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(ReadFile(file), old);
    }
    // Must run before the removal: in the first case the folder is still read-only, and deleting a
    // file needs write access to its folder.
    c.after();
    fs::remove(file);
    EXPECT_TRUE(fs::is_empty(host_.Path())) << "a temporary file was left";
  }
}

// A Metrics.dat or Portfolio.pdl that exists but cannot be read is said at start-up; the host
// serves without them.
TEST_F(HttpTest, AnUnreadableMetricsOrPortfolioFileIsSaidAtStartUp) {
  testkit::TTempDir programs, err;
  OpenToAll(programs.Path(), data_.Path(), host_.Path());
  // Has the exact size of a record, so that the file's length cannot be the reason for refusing
  // it.
  WriteFile(host_ / "Metrics.dat", std::string(events::MetricsRecordBytes, '\0'));
  WriteFile(host_ / "Portfolio.pdl", "line\r\n");
  for (const char* name : {"Metrics.dat", "Portfolio.pdl"}) fs::permissions(host_ / name, fs::perms::none);
  ServerProcess s({data_.Path(), host_.Path(), programs / "libnatal_module.so", {}, false, programs / "natal-server",
                   true, err / "stderr"});
  ASSERT_GT(s.Port(), 0) << ReadFile(err / "stderr");
  Browser b(s.Port());
  EXPECT_EQ(b.Open().Status, 200);
  // An unreadable file is reported but is not a failure: the server answers and also ends with 0.
  EXPECT_EQ(s.Stop(SIGTERM), std::optional<int>(0));
  const std::string said = ReadFile(err / "stderr");
  EXPECT_NE(said.find("natal: Metrics.dat not used: metrics file " + (host_ / "Metrics.dat").string() +
                      ": cannot be opened (Permission denied)"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("natal: Portfolio.pdl not read, the list starts empty: cannot open " +
                      (host_ / "Portfolio.pdl").string() + " (Permission denied)"),
            std::string::npos)
      << said;
}

TEST_F(HttpTest, AStartUpFailureIsWrittenToTheErrFile) {
  testkit::TTempDir programs;
  OpenToAll(programs.Path(), data_.Path(), host_.Path());
  // Without room for one more thread the module cannot start its session expiry.
  ServerProcess s({data_.Path(), host_.Path(), programs / "libnatal_module.so", {}, true, programs / "natal-server"});
  EXPECT_EQ(s.Port(), 0);
  EXPECT_EQ(s.Wait(20s), std::optional<int>(1));
  const std::string err = ReadFile(programs / "libnatal_module.err");
  EXPECT_EQ(err.rfind("Error: ", 0), 0u) << err;
  // "Error: " has seven characters, so more than nine means that a message follows and not just a
  // line end.
  EXPECT_GT(err.size(), 9u) << err;
  // A normal stop leaves at least an empty list, so a missing file shows that the save did not run
  // after the failed start.
  EXPECT_FALSE(fs::exists(host_ / "Portfolio.pdl"));
}

TEST_F(HttpTest, HostileInputIsAnsweredSafely) {
  Start();
  Browser b = NewBrowser();
  Page p = b.Open();
  ASSERT_EQ(p.Status, 200);
  // List indexes out of range mean no selection.
  for (const char* index : {"99999", "10", "-7", "2x", "999999999999"}) {
    const Page r = b.Submit(p, {{"IWComboBox2", index}, {"IWComboBox4", index}, {"IWComboBox1", index}}, "IWComboBox2");
    EXPECT_EQ(r.Status, 200) << index;
    EXPECT_EQ(r.Selected("IWComboBox2"), -1) << index;
    EXPECT_TRUE(r.Items("IWComboBox3").empty()) << index;
    // Repeats the index with the town list as the trigger while that list is empty, so its handler
    // meets it too.
    EXPECT_EQ(b.Submit(r, {{"IWComboBox4", index}}, "IWComboBox4").Status, 200);
  }
  // Markup in every edit comes back escaped, and "Calculate!" still answers.
  const std::string markup = "<script>alert('x')</script>\"'&";
  std::map<std::string, std::string> hostile;
  for (const char* e : kEdits) hostile[e] = markup;
  p = b.Calculate(p, hostile);
  EXPECT_EQ(p.Status, 200);
  EXPECT_EQ(p.Body.find("<script>alert('x')"), std::string::npos);
  // Edit reads up to the first quote and then unescapes. An unescaped quote in the page would cut
  // the text short, so equality shows that the whole value was escaped.
  for (const char* e : kEdits) EXPECT_EQ(p.Edit(e), markup) << e;
  EXPECT_TRUE(IsSentence(p.Label("IWLabel7"))) << p.Label("IWLabel7");
  // Invalid UTF-8 is repaired, a long text is cut to the edit's length.
  p = b.Submit(p, {{"IWEdit4", std::string("\xff\xfe") + "1990"}, {"IWEdit2", std::string(5000, '7')}}, "");
  // Each of the two invalid bytes becomes one replacement character, EF BF BD in UTF-8. The
  // literal is split before "1990" because the digits would otherwise be read as part of the hex
  // escape.
  EXPECT_EQ(p.Edit("IWEdit4"), "\xEF\xBF\xBD\xEF\xBF\xBD" "1990");
  EXPECT_EQ(p.Edit("IWEdit2"), std::string(255, '7'));
  // Unknown controls, handlers and sessions.
  EXPECT_EQ(b.PostRaw(b.Url(), "IW_ACTION=NoSuchControl&IWComboBox2&&=&%zz=%").Status, 200);
  const std::string id = b.Url().substr(6);
  // Near misses of the real id: one digit short, the last digit changed (0 to 1, anything else to
  // 0, so it does differ), a character too many, half of it replaced by capitals, and a path after
  // it. Each must get 404 without the real id in the answer.
  const std::string forged[] = {
      "/EXEC/" + id.substr(0, 31),
      "/EXEC/" + id.substr(0, 31) + (id.back() == '0' ? "1" : "0"),
      "/EXEC/" + std::string(32, 'f'),
      "/EXEC/" + id + "x",
      "/EXEC/" + id.substr(0, 16) + std::string(16, 'A'),
      "/EXEC/%2e%2e%2f%2e%2e%2fetc%2fpasswd",
      "/EXEC/" + id + "/..",
  };
  for (const std::string& path : forged) {
    const Page r = b.Get(path);
    EXPECT_EQ(r.Status, 404) << path;
    EXPECT_EQ(r.Body.find(id), std::string::npos) << path;
  }
  // A body of 1 MB is refused before it reaches the module.
  EXPECT_EQ(b.PostRaw(b.Url(), "IWEdit4=" + std::string(1 << 20, '1')).Status, 413);
  // The session has to survive all the refused requests above, the oversized body included.
  EXPECT_EQ(b.Get(b.Url()).Status, 200);
}

}  // namespace
}  // namespace web
