// The main form without HTTP: fields into the birth data of Charts[0], the house system, the
// refusals, the result sentence, the coordinates, the atlas folder and the end of a session.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "astro/calculation_lock.h"
#include "astro/chart_record.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "atlas/atlas_error.h"
#include "neural/random.h"
#include "neural/scorer_files.h"
#include "web/module.h"
#include "tests/web/process_support.h"
#include "web/form_main.h"
#include "web/server_controller.h"

namespace web {
namespace {

using namespace web::testing;

// Drives TformMain by setting a control's text or selection, calling the event handler directly
// and reading back the label, the lists or the process-wide state in astro::Charts, HouseSystem
// and Topocentric. Tests that calculate share a fixture, which allocates the charts and gives each
// test a fresh form; within one test the form keeps what earlier clicks posted. The atlas lists
// depend on each other, so a selection is followed by its Change handler before the next list is
// used. The last test leaves the form to a TIWApplication and observes its end through static
// members.
TEST(FormMain, TheScoreMapsLinearlyOntoTheClampedPercentage) {
  // Scores from -10 to 60 cover 0 to 100%, so 30 gives (30 + 10) / 70 = 57.14%. Values outside are
  // clamped and NaN counts as 0%. Exactly 80.00% (score 46) is not yet congratulated, 88.57% is.
  // The number is padded to five characters, hence the two blanks before 7.14 and 0.00.
  const std::pair<double, const char*> cases[] = {
      {30.0, "Your chart corresponds by 57.14% (0-100 scale used)"},
      {52.0, "Congratulations! Your chart corresponds by 88.57% (0-100 scale used)"},
      {-5.0, "Your chart corresponds by  7.14% (0-100 scale used)"},
      {46.0, "Your chart corresponds by 80.00% (0-100 scale used)"},
      {60.0, "Congratulations! Your chart corresponds by 100.00% (0-100 scale used)"},
      {1e12, "Congratulations! Your chart corresponds by 100.00% (0-100 scale used)"},  // 100 x NoValue
      {-10.0, "Your chart corresponds by  0.00% (0-100 scale used)"},
      {-50.0, "Your chart corresponds by  0.00% (0-100 scale used)"},
      {std::numeric_limits<double>::quiet_NaN(), "Your chart corresponds by  0.00% (0-100 scale used)"},
      {std::numeric_limits<double>::infinity(), "Congratulations! Your chart corresponds by 100.00% (0-100 scale used)"},
      {-std::numeric_limits<double>::infinity(), "Your chart corresponds by  0.00% (0-100 scale used)"},
  };
  for (const auto& [score, sentence] : cases) EXPECT_EQ(TformMain::ResultSentence(score), sentence) << score;
}

TEST(FormMain, CoordinatesAreShownAndReadInDegreesAndMinutes) {
  TformMain form(DemoDir(), "Natal");
  struct Shown {
    double x;
    const char* text;
    int item;
  };
  // The text is the magnitude with four decimals, and the sign moves to the combo box: item 0 for
  // values above zero, item 1 for the rest, zero included. The last entry must stay 179.5959 with
  // item 0, because the NoValue check below expects to find it untouched.
  for (const Shown& c : {Shown{40.4251, "40.4251", 0}, Shown{-74.0023, "74.0023", 1}, Shown{0.0, "0.0000", 1},
                         Shown{-5.0, "5.0000", 1}, Shown{179.5959, "179.5959", 0}}) {
    TformMain::ShowCoordinate(form.IWEdit1, form.IWComboBox12, c.x);
    EXPECT_EQ(form.IWEdit1.Text, c.text);
    EXPECT_EQ(form.IWComboBox12.ItemIndex, c.item) << c.x;
  }
  // A value that was not read leaves the field as it is.
  TformMain::ShowCoordinate(form.IWEdit1, form.IWComboBox12, astro::NoValue);
  EXPECT_EQ(form.IWEdit1.Text, "179.5959");
  EXPECT_EQ(form.IWComboBox12.ItemIndex, 0);

  struct Read {
    const char* text;
    int item;
    double value;
  };
  // A colon, a comma or a point may separate degrees from minutes, and blanks are dropped. The
  // minutes become the decimals as they stand, so 40:43 reads as 40.43 and not as 40.72. Item 1
  // negates the value; text that is no number reads as zero.
  for (const Read& c : {Read{"40:43", 0, 40.43}, Read{" 40. 43 ", 0, 40.43}, Read{"40,43", 1, -40.43},
                        Read{"67.01", 1, -67.01}, Read{"north", 0, 0.0}, Read{"", 1, 0.0}}) {
    form.IWEdit1.Text = c.text;
    form.IWComboBox12.ItemIndex = c.item;
    EXPECT_DOUBLE_EQ(TformMain::ReadCoordinate(form.IWEdit1, form.IWComboBox12), c.value) << c.text;
  }
}

// GoogleTest builds a new fixture per test: the members, the form included, are constructed before
// SetUp allocates the charts and destroyed after TearDown releases them.
class FormCalculation : public ::testing::Test {
 protected:
  void SetUp() override { astro::AllocateCharts(); }
  void TearDown() override { astro::ReleaseCharts(); }
  // Clicks "Calculate!" with the form's initial values changed as given.
  void Click(const std::map<std::string, std::string>& values) {
    // Only the named controls change; the others keep what an earlier Click in the same test
    // posted, so the order of a case table matters.
    for (const auto& [name, value] : values) form.FindControl(name)->TakePostedValue(value);
    form.IWButton1Click();
  }
  const astro::TBirthData& Birth() const { return astro::Charts[0]->Birth; }

