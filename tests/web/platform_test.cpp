/*
 * Drives a web application object in-process through its request handler, with no socket:
 * sessions, posted values, error alerts, limits, expiry and shutdown, and then the text
 * conversions behind them. The fixture builds an application whose factory makes a small form per
 * visitor, opens sessions by reading the redirect's address, and posts field values to that
 * address. Forms report back through atomic counters, which tests reset before relying on them
 * because they live as long as the process. A gate holds a form halfway through its making or
 * destroying, so that a shutdown can be started at exactly that moment.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "web/platform/application.h"
#include "web/platform/text_encoding.h"
#include "web/platform/url_encoding.h"
#include "web/server_controller.h"

namespace web {
namespace {

std::atomic<int> g_destroyed{0};
std::atomic<int> g_overlaps{0};

// The handlers capture this and the controls are registered by address, so a form has to stay
// where it was constructed.
class TestForm : public TIWAppForm {
 public:
  TestForm() {
    Name = "formTest";
    Width = 300;
    Height = 200;
    Edit.SetBounds(10, 10, 50, 20);
    Edit.Text = "start";
    Edit.MaxLength = 8;
    List.Items = {"Jan", "Feb"};
    List.OnChange = [this] { Label.Caption = "changed to " + List.SelectedText(); };
    Button.Caption = "Go";
    Button.OnClick = [this] {
      // The increment yields the new value, so anything but 1 means another click is still inside
      // this form's handler. The short sleep widens the window in which an overlap would show. The
      // count goes down before the throws below, so a failed click does not leave it raised.
      if (++active != 1) ++g_overlaps;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      --active;
      if (Edit.Text == "public") throw TIWPublicError("The \"network\" </script> failed");
      // Both trigger words fit the edit's limit of 8 characters, so they arrive uncut.
      if (Edit.Text == "private") throw std::runtime_error("/secret/path/file.NN1 missing");
      Label.Caption = "clicked " + Edit.Text;
    };
    Label.Caption = "...";
    for (TIWControl* c : std::initializer_list<TIWControl*>{&Edit, &List, &Button, &Label}) AddControl(*c);
  }
  void IWAppFormDestroy() override { ++g_destroyed; }

  TIWEdit Edit{"IWEdit1"};
  TIWComboBox List{"IWComboBox1"};
  TIWButton Button{"IWButton1"};
  TIWLabel Label{"IWLabel1"};
  std::atomic<int> active{0};
};

// Waits until `done` holds; the bound only ends a hung run.
template <typename Done>
bool AwaitTrue(Done done) {
  // At least a millisecond per round makes the bound a minute or more. The condition is tested
  // once more on return, so it should stay true once it has become true.
  for (int i = 0; i < 60000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

// Holds whoever passes it until the test opens it.
class Gate {
 public:
  // Waiting releases the mutex, which lets the test see the arrival and open the gate. If the gate
  // is already open the predicate holds at once and nobody blocks. Nothing closes a gate again, so
  // a fresh one is needed for each scenario.
  void Pass() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void AwaitReached() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return reached_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    // One condition variable serves both directions, so all waiters are woken and each checks its
    // own flag.
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false, open_ = false;
};

// A form whose making or destroying waits at a gate.
class GatedForm : public TIWAppForm {
 public:
  // A null gate means no wait at that point. The destroyed count rises after the gate, so it stays
  // 0 while a form is held there.
  GatedForm(Gate* create, Gate* destroy, std::atomic<int>& destroyed)
      : create_(create), destroy_(destroy), destroyed_(destroyed) {}
  void IWAppFormCreate() override {
    if (create_) create_->Pass();
  }
  void IWAppFormDestroy() override {
    if (destroy_) destroy_->Pass();
    ++destroyed_;
  }

 private:
  Gate* create_;
  Gate* destroy_;
  std::atomic<int>& destroyed_;
};

class PlatformTest : public ::testing::Test {
 protected:
  void Start(TApplicationOptions options = {}) {
    // On a second call the new application is constructed before the assignment destroys the old
    // one, so for a moment both exist.
    app = std::make_unique<TIWApplication>(controller, [] { return std::make_unique<TestForm>(); }, options);
  }
  std::string NewSession() {
    const THttpResponse r = app->Handle({"GET", "/", ""});
    EXPECT_EQ(r.Status, 303);
    for (const auto& [name, value] : r.Headers)
      if (name == "Location") return value;
    // This failure does not end the test; the caller goes on with an empty address.
    ADD_FAILURE() << "no Location";
    return {};
  }
  THttpResponse Post(const std::string& url, const std::string& body) { return app->Handle({"POST", url, body}); }

  // Declared before the application that is built with it, and so destroyed after it.
  TIWServerController controller;
  std::unique_ptr<TIWApplication> app;
};

TEST_F(PlatformTest, EachBrowserGetsAnUnguessableSessionOfItsOwn) {
  Start();
  const std::string a = NewSession(), b = NewSession();
  // Six characters of prefix and 32 hexadecimal digits, which is 128 bits.
  ASSERT_EQ(a.size(), 6u + 32u);
  EXPECT_EQ(a.substr(0, 6), "/EXEC/");
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef", 6), std::string::npos) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(app->SessionCount(), 2u);
  const THttpResponse page = app->Handle({"GET", a, ""});
  EXPECT_EQ(page.Status, 200);
  EXPECT_NE(page.Body.find("action=\"" + a + "\""), std::string::npos);
  EXPECT_NE(page.Body.find("value=\"start\""), std::string::npos);
  EXPECT_NE(page.Body.find("-- No Selection --"), std::string::npos);
}

TEST_F(PlatformTest, PostedValuesReachTheControlsBeforeTheHandlerRuns) {
  Start();
  const std::string url = NewSession();
  // The field name is in lower case while the control is IWEdit1, so names must match regardless
  // of case. The value decodes to a<b>&, which has to come back escaped in the label.
  THttpResponse r = Post(url, "iwedit1=a%3Cb%3E%26&IW_ACTION=IWButton1");
  EXPECT_NE(r.Body.find("clicked a&lt;b&gt;&amp;"), std::string::npos);
  EXPECT_EQ(r.Body.find("<b>"), std::string::npos);
  // Edit texts are cut to their length; a list index out of range means no selection.
  r = Post(url, "IWEdit1=123456789012&IWComboBox1=7&IW_TRIGGER=IWComboBox1");
  // Twelve digits are cut to the edit's 8. The list has indexes 0 and 1, so 7 selects nothing, and
  // the label text "changed to " is followed directly by the next tag.
  EXPECT_NE(r.Body.find("value=\"12345678\""), std::string::npos);
  EXPECT_NE(r.Body.find("changed to <"), std::string::npos);
  EXPECT_NE(r.Body.find("<option value=\"-1\" selected>"), std::string::npos);
  r = Post(url, "IWComboBox1=1&IW_TRIGGER=IWComboBox1");
  EXPECT_NE(r.Body.find("changed to Feb"), std::string::npos);
  EXPECT_NE(r.Body.find("<option value=\"1\" selected>Feb"), std::string::npos);
  EXPECT_EQ(r.Body.find("<option value=\"-1\""), std::string::npos);  // selection required
  // Feb is selected when the loop starts. The values are a negative index, a number with trailing
  // text, one too large for 32 bits, and an empty one.
  for (const char* bad : {"-1", "1x", "99999999999", ""}) {
    r = Post(url, std::string("IWComboBox1=") + bad);
    EXPECT_NE(r.Body.find("<option value=\"-1\" selected>"), std::string::npos) << bad;
  }
}

TEST_F(PlatformTest, AFailedHandlerShowsAnEscapedAlertAndKeepsTheLabel) {
  Start();
  const std::string url = NewSession();
  THttpResponse r = Post(url, "IWEdit1=public&IW_ACTION=IWButton1");
  EXPECT_EQ(r.Status, 200);
  EXPECT_NE(r.Body.find("alert(\"The \\u0022network\\u0022 \\u003c\\u002fscript\\u003e failed\")"), std::string::npos)
      << r.Body;
  // The handler throws before it assigns the label, so the initial dots remain.
  EXPECT_NE(r.Body.find(">...</span>"), std::string::npos);
  r = Post(url, "IWEdit1=private&IW_ACTION=IWButton1");
  // An exception of another type than TIWPublicError gives a general sentence, and its own text
  // stays out of the page.
  EXPECT_NE(r.Body.find("alert(\"The request could not be completed.\")"), std::string::npos);
  EXPECT_EQ(r.Body.find("secret"), std::string::npos);
}

TEST_F(PlatformTest, UnknownSessionsAndOddRequestsAreAnsweredSafely) {
  Start();
  const std::string url = NewSession();
  // The cases include an id one digit short, a path continued after a valid id, and a body one
  // byte over 65536.
  struct Case { std::string method, path, body; int status; };
  const Case cases[] = {
      {"GET", "/EXEC/00000000000000000000000000000000", "", 404},
      {"GET", url.substr(0, url.size() - 1), "", 404},
      {"POST", url + "/x", "", 404},
      {"GET", "/EXEC/../../etc/passwd", "", 404},
      {"GET", "/nothing", "", 404},
      {"DELETE", url, "", 405},
      {"POST", url, std::string(64 * 1024 + 1, 'a'), 413},
  };
  for (const Case& c : cases) EXPECT_EQ(app->Handle({c.method, c.path, c.body}).Status, c.status) << c.path;
  const THttpResponse expired = app->Handle({"GET", "/EXEC/00000000000000000000000000000000", ""});
  EXPECT_NE(expired.Body.find("href=\"/\""), std::string::npos);
}

TEST_F(PlatformTest, TheCapOnSessionsAnswers503UntilIdleSessionsAreSwept) {
  TApplicationOptions options;
  options.MaxSessions = 2;
  options.SessionTimeout = std::chrono::milliseconds(1);
  // With an hour between periodic sweeps, the explicit call below is what ends the sessions.
  options.SweepPeriod = std::chrono::hours(1);
  Start(options);
  NewSession();
  NewSession();
  // Sessions past their 1 ms timeout still count towards the cap until a sweep removes them.
  EXPECT_EQ(app->Handle({"GET", "/", ""}).Status, 503);
  g_destroyed = 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  app->Sweep();
  EXPECT_EQ(g_destroyed, 2);
  EXPECT_EQ(app->SessionCount(), 0u);
  NewSession();
}

// The least recently used session, which a 503 names the time of, as the lists by use keep it
// and as a scan of every session finds it: the same at every step of opening, using and sweeping
// sessions of several addresses in a random order.
TEST_F(PlatformTest, TheOldestSessionByUseIsTheOneAScanFinds) {
  TApplicationOptions options;
  options.SessionTimeout = std::chrono::milliseconds(3);
  options.SweepPeriod = std::chrono::hours(1);
  Start(options);
  const std::string addresses[] = {"10.0.0.1", "10.0.0.2", "2001:db8::3"};
  std::vector<std::string> urls;
  // A fixed seed repeats the same draws on each run, though what a sweep finds expired still
  // depends on timing.
  std::mt19937 draw(29);
  const auto same = [&](const std::string& step) {
    EXPECT_EQ(app->OldestUse(nullptr), app->OldestUseByScan(nullptr)) << step;
    for (const std::string& a : addresses) {
      const std::string client = web::ClientKey(a);  // the table counts an address by its client
      EXPECT_EQ(app->OldestUse(&client), app->OldestUseByScan(&client)) << step << " " << a;
    }
  };
  same("empty");
  EXPECT_EQ(app->OldestUse(nullptr), std::chrono::steady_clock::time_point::max());
  for (int step = 0; step < 400; ++step) {
    // Of ten values, 0 to 3 open a session, 4 to 8 use one and 9 sweeps. Addresses of swept
    // sessions stay in the list, so some uses hit a session that is gone.
    const auto what = draw() % 10;
    if (what < 4 || urls.empty()) {
      const THttpResponse r = app->Handle({"GET", "/", "", addresses[draw() % 3]});
      for (const auto& [name, value] : r.Headers)
        if (name == "Location") urls.push_back(value);
    } else if (what < 9) {
      app->Handle({"GET", urls[draw() % urls.size()], ""});
    } else {
      // Pauses of 0 to 4 ms lie around the 3 ms timeout, so sweeps can find both expired and live
      // sessions.
      std::this_thread::sleep_for(std::chrono::milliseconds(draw() % 5));
      app->Sweep();
    }
    same("step " + std::to_string(step));
  }
  EXPECT_LT(app->OldestUse(nullptr), std::chrono::steady_clock::time_point::max());
  app->Stop();
  same("stopped");
}

TEST_F(PlatformTest, TheExpiryThreadFreesIdleSessionsAndStopFreesTheRest) {
  TApplicationOptions options;
  options.SessionTimeout = std::chrono::milliseconds(20);
  options.SweepPeriod = std::chrono::milliseconds(10);
  Start(options);
  g_destroyed = 0;
  const std::string url = NewSession();
  // A sweep takes the session out of the table before its form is destroyed: wait for the form.
  EXPECT_TRUE(AwaitTrue([] { return g_destroyed == 1; }));
  EXPECT_EQ(app->SessionCount(), 0u);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(app->Handle({"GET", url, ""}).Status, 404);
  options.SessionTimeout = std::chrono::hours(1);
  Start(options);
  NewSession();
  NewSession();
  app->Stop();
  // One form from the expired session plus the two that Stop ended; the hour-long timeout keeps
  // expiry out of the second half.
  EXPECT_EQ(g_destroyed, 3);
  EXPECT_EQ(app->Handle({"GET", "/", ""}).Status, 503);
}

// Stop returns only when every form is destroyed, the ones a sweep or a new visitor on another
// thread still holds out of the table included.
TEST_F(PlatformTest, StopWaitsForTheFormsASweepOrANewVisitorHolds) {
  for (const bool sweeping : {true, false}) {
    SCOPED_TRACE(sweeping ? "a sweep ending a session" : "a new visitor's form being made");
    Gate gate;
    std::atomic<int> destroyed{0};
    TApplicationOptions options;
    options.SessionTimeout = std::chrono::milliseconds(1);
    options.SweepPeriod = std::chrono::hours(1);
    // The factory refers to locals of this round, so the application must have been stopped before
    // the round ends.
    app = std::make_unique<TIWApplication>(
        controller, [&] { return std::make_unique<GatedForm>(sweeping ? nullptr : &gate, sweeping ? &gate : nullptr, destroyed); },
        options);
    int status = 0;
    std::thread worker;
    if (sweeping) {
      NewSession();
      // Sweeping repeats until the session has been idle for over 1 ms; the sweep that takes it
      // then blocks at the gate inside the form's destruction.
      worker = std::thread([this] {
        while (app->SessionCount() > 0) app->Sweep();
      });
    } else {
      worker = std::thread([this, &status] { status = app->Handle({"GET", "/", ""}).Status; });
    }
    // Stop must not start before the form is held, or the case under test would not arise.
    gate.AwaitReached();
    int destroyedAtStop = -1;
    std::thread stopper([&] {
      app->Stop();
      destroyedAtStop = destroyed;
    });
    // Time for Stop to reach its wait; were it to return early, it would mostly do so by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.Open();
    stopper.join();
    worker.join();
    // A Stop that returned while the form was still at the gate would have recorded 0. The joins
    // come first, so the plain integers are read after their threads have finished.
    EXPECT_EQ(destroyedAtStop, 1);
    if (!sweeping) {
      // The visitor's form was finished after Stop had begun, so the visitor is refused and the
      // form destroyed.
      EXPECT_EQ(status, 503);
    }
  }
}

TEST_F(PlatformTest, RequestsOfOneSessionNeverOverlap) {
  Start();
  const std::string a = NewSession(), b = NewSession();
  g_overlaps = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Four threads share each session, 200 clicks apiece. The running count belongs to a form,
      // so clicks in different sessions may coincide without being counted as overlaps.
      for (int i = 0; i < 50; ++i) Post(t % 2 ? a : b, "IWEdit1=x&IW_ACTION=IWButton1");
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(g_overlaps, 0);
  EXPECT_NE(app->Handle({"GET", a, ""}).Body.find("clicked x"), std::string::npos);
}

TEST(TextEncoding, EscapesAndConverts) {
  EXPECT_EQ(HtmlEscape("<a href='x'>\"&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;");
  EXPECT_EQ(JsStringEscape("a\"\\\n</script>"), "a\\u0022\\u005c\\u000a\\u003c\\u002fscript\\u003e");
  // The two-byte letter is kept, while the stray FF and the unfinished C3 each become one
  // replacement character.
  EXPECT_EQ(RepairUtf8("ok\xC3\xA9\xFF\xC3"), "ok\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(RepairUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(Cp1251ToUtf8("\xCC\xEE\xF1\xEA\xE2\xE0 \xA8\xB9"), "Москва Ё№");
  // A limit of 3 bytes falls inside the two-byte letter, so the cut moves back to 2.
  EXPECT_EQ(Utf8Prefix("ab\xC3\xA9", 3), "ab");
  // Plus becomes a space and %2F a slash; the malformed %zz and the incomplete %4 stay as written.
  EXPECT_EQ(UrlDecode("a+b%2Fc%zz%4"), "a b/c%zz%4");
  // Keys are stored in upper case, so A=2 replaces a=1. A name without an equals sign gets an
  // empty value.
  const auto form = ParseFormData("a=1&A=2&&b&c=%3D");
  EXPECT_EQ(form.at("A"), "2");
  EXPECT_EQ(form.at("B"), "");
  EXPECT_EQ(form.at("C"), "=");
}

}  // namespace
}  // namespace web
