/*
 * Runs the birth-data page from layout to result sentence. The constructor places the controls and
 * binds the handlers; IWAppFormCreate then fills in the current date and opens the atlas that the
 * region, country and town lists walk through. Each choice loads the next list, and a town writes
 * its coordinates into the same fields a visitor can type in, so the click takes its birth data
 * from the controls alone. List positions serve as atlas indexes, months and signs, so item order
 * matters. Scoring writes to astro's shared chart slot and therefore runs in the calculation queue
 * under the calculation lock.
 */
#include "web/form_main.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <vector>

#include "astro/angles.h"
#include "astro/calculation_lock.h"
#include "astro/calculation_queue.h"
#include "astro/chart_record.h"
#include "astro/packed_person.h"
#include "astro/settings.h"
#include "astro/tables.h"
#include "astro/text_utils.h"
#include "astro/time_scales.h"
#include "events/model.h"
#include "neural/network_file.h"
#include "neural/random.h"
#include "neural/single_neuro.h"
#include "web/platform/application.h"
#include "web/platform/text_encoding.h"

namespace web {
namespace {

const TIWFont kFieldFont{10, true, ""};
const TIWFont kCaptionFont{10, false, "blue"};

int32_t IntegerOf(const TIWEdit& edit, int32_t def) {
  int32_t value = 0;
  return astro::StrToIntChecked(edit.Text, value) ? value : def;
}

// Month 1..12 of the month list; 1 without a selection.
int32_t MonthOf(const TIWComboBox& list) { return list.HasSelection() ? list.ItemIndex + 1 : 1; }

// The refusal of birth data that cannot be stored or placed on the globe; empty when it can.
std::string Refusal(int32_t year, double latitude, double longitude, double zone) {
  if (year < -9999 || year > 9999) return "Please enter a year between -9999 and 9999.";
  if (std::fabs(latitude) > 90.0) return "The latitude cannot exceed 90 degrees.";
  if (std::fabs(longitude) > 180.0) return "The longitude cannot exceed 180 degrees.";
  if (std::fabs(zone) > 14.0) return "The time zone cannot exceed 14 hours.";
  return {};
}

// The score mapped from [-10, 60] onto [0, 100] and clamped there; a score that is not a number
// gives 0, an infinite one is clamped like any other.
double PercentOf(double score) {
  if (std::isnan(score)) return 0.0;
  if (std::isinf(score)) return score > 0.0 ? 100.0 : 0.0;
  // A score of 25 gives (25 + 10) / 70 * 100 = 50 and -10 gives 0; 95 maps to 150 and is clamped
  // to 100.
  const long double mapped = astro::Interpolate(0.0L, 100.0L, -10.0L, 60.0L, static_cast<long double>(score));
  return astro::ClampValue(0.0, 100.0, static_cast<double>(mapped));
}

}  // namespace

TformMain::TformMain(std::filesystem::path dataDir, std::string networkBaseName)
    : dataDirSetting_(std::move(dataDir)), networkBaseName_(std::move(networkBaseName)) {
  Name = "formMain";
  Title = "Natal chart correspondence";
  Width = 750;
  Height = 732;

  const char* boxes[] = {"To calculate how your date of birth",
                         "corresponds to the chart of the full time astrologer ",
                         "(based on the analysis of the 330 charts)",
                         "fill out this form and click \"Calculate\""};
  TIWRectangle* rects[] = {&IWRectangle1, &IWRectangle2, &IWRectangle3, &IWRectangle4};
  const int tops[] = {32, 63, 94, 125};
  for (int i = 0; i < 4; ++i) {
    rects[i]->Text = boxes[i];
    rects[i]->SetBounds(9, tops[i], 487, 31);
    rects[i]->Font = {12, true, "red"};
    AddControl(*rects[i]);
  }
  IWLabel8.Caption = "---------------- Your Birth Data -----------------------";
  IWLabel8.SetBounds(113, 161, 337, 0);
  IWLabel8.Font = {10, true, ""};
  AddControl(IWLabel8);

  const auto edit = [this](TIWEdit& e, const char* text, int l, int t, int w, int h) {
    e.Text = text;
    e.SetBounds(l, t, w, h);
    e.Font = kFieldFont;
    AddControl(e);
  };
  const auto list = [this](TIWComboBox& c, std::vector<std::string> items, int index, int l, int t, int w, int h) {
    c.Items = std::move(items);
    c.ItemIndex = index;
    c.SetBounds(l, t, w, h);
    c.Font = kFieldFont;
    AddControl(c);
  };
  const auto caption = [this](TIWLabel& label, const char* text, int l, int t) {
    label.Caption = text;
    label.SetBounds(l, t, 0, 0);
    label.Font = kCaptionFont;
    AddControl(label);
  };

  // InitForm replaces the date and time given here; the coordinates and zone stand until a town is
  // picked or the visitor types others.
  edit(IWEdit4, "2006", 13, 185, 61, 23);
  list(IWComboBox1, {"Jan", "Feb", "Mar", "Apr", "May", "June", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}, 9, 100, 185,
       74, 21);
  edit(IWEdit2, "1", 187, 186, 38, 23);
  caption(IWLabel1, "Time (HH:MM)", 268, 189);
  edit(IWEdit3, "9:00", 359, 186, 60, 21);
  list(IWComboBox8, {"AM", "PM"}, 0, 423, 186, 63, 21);
  caption(IWLabel2, "Region", 10, 225);
  list(IWComboBox2, {}, -1, 55, 223, 114, 21);
  caption(IWLabel3, "Country", 205, 225);
  list(IWComboBox3, {}, -1, 254, 223, 125, 21);
  caption(IWLabel4, "Town", 415, 223);
  list(IWComboBox4, {}, -1, 452, 222, 121, 21);
  edit(IWEdit1, "40.43", 10, 252, 55, 21);
  // The negative direction must be item 1 in this list and in the two E/W lists, because
  // ReadCoordinate negates on that index and ShowCoordinate selects by it.
  list(IWComboBox12, {"N", "S"}, 0, 76, 252, 41, 21);
  caption(IWLabel5, "deg.min", 120, 254);
  edit(IWEdit6, "74.00", 195, 252, 55, 21);
  list(IWComboBox13, {"E", "W"}, 1, 261, 252, 42, 21);
  caption(IWLabel6, "Time Zone", 321, 255);
  edit(IWEdit7, "5", 395, 252, 52, 21);
  list(IWComboBox14, {"E", "W"}, 1, 458, 252, 48, 21);

  IWLabel7.Caption = "...";
  IWLabel7.SetBounds(10, 295, 0, 0);
  IWLabel7.Font = {14, true, "red"};
  AddControl(IWLabel7);
  IWButton1.Caption = "Calculate!";
  IWButton1.Hint = "Calculate Chart";
  IWButton1.SetBounds(153, 344, 239, 60);
  IWButton1.Font = {10, true, "red"};
  AddControl(IWButton1);

  IWComboBox2.OnChange = [this] { IWComboBox2Change(); };
  IWComboBox3.OnChange = [this] { IWComboBox3Change(); };
  IWComboBox4.OnChange = [this] { IWComboBox4Change(); };
  IWButton1.OnClick = [this] { IWButton1Click(); };
}

void TformMain::IWAppFormCreate() {
  InitForm();
  // Taken only after InitForm, so that reading the atlas holds up no calculation, while the
  // seeding cannot fall into the middle of one.
  astro::CalculationLock lock;
  neural::Randomize();
}

// The list handlers use towns_ without a null check, so they may run only between InitForm and
// this call.
void TformMain::IWAppFormDestroy() { towns_.reset(); }

void TformMain::InitForm() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The server's local time, not the visitor's; localtime_r fills the caller's struct instead of a
  // static buffer shared between threads.
  localtime_r(&now, &local);
  IWEdit4.Text = std::to_string(local.tm_year + 1900);
  IWComboBox1.ItemIndex = local.tm_mon;
  IWEdit2.Text = std::to_string(local.tm_mday);
  bool pm = false;
  double hour12 = 0.0;
  astro::HourTo12(local.tm_hour, pm, hour12);
  IWComboBox8.ItemIndex = pm ? 1 : 0;
  const int h = static_cast<int>(std::trunc(hour12));
  // Minutes keep two digits because the click reads the colon as a decimal point: 9:05 becomes
  // 9.05, while 9:5 would become 9.5, the same as 9:50.
  IWEdit3.Text = std::to_string(h) + ":" + (local.tm_min < 10 ? "0" : "") + std::to_string(local.tm_min);