  astro::SettingGuard<uint8_t> houses_{astro::HouseSystem, astro::HouseSystem};
  // Starts at 1 so that the 0 expected after a click has to come from the click.
  astro::SettingGuard<uint8_t> topocentric_{astro::Topocentric, 1};
  neural::TRandomStateGuard random_;
  TformMain form{DemoDir(), "Natal"};
};

TEST_F(FormCalculation, TheFieldsBecomeTheBirthDataOfTheVisitorsChart) {
  struct Case {
    std::map<std::string, std::string> values;
    int32_t year, month, day;
    double time;
  };
  // Twelve comes off an hour of 12 or more before PM adds 12: 12:15 AM is 0.15, 12:15 PM is 0.15 +
  // 12 = 12.15. The digits after the colon are decimals, so 9:5 is 9.5, the same as 9:50. Later
  // cases inherit fields: the one with year 19x0 takes its 9:00 from the case before, and the one
  // with -9999 keeps that case's invalid month and day, which give 1 and 1.
  const Case cases[] = {
      {{{"IWEdit3", "12:15"}, {"IWComboBox8", "0"}}, 2006, 10, 1, 0.15},
      {{{"IWEdit3", "12:15"}, {"IWComboBox8", "1"}}, 2006, 10, 1, 12.15},
      {{{"IWEdit3", "1:05"}, {"IWComboBox8", "1"}}, 2006, 10, 1, 13.05},
      {{{"IWEdit3", ""}, {"IWComboBox8", "0"}}, 2006, 10, 1, 0.00},
      {{{"IWEdit3", ""}, {"IWComboBox8", "1"}}, 2006, 10, 1, 12.00},
      {{{"IWEdit3", "9:5"}, {"IWComboBox8", "0"}}, 2006, 10, 1, 9.5},
      {{{"IWEdit3", " 9 : 30 "}, {"IWComboBox8", "1"}}, 2006, 10, 1, 21.30},
      // Passed on as typed: a minute above 59, 13 o'clock with AM (12 comes off first), day 31 of
      // February; a year or day that is no number takes its default, a month without a selection
      // is January.
      {{{"IWEdit3", "9:75"}, {"IWComboBox8", "0"}}, 2006, 10, 1, 9.75},
      {{{"IWEdit3", "13:00"}, {"IWComboBox8", "0"}}, 2006, 10, 1, 1.00},
      {{{"IWEdit4", "1990"}, {"IWComboBox1", "1"}, {"IWEdit2", "31"}, {"IWEdit3", "9:00"}}, 1990, 2, 31, 9.00},
      {{{"IWEdit4", "19x0"}, {"IWComboBox1", "12"}, {"IWEdit2", "first"}}, 2006, 1, 1, 9.00},
      {{{"IWEdit4", "-9999"}}, -9999, 1, 1, 9.00},
  };
  for (const Case& c : cases) {
    Click(c.values);
    EXPECT_EQ(Birth().Year, c.year);
    EXPECT_EQ(Birth().Month, c.month);
    EXPECT_EQ(Birth().Day, c.day);
    // Adding 12 for PM can leave a rounding error in the sum, so the time is compared with a
    // tolerance.
    EXPECT_NEAR(Birth().Time, c.time, 1e-12) << c.values.begin()->second;
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(form.IWLabel7.Caption.rfind("Your chart corresponds by ", 0), 0u) << form.IWLabel7.Caption;
  }
}

TEST_F(FormCalculation, ThePlaceAndTheHouseSystemFollowTheCoordinates) {
  struct Case {
    const char *latitude, *ns;
    double stored;
    uint8_t houses;
  };
  // The house system switches to 5 when the latitude's magnitude is above 67.00, on either
  // hemisphere; 67.00 itself still gives 0. The accepted 67:01 shows that the comparison uses the
  // parsed value, not the typed text.
  for (const Case& c : {Case{"67", "0", 67.0, 0}, Case{"67.00", "1", -67.0, 0}, Case{"67.01", "1", -67.01, 5},
                        Case{"67:01", "0", 67.01, 5}, Case{"66.59", "0", 66.59, 0}, Case{"89.59", "0", 89.59, 5}}) {
    Click({{"IWEdit1", c.latitude}, {"IWComboBox12", c.ns}, {"IWEdit6", "25.30"}, {"IWComboBox13", "1"},
           {"IWEdit7", "3.30"}, {"IWComboBox14", "1"}});
    EXPECT_DOUBLE_EQ(Birth().Latitude, c.stored) << c.latitude;
    EXPECT_EQ(astro::HouseSystem, c.houses) << c.latitude;
    EXPECT_EQ(astro::Topocentric, 0);
    EXPECT_DOUBLE_EQ(Birth().Longitude, -25.30);
    EXPECT_DOUBLE_EQ(Birth().Zone, -3.30);
  }
  // Without a town the place is empty; with one it is the town list's text.
  EXPECT_EQ(Birth().Place.view(), "");
  // The lists are filled in a chain: creating the form fills the first, and each Change handler
  // fills the next from the current selection. Setting ItemIndex alone does not run a handler.
  form.IWAppFormCreate();
  form.IWComboBox2.ItemIndex = 0;
  form.IWComboBox2Change();
  form.IWComboBox3.ItemIndex = 0;
  form.IWComboBox3Change();
  ASSERT_FALSE(form.IWComboBox4.Items.empty());
  form.IWComboBox4.ItemIndex = 0;
  // IWComboBox4Change has not run here, so the click itself takes the place from the selected
  // town.
  form.IWButton1Click();
  EXPECT_EQ(Birth().Place.view(), form.IWComboBox4.Items[0]);
  form.IWAppFormDestroy();
  EXPECT_EQ(form.Towns(), nullptr);
}

// Values the stored record or the globe cannot hold are refused in the label, and nothing is
// written or computed; the limits themselves pass.
TEST_F(FormCalculation, BirthDataBeyondTheLimitsAreRefused) {
  struct Case {
    const char* control;
    const char* value;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {"IWEdit4", "10000", "Please enter a year between -9999 and 9999."},
      {"IWEdit4", "-10000", "Please enter a year between -9999 and 9999."},
      {"IWEdit4", "40000", "Please enter a year between -9999 and 9999."},
      {"IWEdit1", "90.01", "The latitude cannot exceed 90 degrees."},
      {"IWEdit6", "180.01", "The longitude cannot exceed 180 degrees."},
      {"IWEdit7", "14.01", "The time zone cannot exceed 14 hours."},
      {"IWEdit4", "9999", nullptr},
      {"IWEdit1", "90", nullptr},
      {"IWEdit6", "180", nullptr},
      {"IWEdit7", "14", nullptr},
  };
  for (const Case& c : cases) {
    // Puts the four fields back within their limits, since the form would otherwise carry the
    // previous case's refused value into this one.
    Click({{"IWEdit4", "2001"}, {"IWEdit1", "10"}, {"IWEdit6", "10"}, {"IWEdit7", "1"}});
    // A marker that differs from the 2001 just posted: it survives only if the refused click
    // leaves the record alone. It has to be set after the first click, which writes the year.
    astro::Charts[0]->Birth.Year = 1234;
    Click({{c.control, c.value}});
    if (c.message) {
      EXPECT_EQ(form.IWLabel7.Caption, c.message) << c.value;
      EXPECT_EQ(Birth().Year, 1234) << c.value;
    } else {
      EXPECT_EQ(form.IWLabel7.Caption.rfind("Your chart corresponds by ", 0), 0u) << c.value;
    }
  }
}

TEST_F(FormCalculation, AFailedCalculationNamesTheFileAndReleasesTheLock) {
  testkit::TTempDir empty;
  TformMain broken(empty.Path(), "Natal");
  broken.IWLabel7.Caption = "kept";
  try {
    broken.IWButton1Click();
    ADD_FAILURE() << "no error";
  } catch (const TIWPublicError& e) {
    EXPECT_STREQ(e.what(), "The calculation failed: the network file could not be read.");
  }
  EXPECT_EQ(broken.IWLabel7.Caption, "kept");
  // A second thread is needed because the clicking thread could not tell a lock it still holds
  // from a free one. A lock left behind shows up as a hang in join, not as a failed expectation.
  std::thread other([] { astro::CalculationLock lock; });  // would block while the lock is held
  other.join();
}

// Clicks read the data folder's network and model once they have settled and then share them;
// the module's start-up keeps them and its unload drops them.
TEST_F(FormCalculation, ClicksShareTheFilesReadOnceUntilTheModuleUnloads) {
  for (const char* file : {"Natal.NN1", "Natal.NN2"}) {  // a fresh clone: wait until they have settled
    const auto id = neural::IdentityOf((DemoDir() / file).string());
    ASSERT_TRUE(id);
    const auto changed = std::chrono::seconds(id->ChangedSeconds) + std::chrono::nanoseconds(id->ChangedNanoseconds);
    // The time left until the file's last change is kSettleTime old; a negative result means it
    // has settled already. The 50 ms added to the sleep keep the click clear of the boundary.
    const auto wait = changed + neural::TScorerFileCache::kSettleTime - neural::TScorerFileCache::WallClock();
    if (wait.count() > 0) std::this_thread::sleep_for(wait + std::chrono::milliseconds(50));
  }
  neural::TScorerFileCache& files = neural::ScorerFiles();
  // Reads the counters under the calculation lock, in the order network reads, model reads, kept
  // networks, kept models; the indexes 2 and 3 below rely on that order.
  const auto counts = [&files] {
    astro::CalculationLock lock;
    return std::vector<uint64_t>{files.NetworkReads(), files.ModelReads(), files.KeptNetworks(), files.KeptModels()};
  };
  Click({});
  const std::string sentence = form.IWLabel7.Caption;
  const std::vector<uint64_t> first = counts();
  EXPECT_EQ(first[2], 1u);
  EXPECT_EQ(first[3], 1u);
  // The second year is the form's initial one, so after two clicks without another file read the
  // sentence must match the first click's again.
  for (const char* year : {"1950", "2006"}) {
    Click({{"IWEdit4", year}});
    EXPECT_EQ(counts(), first);
  }
  EXPECT_EQ(form.IWLabel7.Caption, sentence);

  testkit::TTempDir host;
  ASSERT_TRUE(SetModuleSetting("DataDir", DemoDir().string()));
  ASSERT_TRUE(SetModuleSetting("HostDir", host.Path().string()));
  {
    astro::CalculationLock lock;
    // Empties the cache so that the network counted after the start-up was loaded by the start-up
    // and not left over from the clicks. The block ends before counts() takes the same lock.
    files.Clear();
  }
  ASSERT_TRUE(ModuleStartup([] { return std::make_unique<TformMain>(DemoDir(), "Natal"); }));
  EXPECT_EQ(counts()[2], 1u);
  ModuleShutdown();
  astro::AllocateCharts();  // the unload released them; the fixture releases them again
  EXPECT_EQ(counts()[2], 0u);
  EXPECT_EQ(counts()[3], 0u);
  // The settings are global to the process and would otherwise carry this test's temporary folder
  // into later tests.
  ModuleSettings() = {};
}

// The atlas is looked up in the data folder, or in the current folder when it is not there.
TEST(FormMain, TheAtlasFolderFallsBackToTheCurrentFolder) {
  TformMain demo(DemoDir(), "Natal");
  demo.InitForm();
  EXPECT_EQ(demo.DataDir(), DemoDir().string() + "/");
  EXPECT_FALSE(demo.IWComboBox2.Items.empty());
  EXPECT_EQ(demo.IWComboBox2.ItemIndex, -1);

  testkit::TTempDir empty;
  TformMain elsewhere(empty.Path(), "Natal");
  const fs::path cwd = fs::current_path();
  // Returns to the old working directory even when the test ends early. Being declared after the
  // temporary folder, it is destroyed first, so the process has left that folder before the folder
  // object goes.
  struct Restore {
    fs::path dir;
    ~Restore() { fs::current_path(dir); }
  } restore{cwd};
  fs::current_path(DemoDir());
  elsewhere.InitForm();
  EXPECT_EQ(elsewhere.DataDir(), "");
  EXPECT_EQ(elsewhere.IWComboBox2.Items, demo.IWComboBox2.Items);
  // Now neither the data folder nor the current one holds the atlas, and InitForm throws instead
  // of leaving the lists empty.
  fs::current_path(empty.Path());
  EXPECT_THROW(elsewhere.InitForm(), atlas::TAtlasError);
}

// The list handlers do nothing without a selection.
TEST(FormMain, AListWithoutASelectionChangesNothing) {
  TformMain form(DemoDir(), "Natal");
  form.InitForm();
  form.IWComboBox2.ItemIndex = 1;
  form.IWComboBox2Change();
  const auto countries = form.IWComboBox3.Items;
  ASSERT_FALSE(countries.empty());
  // The countries from the earlier selection have to stay: a handler that cleared its target list
  // before checking the index would fail here.
  form.IWComboBox2.ItemIndex = -1;
  form.IWComboBox2Change();
  EXPECT_EQ(form.IWComboBox3.Items, countries);
  form.IWComboBox3Change();
  EXPECT_TRUE(form.IWComboBox4.Items.empty());
  form.IWEdit1.Text = "untouched";
  form.IWComboBox4Change();
  EXPECT_EQ(form.IWEdit1.Text, "untouched");
}

// An idle session ends on the expiry thread, which runs the form's IWAppFormDestroy.
class ProbeForm : public TformMain {
 public:
  ProbeForm() : TformMain(DemoDir(), "Natal") {}
  // The base handler runs first so that Towns() is looked at after the release.
  void IWAppFormDestroy() override {
    TformMain::IWAppFormDestroy();
    freed = Towns() == nullptr;
    thread = std::this_thread::get_id();
    // Must stay last: the test polls this counter and then reads the other two. The atomic
    // increment publishes the write to thread, which is not atomic itself.
    ++destroyed;
  }
  // Static because the application owns the form and destroys it; the results have to outlive the
  // object.
  static inline std::atomic<int> destroyed{0};
  static inline std::atomic<bool> freed{false};
  static inline std::thread::id thread;
};

TEST(FormMain, TheExpiryThreadDestroysTheIdleSessionsForm) {
  TIWServerController controller;
  TApplicationOptions options;
  // With a sweep every 10 ms the session becomes due about 30 to 40 ms after its request.
  options.SessionTimeout = std::chrono::milliseconds(30);
  options.SweepPeriod = std::chrono::milliseconds(10);
  TIWApplication app(controller, [] { return std::make_unique<ProbeForm>(); }, options);
  ProbeForm::destroyed = 0;
  const THttpResponse r = app.Handle({"GET", "/", ""});
  ASSERT_EQ(r.Status, 303);
  // The bound only ends a hung run.
  for (int i = 0; i < 60000 && ProbeForm::destroyed == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ProbeForm::destroyed, 1);
  EXPECT_TRUE(ProbeForm::freed);
  EXPECT_NE(ProbeForm::thread, std::this_thread::get_id());
  EXPECT_EQ(app.SessionCount(), 0u);
}

}  // namespace
}  // namespace web
