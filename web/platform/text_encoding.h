#pragma once
// Text encodings of the page: HTML and JavaScript escaping, UTF-8 repair and Windows-1251.

#include <string>
#include <string_view>

namespace web {

// Text safe inside HTML element content and double- or single-quoted attribute values.
std::string HtmlEscape(std::string_view text);
// Appends HtmlEscape(text) to out.
void AppendHtmlEscaped(std::string& out, std::string_view text);
// Text safe inside a double-quoted JavaScript string within a <script> element.
std::string JsStringEscape(std::string_view text);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string RepairUtf8(std::string_view text);
// Windows-1251 bytes as UTF-8.
std::string Cp1251ToUtf8(std::string_view text);
// At most max_bytes of a UTF-8 text, cut at a character boundary.
std::string_view Utf8Prefix(std::string_view text, std::size_t max_bytes);

}  // namespace web