  dataDir_ = dataDirSetting_.string();
  if (!dataDir_.empty() && dataDir_.back() != '/') dataDir_ += '/';
  std::error_code ec;
  // Without towns.nd there, or when the check itself fails, the atlas is sought in the current
  // folder; the error_code overload keeps a failed check from throwing.
  if (!std::filesystem::exists(dataDir_ + "towns.nd", ec)) dataDir_.clear();
  towns_ = std::make_unique<atlas::T_Towns>(dataDir_);
  IWComboBox2.Clear();
  for (const std::string& region : towns_->Regions()) IWComboBox2.Items.push_back(Cp1251ToUtf8(region));
}

void TformMain::IWComboBox2Change() {
  if (!IWComboBox2.HasSelection()) return;
  IWComboBox3.Clear();
  IWComboBox4.Clear();
  towns_->LoadCountries(IWComboBox2.ItemIndex);
  // Shortening comes before the conversion: in CP1251 a character is one byte, so the limit of 18
  // cannot split a UTF-8 sequence.
  for (const std::string& country : towns_->Countries())
    IWComboBox3.Items.push_back(Cp1251ToUtf8(astro::ShortenWithDots(country, 18)));
}

void TformMain::IWComboBox3Change() {
  if (!IWComboBox3.HasSelection()) return;
  IWComboBox4.Clear();
  towns_->LoadTowns(IWComboBox3.ItemIndex);
  const astro::TCharSet at = astro::CharSetOf("@");
  // Every atlas line gives one item, in order, because IWComboBox4Change uses the item's position
  // to find the full line again.
  for (const std::string& line : towns_->Towns()) {
    const std::string text = astro::DosToWinText(std::string_view(line).substr(0, 255));
    IWComboBox4.Items.push_back(Cp1251ToUtf8(astro::ShortenWithDots(astro::ExtractWord(1, text, at), 24)));
  }
}

