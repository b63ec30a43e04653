/*
 * Splits and edits single-byte texts, reads and prints numbers, and converts degrees-minutes and
 * 12-hour values. Word lookups share FindWord, and the variants for short texts cut their input
 * before doing the same work. Real numbers are read by ReadReal and printed by FormatC, neither of
 * which depends on the process locale's decimal separator. The readers pass a 0-based error index
 * inward, which the checked functions turn into a 1-based position stored in the value itself, so
 * a caller must test the result before using the value. Both degree conversions start from
 * FourDecimals and put the sign back at the end.
 */
#include "astro/text_utils.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "astro/checked_math.h"
#include "astro/settings.h"

namespace astro {

namespace {

// Returns a view into the caller's text, not a copy. The cut to 255 characters is what lets word
// counts, lengths and positions fit into uint8_t.
std::string_view Short(std::string_view text) { return text.substr(0, std::min(text.size(), ShortTextMax)); }

// Without the cast, a character of 128 or more could be negative where char is signed and would
// miss its place in the set.
bool InSet(const TCharSet& set, char c) { return set.Contains(static_cast<unsigned char>(c)); }

// Start and end (0-based, end exclusive) of the n-th word; false when there are fewer words.
bool FindWord(int n, std::string_view text, const TCharSet& delims, std::size_t& start, std::size_t& end) {
  // Word numbers start at 1. On this and every other failure start and end keep their old values.
  if (n < 1) return false;
  int count = 0;
  std::size_t i = 0;
  // Each pass skips a run of delimiters and then takes one word, so neighbouring delimiters never
  // make an empty word. With a blank as delimiter, word 2 of " ab cd" gives start 4 and end 6.
  while (i < text.size()) {
    while (i < text.size() && InSet(delims, text[i])) ++i;
    // Trailing delimiters end the search here; otherwise an empty word would be counted at the end
    // of the text.
    if (i == text.size()) break;
    const std::size_t first = i;
    while (i < text.size() && !InSet(delims, text[i])) ++i;
    if (++count == n) {
      start = first;
      end = i;
      return true;
    }
  }
  return false;
}

std::string RemoveIf(std::string_view text, const TCharSet& set) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!InSet(set, c)) out.push_back(c);
  return out;
}

// Only the blank character is removed; tabs and line ends stay and make the number readers fail.
std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// 1-based position for a 0-based index.
double Position(std::size_t index) { return static_cast<double>(index + 1); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads [blanks] [sign] digits as a 32-bit integer; on failure bad is the 0-based index of the
// first bad character (text.size() when the text ends too early).
bool ReadInt32(std::string_view s, int32_t& value, std::size_t& bad) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Covers an empty text, blanks only and a lone sign: the error lies one past the last character.
  if (i == s.size()) {
    bad = i;
    return false;
  }
  // The negative side reaches one further than the positive. Because the limit is tested after
  // every digit, the 64-bit magnitude cannot overflow however long the text is.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) {
      bad = i;
      return false;
    }
    magnitude = magnitude * 10 + (s[i] - '0');
    if (magnitude > limit) {
      // Points at the digit that broke the limit: "2147483648" fails at index 9, while
      // "-2147483648" is accepted.
      bad = i;
      return false;
    }
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// Reads [blanks] [sign] mantissa [exponent] into T; mantissa: digits with an optional "." and at
// least one digit; exponent: e or E, optional sign, digits. A number beyond the range of T fails
// at its first character; one below it reads as zero.
template <typename T>
bool ReadReal(std::string_view s, T& value, std::size_t& bad) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  // Taken before the sign, so a range error is reported at the sign if there is one.
  const std::size_t numberStart = i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t mantissaStart = i;
  int digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i]))
      ++digits;
    else if (s[i] == '.' && !point)
      point = true;
    else
      break;
  }
  // A lone "." or sign ends here, while "5." and ".5" pass because one digit on either side is
  // enough.
  if (digits == 0) {
    bad = i;
    return false;
  }
  const std::size_t mantissaEnd = i;
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    if (i == s.size()) {
      bad = i;
      return false;
    }
    for (; i < s.size(); ++i) {
      if (!IsDigit(s[i])) {
        bad = i;
        return false;
      }
      // The exponent stops growing after seven significant digits, which prevents overflow, but
      // the loop goes on so that later characters are still checked.
      if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (expNegative) exponent = -exponent;
  }
  // Catches whatever stopped the mantissa loop, such as the second point in "1.2.3", reported at
  // index 3.
  if (i != s.size()) {
    bad = i;
    return false;
  }
  // Decimal order of the first non-zero digit of the mantissa (2 for 123.4, -3 for 0.00123).
  const std::string_view mantissa = s.substr(mantissaStart, mantissaEnd - mantissaStart);
  // Without a point the mantissa counts as having one just after its last digit.
  const std::size_t pointAt = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t firstNonZero = mantissa.find_first_of("123456789");
  const bool nonZero = firstNonZero != std::string_view::npos;
  int64_t order = 0;
  if (nonZero)
    order = firstNonZero < pointAt ? static_cast<int64_t>(pointAt - firstNonZero) - 1
                                   : -static_cast<int64_t>(firstNonZero - pointAt);
  // The validated text without sign, blanks and with a plain exponent.
  std::string clean(mantissa);
  if (exponent != 0) {
    clean += 'e';
    clean += std::to_string(exponent);
  }
  T result{};
  // std::from_chars ignores the locale but accepts neither leading blanks nor a plus sign, which
  // is why it gets the bare mantissa and the sign is applied afterwards.
  const auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), result);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small with the same code, so the decimal order decides.
    // For a double, "1e400" has order 0 + 400 and fails, while "1e-400" has 0 - 400 and becomes
    // zero.
    if (nonZero && order + exponent >= 0) {
      bad = numberStart;
      return false;
    }
    result = T(0);
  } else if (ec != std::errc() || ptr != clean.data() + clean.size() || !std::isfinite(result)) {
    bad = numberStart;
    return false;
  }
  value = negative ? -result : result;
  return true;
}

