/*
 * Turns the controls' state into HTML and CSS and takes posted values back into it. Rendering
 * appends to one string owned by the caller, so a whole page can be built in a single buffer.
 * Captions, texts and attribute values pass through AppendHtmlEscaped on the way. The element's
 * name attribute is what the browser posts back, which ties Render to TakePostedValue, while the
 * id ties the element to its style rule.
 */
#include "web/platform/controls.h"

#include <charconv>
#include <initializer_list>
#include <utility>

#include "web/platform/text_encoding.h"

namespace web {
namespace {

void AppendInt(std::string& out, long long value) {
  // The longest long long is 20 characters with its sign, so the conversion always fits and ec
  // needs no check.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void AppendPx(std::string& out, std::string_view property, int value) {
  out += property;
  out += ':';
  AppendInt(out, value);
  out += "px;";
}

// Appends ' name="value"' with the value escaped.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendHtmlEscaped(out, value);
  out += '"';
}

// Appends open, the attributes, ">", the escaped text and close.
void AppendElement(std::string& out, std::string_view open,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> attributes,
                   std::string_view text, std::string_view close) {
  out += open;
  for (const auto& [name, value] : attributes) AppendAttribute(out, name, value);
  out += '>';
  AppendHtmlEscaped(out, text);
  out += close;
}

// The index when text is a plain decimal number of at most 9 digits, else -1.
int ParseIndex(std::string_view text) {
  // Nine digits give at most 999999999, which fits an int, so the sum below cannot overflow.
  if (text.empty() || text.size() > 9) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string TIWControl::StyleRule() const {
  std::string rule;
  AppendStyleRule(rule);
  return rule;
}

// A control at 8, 16 with no size, the default font and no extra style gives
// "{position:absolute;left:8px;top:16px;font-size:10pt;}" after its name. ExtraStyle comes last,
// so its declarations win over earlier ones for the same property.
void TIWControl::AppendStyleRule(std::string& out) const {
  out += '#';
  out += Name;
  out += "{position:absolute;";
  AppendPx(out, "left", Left);
  AppendPx(out, "top", Top);
  if (Width > 0) AppendPx(out, "width", Width);
  if (Height > 0) AppendPx(out, "height", Height);
  out += "font-size:";
  AppendInt(out, Font.Size);
  out += "pt;";
  if (Font.Bold) out += "font-weight:bold;";
  if (!Font.Color.empty()) {
    out += "color:";
    out += Font.Color;
    out += ';';
  }
  out += ExtraStyle();
  out += '}';
}

// Cutting comes first and falls on a character boundary, so the repair does not meet a character
// split by the cut.
void TIWEdit::TakePostedValue(std::string_view value) { Text = RepairUtf8(Utf8Prefix(value, MaxLength)); }

void TIWEdit::Render(std::string& html) const {
  html += "<input type=\"text\" class=\"iwedit\"";
  AppendAttribute(html, "id", Name);
  AppendAttribute(html, "name", Name);
  AppendAttribute(html, "value", Text);
  html += " maxlength=\"";
  AppendInt(html, static_cast<long long>(MaxLength));
  html += "\">\n";
}

void TIWComboBox::TakePostedValue(std::string_view value) {
  const int index = ParseIndex(value);
  // With three items "2" selects the last one and "3" gives -1. The -1 for text that is no index,
  // including the "-1" of the empty choice, passes the test and stays -1.
  ItemIndex = index < static_cast<int>(Items.size()) ? index : -1;
}

bool TIWComboBox::Fire() {
  if (!OnChange) return false;
  OnChange();
  return true;
}

void TIWComboBox::Render(std::string& html) const {
  html += "<select class=\"iwcombo\"";
  AppendAttribute(html, "id", Name);
  AppendAttribute(html, "name", Name);
  if (OnChange) html += " data-submit";
  html += ">\n";
  // While nothing is selected the empty choice must be there even if a selection is required:
  // without it the browser would show the first item as chosen although ItemIndex is -1.
  if (!HasSelection() || !RequireSelection) {
    html += HasSelection() ? "<option value=\"-1\">" : "<option value=\"-1\" selected>";
    AppendHtmlEscaped(html, NoSelectionText);
    html += "</option>\n";
  }
  for (std::size_t i = 0; i < Items.size(); ++i) {
    html += "<option value=\"";
    // The option's value is the item's index, not its text; TakePostedValue reads it back against
    // the same Items.
    AppendInt(html, static_cast<long long>(i));
    html += static_cast<int>(i) == ItemIndex ? "\" selected>" : "\">";
    AppendHtmlEscaped(html, Items[i]);
    html += "</option>\n";
  }
  html += "</select>\n";
}

bool TIWButton::Fire() {
  if (!OnClick) return false;
  OnClick();
  return true;
}

void TIWButton::Render(std::string& html) const {
  // A browser sends the name and value of the pressed submit button only, so IW_ACTION carries the
  // Name of the button that was used.
  AppendElement(html, "<button type=\"submit\" class=\"iwbutton\"",
                {{"id", Name}, {"name", "IW_ACTION"}, {"value", Name}, {"title", Hint}}, Caption, "</button>\n");
}

void TIWLabel::Render(std::string& html) const {
  AppendElement(html, "<span class=\"iwlabel\"", {{"id", Name}}, Caption, "</span>\n");
}

void TIWRectangle::Render(std::string& html) const {
  AppendElement(html, "<div class=\"iwrect\"", {{"id", Name}}, Text, "</div>\n");
}

void TIWURL::Render(std::string& html) const {
  AppendElement(html, "<a class=\"iwurl\"", {{"id", Name}, {"href", URL}}, Text, "</a>\n");
}

}  // namespace web
