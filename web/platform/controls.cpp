#include "web/platform/controls.h"

#include <cstdio>

#include "web/platform/text_encoding.h"

namespace web {
namespace {

std::string Px(const char* property, int value) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s:%dpx;", property, value);
  return buf;
}

// The index when text is a plain decimal number of at most 9 digits, else -1.
int ParseIndex(std::string_view text) {
  if (text.empty() || text.size() > 9) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string TIWControl::Style() const {
  std::string s = "position:absolute;" + Px("left", Left) + Px("top", Top);
  if (Width > 0) s += Px("width", Width);
  if (Height > 0) s += Px("height", Height);
  char buf[64];
  std::snprintf(buf, sizeof buf, "font-size:%dpt;", Font.Size);
  s += buf;
  if (Font.Bold) s += "font-weight:bold;";
  if (!Font.Color.empty()) s += "color:" + Font.Color + ";";
  return s;
}

std::string TIWControl::StyleRule() const { return "#" + Name + "{" + Style() + ExtraStyle() + "}"; }

void TIWEdit::TakePostedValue(std::string_view value) { Text = RepairUtf8(Utf8Prefix(value, MaxLength)); }

void TIWEdit::Render(std::string& html) const {
  html += "<input type=\"text\" class=\"iwedit\" id=\"" + HtmlEscape(Name) + "\" name=\"" + HtmlEscape(Name) +
          "\" value=\"" + HtmlEscape(Text) + "\" maxlength=\"" + std::to_string(MaxLength) + "\">\n";
}

void TIWComboBox::TakePostedValue(std::string_view value) {
  const int index = ParseIndex(value);
  ItemIndex = index < static_cast<int>(Items.size()) ? index : -1;
}

bool TIWComboBox::Fire() {
  if (!OnChange) return false;
  OnChange();
  return true;
}

void TIWComboBox::Render(std::string& html) const {
  html += "<select class=\"iwcombo\" id=\"" + HtmlEscape(Name) + "\" name=\"" + HtmlEscape(Name) + "\"";
  if (OnChange) html += " data-submit";
  html += ">\n";
  if (!HasSelection() || !RequireSelection)
    html += "<option value=\"-1\"" + std::string(HasSelection() ? "" : " selected") + ">" +
            HtmlEscape(NoSelectionText) + "</option>\n";
  for (std::size_t i = 0; i < Items.size(); ++i) {
    html += "<option value=\"" + std::to_string(i) + "\"" +
            (static_cast<int>(i) == ItemIndex ? " selected" : "") + ">" + HtmlEscape(Items[i]) + "</option>\n";
  }
  html += "</select>\n";
}

bool TIWButton::Fire() {
  if (!OnClick) return false;
  OnClick();
  return true;
}

void TIWButton::Render(std::string& html) const {
  html += "<button type=\"submit\" class=\"iwbutton\" id=\"" + HtmlEscape(Name) + "\" name=\"IW_ACTION\" value=\"" +
          HtmlEscape(Name) + "\" title=\"" + HtmlEscape(Hint) + "\">" +
          HtmlEscape(Caption) + "</button>\n";
}

void TIWLabel::Render(std::string& html) const {
  html += "<span class=\"iwlabel\" id=\"" + HtmlEscape(Name) + "\">" +
          HtmlEscape(Caption) + "</span>\n";
}

void TIWRectangle::Render(std::string& html) const {
  html += "<div class=\"iwrect\" id=\"" + HtmlEscape(Name) + "\">" +
          HtmlEscape(Text) + "</div>\n";
}

void TIWURL::Render(std::string& html) const {
  html += "<a class=\"iwurl\" id=\"" + HtmlEscape(Name) + "\" href=\"" + HtmlEscape(URL) + "\">" + HtmlEscape(Text) + "</a>\n";
}

}  // namespace web
