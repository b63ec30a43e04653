#pragma once
// Decoding of URL-encoded form data and queries.

#include <map>
#include <string>
#include <string_view>

namespace web {

// "%XX" and "+" decoded; a malformed escape stands as it is.
std::string UrlDecode(std::string_view text);
// Name/value pairs of "a=1&b=2"; names are folded to upper case, a repeated name keeps its last
// value, pairs without "=" have an empty value.
std::map<std::string, std::string> ParseFormData(std::string_view data);
std::string UpperAscii(std::string_view text);

}  // namespace web
