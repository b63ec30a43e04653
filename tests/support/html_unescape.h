// The text of HTML content or of an attribute value with the page's entities resolved.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace testkit {

// One pass, so an escaped entity ("&amp;lt;") comes out as the entity's text.
inline std::string HtmlUnescape(std::string_view text) {
  static const std::pair<std::string_view, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '&')
      for (const auto& [entity, c] : entities)
        if (text.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size();
          matched = true;
          break;
        }
    if (!matched) out += text[i++];
  }
  return out;
}

}  // namespace testkit
