/*
 * Fills in the application's fixed settings at construction and installs a new-session hook. The
 * hook forwards to a member function, which gives the session it receives a fresh data object of
 * its own.
 */
#include "web/server_controller.h"

namespace web {

TIWServerController::TIWServerController() {
  AppName = "MyIWApp";
  Description = "My Intraweb Application";
  SessionTrackingMethod = TSessionTrackingMethod::tmURL;
  ExecCmd = "EXEC";
  SessionTimeout = 10;
  ExceptionDisplayMode = TExceptionDisplayMode::smAlert;
  SupportedBrowsers = {TBrowser::brIE, TBrowser::brNetscape6};
  ShowResyncWarning = true;
  RestrictIPs = false;
  HistoryEnabled = false;
  ComInitialization = TComInitialization::ciNone;
  Port = 0;
  SSLPort = 0;
  DestinationDevice = TDestinationDevice::ddWeb;
  // The lambda holds a bare this pointer, so the controller must outlive every call of the hook.
  OnNewSession = [this](TIWSession& session, std::unique_ptr<TIWAppForm>& main_form) {
    IWServerControllerBaseNewSession(session, main_form);
  };
}

void TIWServerController::IWServerControllerBaseNewSession(TIWSession& session, std::unique_ptr<TIWAppForm>&) {
  session.Data = std::make_unique<TUserSession>();
}

}  // namespace web
