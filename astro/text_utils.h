#pragma once
// Text, number and degrees-minutes utilities shared by the whole system. Texts are single-byte
// character texts; a "short" text holds at most 255 characters (longer input is cut to its first
// 255 characters first). Character sets are sets of byte values 0..255.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "astro/object_set.h"

namespace astro {

// A set of character codes 0..255.
using TCharSet = TByteSet;

// The set of the characters of chars.
TCharSet CharSetOf(std::string_view chars);

// Longest short text.
inline constexpr std::size_t ShortTextMax = 255;

// --- Words: maximal runs of characters not in the delimiter set, numbered from 1 ---

int WordCount(std::string_view text, const TCharSet& delims);
uint8_t WordCountShort(std::string_view text, const TCharSet& delims);
// The n-th word; empty when there are fewer words.
std::string ExtractWord(int n, std::string_view text, const TCharSet& delims);
std::string ExtractWord2(int n, std::string_view text, const TCharSet& delims);
// The n-th word of a short text into word, and its length; empty and 0 when there are fewer.
uint8_t ExtractWordShort(int n, std::string_view text, const TCharSet& delims, std::string& word);
// Position (1-based) of the first character of the n-th word of a short text; 0 when there are
// fewer words.
uint8_t WordPosition(int n, std::string_view text, const TCharSet& delims);

// --- Characters and texts ---

std::string RemoveChar(std::string_view text, char c);
std::string RemoveCharShort(std::string_view text, char c);
std::string RemoveChars(std::string_view text, const TCharSet& set);
std::string RemoveCharsShort(std::string_view text, const TCharSet& set);
// The text with its first occurrence of oldText replaced by newText (unchanged when absent).
std::string ReplaceFirst(std::string_view oldText, std::string_view newText, std::string_view text);
// The text when it has at most n characters, else its first n - 2 characters and "..".
std::string ShortenWithDots(std::string_view text, int n);
// The text without its last character, cut to n characters.
std::string DropLastChar(std::string_view text, int n);
// The path with "\" appended unless it ends in a backslash or a colon; empty stays empty.
std::string AddBackslash(std::string_view path);
// Exchanges two memory blocks of count bytes.
void SwapBytes(void* p, void* q, std::size_t count);
// Deletes the file when it exists; every file error is ignored.
void DeleteFileIfExists(const std::string& name);
// The folder of the running program followed by name, each with a trailing "/" (this platform's
// folder separator): the place of the data files that live beside the host program.
std::string ProgramSubdir(std::string_view name);

// --- Numbers ---
// The readers accept leading blanks, an optional sign, digits with an optional "." decimal part
// and, for real numbers, an optional exponent (e or E, optional sign, digits). On failure value
// receives the 1-based position of the first bad character (one past the end when the text ends
// too early) and the result is false.

// Trailing blanks removed, then read as a decimal 32-bit integer.
bool StrToIntChecked(std::string_view text, int32_t& value);
// First "," replaced by ".", trailing blanks removed, then read as a number (extended precision).
bool StrToFloatChecked(std::string_view text, long double& value);
// The same into a Double; a number outside the Double range is a failure.
bool StrToDoubleChecked(std::string_view text, double& value);
// Read with "." as separator; on failure the first "." becomes "," or, when there is none, the
// first "," becomes ".", and the text is read once more; when that fails too, value := def and
// the result is false.
bool StrToFloatAnySep(std::string_view text, double& value, double def);

// x right-aligned in width characters with the given number of decimals (C locale).
std::string FloatToStrFixed(double x, int width, int decimals);
// x with a precision chosen by its magnitude, without blanks; "0.0" for 0.
std::string FloatToStrAuto(double x);

// lo when x < lo or x is NaN, hi when x > hi, else x.
double ClampValue(double lo, double hi, double x);
// lo + (x - vmin)(hi - lo)/(vmax - vmin) rounded to the nearest integer (halves to even), not
// clamped; lo when the arithmetic faults.
int32_t ScaleToIntRange(int32_t lo, int32_t hi, double vmin, double vmax, double x);

// --- Degrees-minutes (D.MMSS: 14.3015 = 14 deg 30 min 15 s; sign on the whole value) ---

// Decimal degrees of a D.MMSS value; only four decimals count, minutes or seconds of 60 or more
// are taken as they stand (14.75 gives 15.25). NaN, infinities and values beyond 9e14 fault.
double DmsToDeg(double x);
// D.MMSS of decimal degrees: x rounded to four decimals, whole minutes, seconds rounded half to
// even; 60 seconds stay 60 (no carry). Faults like DmsToDeg.
double DegToDms(double x);

// --- 12-hour clock (hours in D.MMSS form; setting TwelveForZeroHour) ---

// pm := hour >= 12; hour12 := hour, less 12 when pm; with TwelveForZeroHour a value below 1
// gets 12 added.
void HourTo12(double hour, bool& pm, double& hour12);
// With TwelveForZeroHour hour12 of 12 or more first loses 12; then 12 is added when pm.
double HourFrom12(bool pm, double hour12);

}  // namespace astro