void TformMain::IWComboBox4Change() {
  if (!IWComboBox3.HasSelection() || !IWComboBox4.HasSelection()) return;
  const auto index = static_cast<std::size_t>(IWComboBox4.ItemIndex);
  if (index >= towns_->Towns().size()) return;
  const std::string& line = towns_->Towns()[index];
  // The lookup takes the date as it stands in the form, at 12.0 hours; changing the date later
  // does not repeat it.
  const double t = astro::DateToCenturies(IntegerOf(IWEdit4, 2006), MonthOf(IWComboBox1), IntegerOf(IWEdit2, 1), 12.0);
  const atlas::TTownPlace place = towns_->FindTown(line, t);
  if (!place.Found) return;
  ShowCoordinate(IWEdit1, IWComboBox12, place.Latitude);
  ShowCoordinate(IWEdit6, IWComboBox13, place.Longitude);
  ShowCoordinate(IWEdit7, IWComboBox14, place.Zone);
}

// Both "40:43" and "40 . 43" read as 40.43, and text that is no number gives 0. The list's sign is
// applied on top of a typed one: "74.00" with W gives -74, "-74" with W gives 74.
double TformMain::ReadCoordinate(const TIWEdit& edit, const TIWComboBox& list) {
  const std::string text = astro::ReplaceFirst(":", ".", astro::RemoveChar(edit.Text, ' '));
  double value = 0.0;
  astro::StrToFloatAnySep(text, value, 0.0);
  return list.ItemIndex == 1 ? -value : value;
}

void TformMain::ShowCoordinate(TIWEdit& edit, TIWComboBox& list, double x) {
  if (x == astro::NoValue) return;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%8.4f", std::fabs(x));
  // The width of 8 pads short numbers and the locale may print a comma; both are undone, so -74
  // shows as "74.0000" with item 1 and ReadCoordinate gets -74 back.
  edit.Text = astro::RemoveChar(astro::ReplaceFirst(",", ".", buf), ' ');
  list.ItemIndex = x > 0 ? 0 : 1;
}

