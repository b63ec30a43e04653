#pragma once
// The page's controls: edits, lists, buttons, labels, text boxes and links, each placed at an
// absolute position. A control takes its posted value and renders itself as HTML.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

struct TIWFont {
  int Size = 10;      // points
  bool Bold = false;
  std::string_view Color;  // CSS colour, a literal (every session's form names it); empty for the page's default
};

class TIWControl {
 public:
  explicit TIWControl(std::string name) : Name(std::move(name)) {}
  virtual ~TIWControl() = default;
  TIWControl(const TIWControl&) = delete;
  TIWControl& operator=(const TIWControl&) = delete;

  void SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
  }

  // Takes the value the browser posted under the control's name.
  virtual void TakePostedValue(std::string_view) {}
  // Runs the control's submit handler (OnClick, OnChange); false when it has none.
  virtual bool Fire() { return false; }
  virtual void Render(std::string& html) const = 0;
  // The control's CSS rule, "#Name{position:absolute;left:..;...}", for the page's style sheet.
  std::string StyleRule() const;
  // Appends StyleRule() to out.
  void AppendStyleRule(std::string& out) const;

  std::string Name;
  int Left = 0, Top = 0, Width = 0, Height = 0;  // pixels; 0 width or height: the content's
  TIWFont Font;

 protected:
  // Declarations a kind of control adds to its rule after the position and the font.
  virtual std::string_view ExtraStyle() const { return {}; }
};

class TIWEdit : public TIWControl {
 public:
  using TIWControl::TIWControl;
  void TakePostedValue(std::string_view value) override;
  void Render(std::string& html) const override;
  std::string_view ExtraStyle() const override { return "box-sizing:border-box;"; }

  std::string Text;
  std::size_t MaxLength = 255;  // bytes kept of a posted text
};

class TIWComboBox : public TIWControl {
 public:
  using TIWControl::TIWControl;
  // Index of a posted value when it is a decimal item index in range, otherwise no selection.
  void TakePostedValue(std::string_view value) override;
  bool Fire() override;
  void Render(std::string& html) const override;

  bool HasSelection() const { return ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size()); }
  // Text of the selected item; empty without a selection.
  std::string SelectedText() const { return HasSelection() ? Items[static_cast<std::size_t>(ItemIndex)] : std::string{}; }
  void Clear() {
    Items.clear();
    ItemIndex = -1;
  }

  std::vector<std::string> Items;  // UTF-8
  int ItemIndex = -1;
  std::string_view NoSelectionText = "-- No Selection --";  // a literal: not copied into every session
  bool RequireSelection = true;  // once an item is selected no empty choice is offered
  std::function<void()> OnChange;  // when set, a change submits the form
};

class TIWButton : public TIWControl {
 public:
  using TIWControl::TIWControl;
  bool Fire() override;
  void Render(std::string& html) const override;

  std::string Caption;
  std::string Hint;
  std::function<void()> OnClick;
};

class TIWLabel : public TIWControl {
 public:
  using TIWControl::TIWControl;
  void Render(std::string& html) const override;
  std::string_view ExtraStyle() const override { return "white-space:pre;"; }

  std::string Caption;
};

// A text box; its text is centred.
class TIWRectangle : public TIWControl {
 public:
  using TIWControl::TIWControl;
  void Render(std::string& html) const override;
  std::string_view ExtraStyle() const override { return "text-align:center;"; }

  std::string Text;
};

class TIWURL : public TIWControl {
 public:
  using TIWControl::TIWControl;
  void Render(std::string& html) const override;

  std::string Text;
  std::string URL;
};

}  // namespace web