template <typename T>
bool FloatChecked(std::string_view text, T& value) {
  std::string s(text);
  // One character replaces one, so error positions still fit the caller's text. Only the first
  // comma changes: "1,234,5" fails at its second comma, position 6.
  if (const auto comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  const std::string_view trimmed = TrimTrailingBlanks(s);
  std::size_t bad = 0;
  if (ReadReal(trimmed, value, bad)) return true;
  value = static_cast<T>(Position(bad));
  return false;
}

// snprintf in the C locale, whatever the process locale is.
std::string FormatC(const char* format, int width, int decimals, double x) {
  // Created once, on first use, and kept for the life of the program.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  // uselocale affects only the calling thread. If the C locale could not be created, the locale in
  // force is used and nothing needs restoring.
  const locale_t previous = cLocale ? uselocale(cLocale) : locale_t{};
  const int n = std::snprintf(nullptr, 0, format, width, decimals, x);
  std::string out;
  if (n > 0) {
    // The first snprintf call only measures. The extra byte is for the terminating zero that the
    // second call writes, and the last resize drops it again.
    out.resize(static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data(), out.size(), format, width, decimals, x);
    out.resize(static_cast<std::size_t>(n));
  }
  if (cLocale) uselocale(previous);
  return out;
}

// |x| rounded to four decimals, in units of 0.0001.
int64_t FourDecimals(double x) { return checked::Trunc64(std::round(std::fabs(checked::Finite(x)) * 10000.0)); }

}  // namespace

TCharSet CharSetOf(std::string_view chars) {
  TCharSet set;
  for (char c : chars) set.Include(static_cast<unsigned char>(c));
  return set;
}

int WordCount(std::string_view text, const TCharSet& delims) {
  int count = 0;
  bool inWord = false;
  for (char c : text) {
    const bool delim = InSet(delims, c);
    // A word is counted at its first character, which gives the same numbering as FindWord: words
    // 1 to the count exist.
    if (!delim && !inWord) ++count;
    inWord = !delim;
  }
  return count;
}

uint8_t WordCountShort(std::string_view text, const TCharSet& delims) {
  // 255 characters hold at most 128 words, so the cast loses nothing.
  return static_cast<uint8_t>(WordCount(Short(text), delims));
}

std::string ExtractWord(int n, std::string_view text, const TCharSet& delims) {
  std::size_t start = 0, end = 0;
  // A found word has at least one character, so an empty result can only mean that the word does
  // not exist.
  if (!FindWord(n, text, delims, start, end)) return {};
  return std::string(text.substr(start, end - start));
}

std::string ExtractWord2(int n, std::string_view text, const TCharSet& delims) {
  return ExtractWord(n, text, delims);
}

