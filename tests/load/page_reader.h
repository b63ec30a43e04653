#pragma once
// Reading of the birth-data page as a browser sees it: the form's fields with their current
// values (in page order), the items of each list, the result label and an alert.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/html_unescape.h"

namespace load {

struct TPage {
  std::string Action;  // the form's action URL
  std::vector<std::pair<std::string, std::string>> Fields;  // posted name and value, in page order
  std::map<std::string, std::vector<std::string>> Items;    // list name -> its item texts
  std::string Result;  // text of the result label
  std::string Alert;   // text of the page's alert; empty without one
  bool Complete = false;  // the form, the result label and the button were all found

  const std::string* Field(std::string_view name) const {
    for (const auto& [n, v] : Fields)
      if (n == name) return &v;
    return nullptr;
  }
  void Set(std::string_view name, std::string value) {
    for (auto& [n, v] : Fields)
      if (n == name) {
        v = std::move(value);
        return;
      }
    Fields.emplace_back(std::string(name), std::move(value));
  }
};

// The value of a double-quoted attribute within one tag; empty when absent.
inline std::string Attribute(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + key.size();
  const std::size_t to = tag.find('"', from);
  if (to == std::string_view::npos) return {};
  return testkit::HtmlUnescape(tag.substr(from, to - from));
}

// Percent-encoding of a form value (application/x-www-form-urlencoded).
inline std::string FormEncode(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

// The body a browser posts for the page's fields plus the extra pairs.
inline std::string FormBody(const TPage& page, const std::vector<std::pair<std::string, std::string>>& extra) {
  std::string body;
  const auto add = [&body](const std::string& name, const std::string& value) {
    if (!body.empty()) body += '&';
    body += FormEncode(name) + "=" + FormEncode(value);
  };
  for (const auto& [name, value] : page.Fields) add(name, value);
  for (const auto& [name, value] : extra) add(name, value);
  return body;
}

inline TPage ReadPage(std::string_view html) {
  TPage page;
  const std::size_t form = html.find("<form ");
  if (form == std::string_view::npos) return page;
  page.Action = Attribute(html.substr(form, html.find('>', form) - form), "action");
  bool label = false, button = false;
  std::size_t at = form;
  while ((at = html.find('<', at + 1)) != std::string_view::npos) {
    const std::size_t close = html.find('>', at);
    if (close == std::string_view::npos) break;
    const std::string_view tag = html.substr(at, close - at + 1);
    if (tag.starts_with("<input ") && Attribute(tag, "type") == "text") {
      page.Fields.emplace_back(Attribute(tag, "name"), Attribute(tag, "value"));
    } else if (tag.starts_with("<select ")) {
      const std::string name = Attribute(tag, "name");
      const std::size_t end = html.find("</select>", close);
      if (end == std::string_view::npos) return page;
      std::vector<std::string>& items = page.Items[name];
      std::string selected = "-1";
      std::size_t o = close;
      while ((o = html.find("<option ", o)) != std::string_view::npos && o < end) {
        const std::size_t oclose = html.find('>', o);
        const std::size_t oend = html.find("</option>", oclose);
        if (oclose == std::string_view::npos || oend == std::string_view::npos) return page;
        const std::string_view otag = html.substr(o, oclose - o + 1);
        const std::string value = Attribute(otag, "value");
        if (otag.find(" selected") != std::string_view::npos) selected = value;
        if (value != "-1") items.push_back(testkit::HtmlUnescape(html.substr(oclose + 1, oend - oclose - 1)));
        o = oend;
      }
      page.Fields.emplace_back(name, selected);
      at = end;
    } else if (tag.starts_with("<span ") && Attribute(tag, "id") == "IWLabel7") {
      const std::size_t end = html.find("</span>", close);
      if (end == std::string_view::npos) return page;
      page.Result = testkit::HtmlUnescape(html.substr(close + 1, end - close - 1));
      label = true;
    } else if (tag.starts_with("<button ") && Attribute(tag, "value") == "IWButton1") {
      button = true;
    } else if (tag.starts_with("<script>alert(\"")) {
      const std::size_t from = at + std::string_view("<script>alert(\"").size();
      const std::size_t end = html.find("\");</script>", from);
      page.Alert = end == std::string_view::npos ? "?" : std::string(html.substr(from, end - from));
      if (page.Alert.empty()) page.Alert = "?";
    }
  }
  page.Complete = label && button && !page.Action.empty();
  return page;
}

}  // namespace load