std::string TformMain::ResultSentence(double score) {
  const double percent = PercentOf(score);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%5.2f", percent);
  std::string text = std::string("Your chart corresponds by ") + buf + "% (0-100 scale used)";
  if (percent > 80.0) text = "Congratulations! " + text;
  return text;
}

void TformMain::IWButton1Click() {
  const int32_t year = IntegerOf(IWEdit4, 2006);
  const int32_t month = MonthOf(IWComboBox1);
  const int32_t day = IntegerOf(IWEdit2, 1);
  double typed = 12.0;
  // The value is hours.minutes, so "9:30" is read as 9.30; unreadable text counts as 12.
  astro::StrToFloatAnySep(astro::RemoveChar(astro::ReplaceFirst(":", ".", IWEdit3.Text), ' '), typed, 12.0);
  const double time = astro::HourFrom12(IWComboBox8.ItemIndex == 1, typed);
  const double latitude = ReadCoordinate(IWEdit1, IWComboBox12);
  const double longitude = ReadCoordinate(IWEdit6, IWComboBox13);
  const double zone = ReadCoordinate(IWEdit7, IWComboBox14);
  if (const std::string refusal = Refusal(year, latitude, longitude, zone); !refusal.empty()) {
    IWLabel7.Caption = refusal;
    return;
  }
  const std::string place(Utf8Prefix(IWComboBox4.SelectedText(), 78));
  // Built from the configured folder, not from dataDir_, which InitForm empties when the atlas is
  // missing there.
  const std::filesystem::path networkFile = dataDirSetting_ / (networkBaseName_ + ".NN1");

  double score = 0.0;
  try {
    // Clicks queue for the calculation lock on the thread that runs them, in turn by client
    // (astro/calculation_queue.h).
    astro::CalculationQueue().Run(Client, [&] {
      // Held from the first write to the birth data until the score is read, since the chart slot
      // and the house settings are shared: another session's click in between would change the
      // chart being scored.
      astro::CalculationLock lock;
      astro::TBirthData& birth = astro::ChartSlot(0).Birth;
      birth.Year = year;
      birth.Month = month;
      birth.Day = day;
      birth.Time = time;
      birth.Latitude = latitude;
      // Reset on each click, or the 5 set below for a far northern or southern birth would carry
      // over to the next one. Latitudes of 67 and -67 still use 0.
      astro::HouseSystem = 0;
      astro::Topocentric = 0;
      if (std::fabs(latitude) > 67.0) astro::HouseSystem = 5;
      birth.Longitude = longitude;
      birth.Zone = zone;
      birth.Place = place;

      neural::TSingleNeuro scorer(networkFile.string(), neural::ScorerFiles());
      std::vector<astro::TPackedPerson> persons(1);
      astro::PackPerson(persons[0], birth);
      persons[0].Text = "";
      scorer.Compute(persons);
      // Caught by the std::exception handler below, so a missing score reaches the visitor as the
      // general message.
      if (scorer.Scores().Count() < 1) throw std::logic_error("the scorer gave no score");
      score = scorer.Scores().Get(0);
    });
  } catch (const neural::TNetworkFileError& e) {
    // The specific handlers stand before the std::exception one because the first match wins. The
    // detail goes to standard error; the visitor gets only a fixed sentence.
    std::fprintf(stderr, "natal: calculation failed: %s\n", e.what());
    throw TIWPublicError("The calculation failed: the network file could not be read.");
  } catch (const events::TModelFileError& e) {
    std::fprintf(stderr, "natal: calculation failed: %s\n", e.what());
    throw TIWPublicError("The calculation failed: the model file could not be read.");
  } catch (const neural::TScorerError& e) {
    std::fprintf(stderr, "natal: calculation failed: %s\n", e.what());
    throw TIWPublicError("The calculation failed: the network file does not fit the model file.");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "natal: calculation failed: %s\n", e.what());
    throw TIWPublicError("The calculation failed: the chart could not be scored.");
  }
  IWLabel7.Caption = ResultSentence(score);
}

}  // namespace web
