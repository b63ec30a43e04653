/*
 * Turns a posted form body into a map of decoded values. ParseFormData splits the raw text and
 * decodes each part with UrlDecode, folding names with UpperAscii so that callers can look them up
 * without regard to case.
 */
#include "web/platform/url_encoding.h"

namespace web {
namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Changes only a to z, independent of the locale, so the bytes of UTF-8 characters are left alone.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::map<std::string, std::string> ParseFormData(std::string_view data) {
  std::map<std::string, std::string> values;
  while (!data.empty()) {
    const std::size_t amp = data.find('&');
    const std::string_view pair = data.substr(0, amp);
    data = amp == std::string_view::npos ? std::string_view{} : data.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    // Decoding follows the splitting, so an encoded "%26" or "%3D" stays part of the name or
    // value. For "a=1&b" the map holds A as "1" and B as empty.
    const std::string name = UpperAscii(UrlDecode(pair.substr(0, eq)));
    values[name] = eq == std::string_view::npos ? std::string{} : UrlDecode(pair.substr(eq + 1));
  }
  return values;
}

}  // namespace web
