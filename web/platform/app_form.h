#pragma once
// Base of a session's form: its controls, page size and title, and the hooks the application
// calls when the session's form is created and destroyed.

#include <string>
#include <string_view>
#include <vector>

#include "web/platform/controls.h"

namespace web {

class TIWAppForm {
 public:
  TIWAppForm() = default;
  virtual ~TIWAppForm() = default;
  TIWAppForm(const TIWAppForm&) = delete;
  TIWAppForm& operator=(const TIWAppForm&) = delete;

  // Runs once after the session's form was made, before its first page.
  virtual void IWAppFormCreate() {}
  // Runs once when the session ends, on whichever thread ends it.
  virtual void IWAppFormDestroy() {}

  // The control of that name, matched without regard to case; nullptr when there is none.
  TIWControl* FindControl(std::string_view name) const;
  const std::vector<TIWControl*>& Controls() const { return controls_; }

  std::string Name;
  std::string Title;
  // The client of the request whose posted values the handlers see, as the per-address limits
  // count it (its ClientKey); set by the application before a control fires.
  std::string Client;
  int Width = 0, Height = 0;

 protected:
  // Registers a control owned by the derived form, in render order.
  void AddControl(TIWControl& control) { controls_.push_back(&control); }

 private:
  std::vector<TIWControl*> controls_;
};

}  // namespace web
