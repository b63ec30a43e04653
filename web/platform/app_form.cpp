/*
 * Finds a form's control by name, folding both sides to upper case; the first registered match
 * wins.
 */
#include "web/platform/app_form.h"

#include "web/platform/url_encoding.h"

namespace web {

TIWControl* TIWAppForm::FindControl(std::string_view name) const {
  const std::string wanted = UpperAscii(name);
  for (TIWControl* c : controls_)
    if (UpperAscii(c->Name) == wanted) return c;
  return nullptr;
}

}  // namespace web