uint8_t ExtractWordShort(int n, std::string_view text, const TCharSet& delims, std::string& word) {
  // The new word is complete before it is assigned, so text may be a view of word itself.
  word = ExtractWord(n, Short(text), delims);
  return static_cast<uint8_t>(word.size());
}

uint8_t WordPosition(int n, std::string_view text, const TCharSet& delims) {
  std::size_t start = 0, end = 0;
  if (!FindWord(n, Short(text), delims, start, end)) return 0;
  return static_cast<uint8_t>(start + 1);
}

std::string RemoveChar(std::string_view text, char c) {
  std::string out(text);
  out.erase(std::remove(out.begin(), out.end(), c), out.end());
  return out;
}

std::string RemoveCharShort(std::string_view text, char c) { return RemoveChar(Short(text), c); }

std::string RemoveChars(std::string_view text, const TCharSet& set) { return RemoveIf(text, set); }

std::string RemoveCharsShort(std::string_view text, const TCharSet& set) { return RemoveIf(Short(text), set); }

std::string ReplaceFirst(std::string_view oldText, std::string_view newText, std::string_view text) {
  std::string out(text);
  // find would report an empty text at position 0, and newText would be inserted in front.
  if (oldText.empty()) return out;
  const auto at = out.find(oldText);
  if (at != std::string::npos) out.replace(at, oldText.size(), newText);
  return out;
}

std::string ShortenWithDots(std::string_view text, int n) {
  // The test for a negative n comes before the cast, which would turn it into a huge length and
  // return the text uncut.
  if (n >= 0 && text.size() <= static_cast<std::size_t>(n)) return std::string(text);
  // "Mercury" with n = 6 keeps 4 characters and gives "Merc..". For n below 2 the two dots alone
  // are longer than n.
  const std::size_t keep = n > 2 ? static_cast<std::size_t>(n - 2) : 0;
  return std::string(text.substr(0, keep)) + "..";
}

std::string DropLastChar(std::string_view text, int n) {
  // The last character goes before the cut, so "12345" gives "123" for n = 3 but "1234" for n =
  // 10. An n of zero or less gives an empty text.
  if (!text.empty()) text.remove_suffix(1);
  const std::size_t keep = n > 0 ? static_cast<std::size_t>(n) : 0;
  return std::string(text.substr(0, std::min(keep, text.size())));
}

std::string AddBackslash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '\\' && out.back() != ':') out.push_back('\\');
  return out;
}

void SwapBytes(void* p, void* q, std::size_t count) {
  auto* a = static_cast<unsigned char*>(p);
  auto* b = static_cast<unsigned char*>(q);
  // Both blocks must hold count bytes and must not partly overlap, since bytes already exchanged
  // would then be moved again.
  if (a == b) return;
  for (std::size_t i = 0; i < count; ++i) std::swap(a[i], b[i]);
}

void DeleteFileIfExists(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path path(name);
  // std::filesystem::remove would also delete an empty directory, so directories are turned away
  // first. The error_code forms report file errors without throwing.
  if (std::filesystem::is_directory(path, ec)) return;
  std::filesystem::remove(path, ec);
}

std::string ProgramSubdir(std::string_view name) {
  std::error_code ec;
  // On Linux this link names the running executable. If it cannot be read, the current directory
  // stands in for the program's folder.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string folder = ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
  const auto withSlash = [](std::string s) {
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
  };
  // A slash is added only where it is lacking: "/opt/app" and "data" give "/opt/app/data/", and an
  // empty name gives the folder with a single slash.
  return withSlash(withSlash(folder) + std::string(name));
}

bool StrToIntChecked(std::string_view text, int32_t& value) {
  std::size_t bad = 0;
  const std::string_view s = TrimTrailingBlanks(text);
  if (ReadInt32(s, value, bad)) return true;
  // Removing trailing blanks does not shift positions: " 12x" gives 4.
  value = static_cast<int32_t>(bad + 1);
  return false;
}

bool StrToFloatChecked(std::string_view text, long double& value) { return FloatChecked(text, value); }

bool StrToDoubleChecked(std::string_view text, double& value) { return FloatChecked(text, value); }

bool StrToFloatAnySep(std::string_view text, double& value, double def) {
  std::size_t bad = 0;
  // Trailing blanks are not removed here, unlike in the checked readers, so "1.5 " ends with def.
  if (ReadReal(text, value, bad)) return true;
  std::string s(text);
  if (const auto point = s.find('.'); point != std::string::npos) {
    s[point] = ',';
  } else if (const auto comma = s.find(','); comma != std::string::npos) {
    // This is how "1,5" is read: the first attempt stops at the comma, the second sees "1.5".
    s[comma] = '.';
  }
  if (ReadReal(std::string_view(s), value, bad)) return true;
  value = def;
  return false;
}

