#pragma once
// The web application: the server controller's settings, one session per browser tracked in the
// URL, posted-value transfer, dispatch to the submitting control's handler, page rendering,
// alerts for failed handlers, and the expiry of idle sessions.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "web/platform/app_form.h"
#include "web/platform/client_key.h"

namespace web {

// The per-session data object of an application; derived by the application.
class TIWUserSessionBase {
 public:
  virtual ~TIWUserSessionBase() = default;
};

// An error whose message may be shown to the visitor as it stands.
class TIWPublicError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TIWSession;
// Sessions in the order of their last use, the oldest first.
using TSessionsByUse = std::list<TIWSession*>;

enum class TSessionTrackingMethod { tmURL };
enum class TExceptionDisplayMode { smAlert };
enum class TBrowser { brIE, brNetscape6 };
enum class TComInitialization { ciNone };
enum class TDestinationDevice { ddWeb };

// Settings of the server controller; OnNewSession runs for every new session before its form
// is made.
class TIWServerControllerBase {
 public:
  virtual ~TIWServerControllerBase() = default;

  std::string AppName;
  std::string Description;
  TSessionTrackingMethod SessionTrackingMethod = TSessionTrackingMethod::tmURL;
  std::string ExecCmd = "EXEC";
  int SessionTimeout = 10;  // minutes
  TExceptionDisplayMode ExceptionDisplayMode = TExceptionDisplayMode::smAlert;
  std::vector<TBrowser> SupportedBrowsers;
  bool ShowResyncWarning = true;
  bool RestrictIPs = false;
  bool HistoryEnabled = false;
  TComInitialization ComInitialization = TComInitialization::ciNone;
  int Port = 0;
  int SSLPort = 0;
  TDestinationDevice DestinationDevice = TDestinationDevice::ddWeb;
  // A handler may supply the main form; left empty, the application makes its main form.
  std::function<void(TIWSession& session, std::unique_ptr<TIWAppForm>& main_form)> OnNewSession;
};

class TIWSession {
 public:
  const std::string& Id() const { return id_; }
  std::unique_ptr<TIWUserSessionBase> Data;

 private:
  friend class TIWApplication;
  explicit TIWSession(std::string id) : id_(std::move(id)) {}
  std::string id_;
  std::mutex mutex_;  // held for the whole of one request: a session's requests never overlap
  std::unique_ptr<TIWAppForm> form_;
  std::string client_;  // the ClientKey of the address that opened it
  // Written under the table's mutex; read without the session's mutex by the sweep.
  std::atomic<std::chrono::steady_clock::time_point> last_use_{};
  // Its places in the table's and its client's lists by last use, while listed_.
  TSessionsByUse::iterator by_use_{}, by_client_use_{};
  TSessionsByUse* client_list_ = nullptr;  // its client's list in the table
  bool listed_ = false;
  bool ended_ = false;
};

struct THttpRequest {
  std::string Method;
  std::string Path;
  std::string Body;
  std::string ClientAddress = {};  // the visitor's address as the host determined it
};

struct THttpResponse {
  int Status = 200;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
};

struct TApplicationOptions {
  std::chrono::milliseconds SessionTimeout{0};  // 0: the controller's SessionTimeout minutes
  std::chrono::milliseconds SweepPeriod{60000};
  std::size_t MaxSessions = 60000;
  // Live sessions one client (ClientKey) may hold. Hundreds of visitors behind one carrier-grade
  // NAT address each hold one or two sessions; one client alone takes at most a sixtieth of the table.
  std::size_t MaxSessionsPerAddress = 1000;
  int Ipv6PrefixLength = DefaultIpv6PrefixLength;  // an IPv6 client counts by this prefix
  std::size_t MaxBodyBytes = 64 * 1024;
};

class TIWApplication {
 public:
  using FormFactory = std::function<std::unique_ptr<TIWAppForm>()>;

  // Starts the expiry thread.
  TIWApplication(TIWServerControllerBase& controller, FormFactory make_form, TApplicationOptions options = {});
  // Stop().
  ~TIWApplication();
  TIWApplication(const TIWApplication&) = delete;
  TIWApplication& operator=(const TIWApplication&) = delete;

  // Answers one request; safe to call from any number of threads.
  THttpResponse Handle(const THttpRequest& request);
  // Ends the expiry thread and frees every session, each form's IWAppFormDestroy running; returns
  // once no session is left half made or half ended by a request or a sweep on another thread.
  void Stop();
  // Frees the sessions idle for at least the session timeout and hands the freed memory back to
  // the system; the expiry thread's work.
  void Sweep();
  std::size_t SessionCount() const;
  // The last use of the least recently used session (of the client, or of all when null);
  // time_point::max() when there is none. From the lists by use, in constant time.
  std::chrono::steady_clock::time_point OldestUse(const std::string* client) const;
  // The same by a scan of every session: the reference of the tests.
  std::chrono::steady_clock::time_point OldestUseByScan(const std::string* client) const;

 private:
  THttpResponse NewSession(const std::string& address);
  // The 503 of a full table (or of the client's share), with the seconds until the sweep that
  // frees the first slot; the caller holds table_mutex_.
  THttpResponse Busy(const std::string* client) const;
  // OldestUse; the caller holds table_mutex_.
  std::chrono::steady_clock::time_point OldestOf(const std::string* client) const;
  // Whether a new session of the client (its ClientKey) fits; the caller holds table_mutex_.
  bool Fits(const std::string& client) const;
  // Puts a new session in the table; the caller holds table_mutex_.
  void Insert(const std::shared_ptr<TIWSession>& session);
  // Takes the session out of the lists by use; the caller holds table_mutex_.
  void Forget(TIWSession& session);
  // Stamps the session's last use now and moves it to the end of the lists by use; the caller
  // holds table_mutex_.
  void Touch(TIWSession& session);
  // Counts sessions out of the table whose form is being made or destroyed, for Stop to wait on.
  class TUnsettled;
  THttpResponse Serve(TIWSession& session, const THttpRequest& request, bool post);
  THttpResponse Page(TIWSession& session, const std::string& alert) const;
  THttpResponse ExpiredPage() const;
  static THttpResponse Short(int status, const std::string& title, const std::string& text);
  static void EndSession(TIWSession& session);
  std::shared_ptr<TIWSession> Find(const std::string& id) const;
  std::chrono::milliseconds Timeout() const;
  void ExpiryLoop(std::stop_token stop);

  TIWServerControllerBase& controller_;
  FormFactory make_form_;
  TApplicationOptions options_;
  mutable std::mutex table_mutex_;
  std::map<std::string, std::shared_ptr<TIWSession>> sessions_;
  TSessionsByUse by_use_;
  std::map<std::string, TSessionsByUse> sessions_per_client_;  // each client's (ClientKey) by last use
  bool stopped_ = false;
  std::size_t unsettled_ = 0;  // under table_mutex_
  std::condition_variable settled_;
  std::atomic<std::chrono::steady_clock::time_point> next_sweep_{};
  std::mutex expiry_mutex_;
  std::condition_variable_any expiry_wake_;
  std::jthread expiry_thread_;
};

// 128 bits from the system's random source, as 32 lower-case hexadecimal digits.
std::string NewSessionId();

}  // namespace web
