#pragma once
// The server controller of the web application and the per-session data object.

#include <memory>

#include "web/platform/application.h"

namespace web {

// The per-session data object; it holds nothing.
class TUserSession : public TIWUserSessionBase {};

class TIWServerController : public TIWServerControllerBase {
 public:
  TIWServerController();
  // Gives the session its TUserSession; the main form is left to the application.
  void IWServerControllerBaseNewSession(TIWSession& session, std::unique_ptr<TIWAppForm>& main_form);
};

}  // namespace web