std::string FloatToStrFixed(double x, int width, int decimals) {
  std::string out = FormatC("%*.*f", width, decimals, x);
  // A number wider than the field makes the text longer, and one near 1e300 has about 300 digits,
  // so only its first 255 characters remain.
  if (out.size() > ShortTextMax) out.resize(ShortTextMax);
  return out;
}

std::string FloatToStrAuto(double x) {
  if (x == 0.0) return "0.0";
  const double a = std::fabs(x);
  std::string s;
  // Smaller values get more decimals to keep significant digits: 0.00005 prints as "0.0000500000"
  // and 12.5 as "12.50000". The padding is removed at the end.
  if (a < 0.0001)
    s = FloatToStrFixed(x, 12, 10);
  else if (a < 1.0)
    s = FloatToStrFixed(x, 8, 6);
  else if (a < 1000.0)
    s = FloatToStrFixed(x, 9, 5);
  else
    s = FloatToStrFixed(x, 15, 5);
  return RemoveChar(s, ' ');
}

double ClampValue(double lo, double hi, double x) {
  // Written as a negation so that NaN, for which every ordering comparison is false, also gives
  // lo.
  if (!(x >= lo)) return lo;
  if (x > hi) return hi;
  return x;
}

int32_t ScaleToIntRange(int32_t lo, int32_t hi, double vmin, double vmax, double x) {
  try {
    // Widened to 64 bits because hi - lo can exceed the int32_t range.
    const double span = static_cast<double>(static_cast<int64_t>(hi) - lo);
    // The span may be negative, which reverses the scale: lo 100, hi 0, vmin 0, vmax 8 and x = 2
    // give 100 - 25 = 75.
    const double scaled = checked::Div(checked::Mul(checked::Sub(x, vmin), span), checked::Sub(vmax, vmin));
    return checked::Trunc(std::nearbyint(checked::Add(lo, scaled)));
  } catch (const TArithmeticFault&) {
    return lo;
  }
}

double DmsToDeg(double x) {
  const int64_t n = FourDecimals(x);
  // For 14.3015 n is 143015, giving 14 * 3600 + 30 * 60 + 15 = 52215 seconds, or about 14.50417
  // degrees.
  const int64_t seconds = (n / 10000) * 3600 + (n / 100 % 100) * 60 + n % 100;
  const double deg = static_cast<double>(seconds) / 3600.0;
  return x < 0 ? -deg : deg;
}

double DegToDms(double x) {
  const int64_t n = FourDecimals(x);
  const int64_t degrees = n / 10000;
  const int64_t fraction = n % 10000;            // 0.0001 degree units
  const int64_t minutes = fraction * 60 / 10000;  // whole minutes
  // For 14.5042 the fraction is 5042: 30 whole minutes and a remainder of 2520, times 60 is
  // 151200, so 15 seconds and the result 14.3015.
  const int64_t secondsE4 = (fraction * 60 - minutes * 10000) * 60;  // seconds times 10000
  int64_t seconds = secondsE4 / 10000;
  const int64_t rest = secondsE4 % 10000;
  // Rounding up can reach 60: 0.0166 degrees gives 0.0060, which DmsToDeg still reads correctly as
  // 60 seconds.
  if (rest > 5000 || (rest == 5000 && seconds % 2 == 1)) ++seconds;
  const double dms = static_cast<double>(degrees * 10000 + minutes * 100 + seconds) / 10000.0;
  return x < 0 ? -dms : dms;
}

void HourTo12(double hour, bool& pm, double& hour12) {
  pm = hour >= 12.0;
  hour12 = pm ? hour - 12.0 : hour;
  // Whole hours are added, so the minutes in the decimals stay intact: 0.15 becomes 12.15, and
  // 12.15 becomes 0.15 and then 12.15 with pm set.
  if (TwelveForZeroHour && hour12 < 1.0) hour12 += 12.0;
}

double HourFrom12(bool pm, double hour12) {
  double hour = hour12;
  // This must precede the pm step. In the other order 1.30 pm would become 13.30 and fall back to
  // 1.30.
  if (TwelveForZeroHour && hour >= 12.0) hour -= 12.0;
  if (pm) hour += 12.0;
  return hour;
}

}  // namespace astro
