/*
 * Keeps one form per visitor session and answers HTTP requests from it. A request for the root
 * makes a session and redirects to its address; there a GET draws the form, and a POST first
 * stores the posted values and fires at most one control. The table mutex guards the session table
 * and its lists in order of use, and each session's mutex guards its form. A thread needing both
 * takes the session's first; the sweep, which holds the table already, only tries the session's.
 * Sessions end by the sweep, by Stop or by a failed creation.
 */
#include "web/platform/application.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <exception>
#include <optional>

#include "web/platform/content_hash.h"
#include "web/platform/free_memory.h"
#include "web/platform/text_encoding.h"
#include "web/platform/url_encoding.h"

namespace web {
namespace {

// natalSubmit puts the control's name into IW_TRIGGER, from which Serve learns what to fire; a
// select marked data-submit does this on change. Page hashes this exact text for its policy, so it
// has to be sent unaltered.
constexpr const char* kPageScript =
    "function natalSubmit(n){var f=document.forms[0];f.IW_TRIGGER.value=n;f.submit();}"
    "document.addEventListener('DOMContentLoaded',function(){"
    "document.querySelectorAll('select[data-submit]').forEach(function(s){"
    "s.addEventListener('change',function(){natalSubmit(s.name);});});});";

// Pages without script or style: nothing is loaded, nothing may frame them, forms post home.
constexpr const char* kPlainPolicy = "default-src 'none'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

void Log(const std::string& line) { std::fprintf(stderr, "natal: %s\n", line.c_str()); }

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    const std::size_t j = path.find('/', i);
    const std::size_t end = j == std::string::npos ? path.size() : j;
    // Empty pieces are dropped: "//a/b/" gives "a" and "b", and "/" gives an empty list, which
    // Handle takes as the root.
    if (end > i) parts.push_back(path.substr(i, end - i));
    i = end + 1;
  }
  return parts;
}

// Matches the form NewSessionId produces: 16 bytes as two lower-case hex digits each, 32
// characters.
bool IsSessionId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

void AddPageHeaders(THttpResponse& r) {
  r.Headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  r.Headers.emplace_back("Cache-Control", "no-store");
  r.Headers.emplace_back("Referrer-Policy", "no-referrer");
  r.Headers.emplace_back("Content-Security-Policy", kPlainPolicy);
}

// Replaces the header instead of adding a second one: browsers enforce all policies they receive,
// so the plain one would still block the page's own script and style.
void SetPolicy(THttpResponse& r, std::string policy) {
  for (auto& [name, value] : r.Headers)
    if (name == "Content-Security-Policy") {
      value = std::move(policy);
      return;
    }
  r.Headers.emplace_back("Content-Security-Policy", std::move(policy));
}

}  // namespace

std::string NewSessionId() {
  uint8_t bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from what it has. Any other error throws, and no id is made.
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random source for session ids");
    }
    got += static_cast<std::size_t>(n);
  }
  std::string id;
  char hex[3];
  for (uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    id += hex;
  }
  return id;
}

// Counts a thread that holds sessions outside the table, so that Stop can wait for it. The
// destructor takes the table mutex itself and must therefore not run while its thread holds that
// mutex.
class TIWApplication::TUnsettled {
 public:
  // The caller holds table_mutex_.
  explicit TUnsettled(TIWApplication& app) : app_(app) { ++app_.unsettled_; }
  ~TUnsettled() {
    std::lock_guard lock(app_.table_mutex_);
    // Notified with the mutex still held, so the waiting Stop cannot return, and let the
    // application be destroyed, before this call is finished.
    if (--app_.unsettled_ == 0) app_.settled_.notify_all();
  }
  TUnsettled(const TUnsettled&) = delete;
  TUnsettled& operator=(const TUnsettled&) = delete;

 private:
  TIWApplication& app_;
};

TIWApplication::TIWApplication(TIWServerControllerBase& controller, FormFactory make_form, TApplicationOptions options)
    : controller_(controller), make_form_(std::move(make_form)), options_(options) {
  // Started in the constructor's body, after the member initializers have run, because the loop
  // uses the members at once.
  expiry_thread_ = std::jthread([this](std::stop_token stop) { ExpiryLoop(stop); });
}

TIWApplication::~TIWApplication() { Stop(); }

std::chrono::milliseconds TIWApplication::Timeout() const {
  // A positive option in milliseconds wins; otherwise the controller's value counts, in minutes.
  if (options_.SessionTimeout.count() > 0) return options_.SessionTimeout;
  return std::chrono::minutes(controller_.SessionTimeout);
}

void TIWApplication::ExpiryLoop(std::stop_token stop) {
  while (!stop.stop_requested()) {
    // Published for Busy, which works out from it when a place will be free.
    next_sweep_ = std::chrono::steady_clock::now() + options_.SweepPeriod;
    {
      std::unique_lock lock(expiry_mutex_);
      // The predicate is always false, so a spurious wake-up does not shorten the wait; only the
      // end of the period or a stop request ends it.
      expiry_wake_.wait_for(lock, stop, options_.SweepPeriod, [] { return false; });
    }
    if (stop.stop_requested()) break;
    Sweep();
  }
}

// A request that found the session earlier may be waiting for its mutex; it sees ended_ afterwards
// and answers with the expired page. A throwing destroy hook is logged and the form is freed all
// the same.
void TIWApplication::EndSession(TIWSession& session) {
  // The caller holds the session's mutex.
  session.ended_ = true;
  if (session.form_) {
    try {
      session.form_->IWAppFormDestroy();
    } catch (const std::exception& e) {
      Log(std::string("form destroy failed: ") + e.what());
    }
    session.form_.reset();
  }
  session.Data.reset();
}

void TIWApplication::Sweep() {
  const auto now = std::chrono::steady_clock::now();
  std::vector<std::shared_ptr<TIWSession>> idle;
  std::optional<TUnsettled> unsettled;
  {
    std::lock_guard lock(table_mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      TIWSession& s = *it->second;
      // A locked session is in use and is left for a later sweep. Waiting for it here could
      // deadlock with Handle, which holds the session's mutex while it takes the table's.
      if (s.mutex_.try_lock()) {
        if (now - s.last_use_.load() >= Timeout()) {
          // This reference keeps the session alive when the erase below drops the table's own.
          idle.push_back(it->second);
          Forget(s);
          it = sessions_.erase(it);
          continue;  // stays locked until ended below
        }
        s.mutex_.unlock();
      }
      ++it;
    }
    // Counted under the same lock as the removal, so Stop finds each session either in the table
    // or covered by the count.
    if (!idle.empty()) unsettled.emplace(*this);
  }
  if (idle.empty()) return;
  // The forms are ended without the table mutex, so slow destroy hooks do not hold up other
  // visitors' requests.
  for (const auto& s : idle) {
    EndSession(*s);
    s->mutex_.unlock();
  }
  // The ended sessions' forms and lists were made on many worker threads, in as many allocator
  // arenas; what they leave free there would otherwise stay resident. The sessions themselves go
  // first, so that their memory is free too.
  idle.clear();
  unsettled.reset();
  ReleaseFreeMemory();
}

void TIWApplication::Stop() {
  // A second call, such as the destructor's after an explicit Stop, finds no thread to join and an
  // empty table.
  if (expiry_thread_.joinable()) {
    expiry_thread_.request_stop();
    expiry_thread_.join();
  }
  std::map<std::string, std::shared_ptr<TIWSession>> all;
  {
    std::lock_guard lock(table_mutex_);
    stopped_ = true;
    all.swap(sessions_);
    // The lists are cleared next, which invalidates the iterators kept in the sessions; with
    // listed_ false, Touch and Forget leave them alone.
    for (auto& [id, s] : all) s->listed_ = false;
    by_use_.clear();
    sessions_per_client_.clear();
  }
  for (auto& [id, s] : all) {
    // Waits for a request in progress on this session. The table mutex is free meanwhile, as that
    // request needs it for its last Touch.
    std::lock_guard lock(s->mutex_);
    EndSession(*s);
  }
  // A sweep or a new visitor on another thread may hold sessions out of the table still.
  std::unique_lock lock(table_mutex_);
  settled_.wait(lock, [this] { return unsettled_ == 0; });
}

std::size_t TIWApplication::SessionCount() const {
  std::lock_guard lock(table_mutex_);
  return sessions_.size();
}

std::shared_ptr<TIWSession> TIWApplication::Find(const std::string& id) const {
  std::lock_guard lock(table_mutex_);
  const auto it = sessions_.find(id);
  // The shared pointer keeps the session alive for the caller even if a sweep removes it from the
  // table right after.
  return it == sessions_.end() ? nullptr : it->second;
}

THttpResponse TIWApplication::Short(int status, const std::string& title, const std::string& text) {
  THttpResponse r;
  r.Status = status;
  AddPageHeaders(r);
  r.Body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           "</title></head><body><p>" + HtmlEscape(text) + "</p><p><a href=\"/\">Start a new session</a></p></body></html>\n";
  return r;
}

THttpResponse TIWApplication::ExpiredPage() const {
  return Short(404, controller_.AppName, "Your session has expired or does not exist.");
}

THttpResponse TIWApplication::Handle(const THttpRequest& request) {
  const bool post = request.Method == "POST";
  if (!post && request.Method != "GET" && request.Method != "HEAD") {
    THttpResponse r = Short(405, "Method not allowed", "This method is not allowed.");
    r.Headers.emplace_back("Allow", "GET, HEAD, POST");
    return r;
  }
  if (request.Body.size() > options_.MaxBodyBytes) return Short(413, "Too large", "The request is too large.");
  const std::vector<std::string> parts = SplitPath(request.Path);
  // The root and the application's name, in either case of letters, start a session whatever the
  // allowed method is, POST included.
  if (parts.empty() || (parts.size() == 1 && UpperAscii(parts[0]) == UpperAscii(controller_.AppName)))
    return NewSession(request.ClientAddress);
  if (UpperAscii(parts[0]) != UpperAscii(controller_.ExecCmd)) return Short(404, "Not found", "There is no such page.");
  if (parts.size() != 2 || !IsSessionId(parts[1])) return ExpiredPage();
  const std::shared_ptr<TIWSession> session = Find(parts[1]);
  if (!session) return ExpiredPage();
  // Requests of one session run one after another, so the form is used by one thread at a time.
  std::lock_guard lock(session->mutex_);
  // A sweep or Stop may have ended the session between Find and the lock.
  if (session->ended_) return ExpiredPage();
  {
    std::lock_guard table(table_mutex_);
    Touch(*session);
  }
  THttpResponse r = Serve(*session, request, post);
  // Touched again so that the timeout counts from the end of a long calculation and not from its
  // start.
  std::lock_guard table(table_mutex_);
  Touch(*session);
  return r;
}

// The caller holds the table mutex. The session remembers its place in both lists, which lets
// Touch and Forget work without a search; a new session goes to the end as the latest used.
void TIWApplication::Insert(const std::shared_ptr<TIWSession>& session) {
  sessions_.emplace(session->Id(), session);
  TSessionsByUse& own = sessions_per_client_[session->client_];
  session->client_list_ = &own;
  session->by_client_use_ = own.insert(own.end(), session.get());
  session->by_use_ = by_use_.insert(by_use_.end(), session.get());
  session->listed_ = true;
  session->last_use_ = std::chrono::steady_clock::now();
}

void TIWApplication::Touch(TIWSession& session) {
  // The clock is read under the mutex, so the lists stay in the order of last_use_.
  session.last_use_ = std::chrono::steady_clock::now();
  // A session taken out of the table while its request ran has no place in the lists any more.
  if (!session.listed_) return;
  // splice moves the node without copying it, and the stored iterator stays valid.
  by_use_.splice(by_use_.end(), by_use_, session.by_use_);
  TSessionsByUse& own = *session.client_list_;
  own.splice(own.end(), own, session.by_client_use_);
}

void TIWApplication::Forget(TIWSession& session) {
  if (!session.listed_) return;
  session.listed_ = false;
  by_use_.erase(session.by_use_);
  session.client_list_->erase(session.by_client_use_);
  // The client's entry goes with its last session, so the map does not fill with past clients.
  // client_list_ is then dangling, which listed_ being false covers.
  if (session.client_list_->empty()) sessions_per_client_.erase(session.client_);
}

bool TIWApplication::Fits(const std::string& client) const {
  // The limit is the highest count allowed: with MaxSessions 60000, a table of 59999 takes one
  // more and one of 60000 does not. The client's own limit works alike.
  if (sessions_.size() >= options_.MaxSessions) return false;
  const auto it = sessions_per_client_.find(client);
  return it == sessions_per_client_.end() || it->second.size() < options_.MaxSessionsPerAddress;
}

// A null client means all sessions. The front of a list is the one unused for longest, and
// time_point::max() stands for an empty list.
std::chrono::steady_clock::time_point TIWApplication::OldestOf(const std::string* client) const {
  const TSessionsByUse* oldestFirst = &by_use_;
  if (client) {
    const auto it = sessions_per_client_.find(*client);
    oldestFirst = it == sessions_per_client_.end() ? nullptr : &it->second;
  }
  if (!oldestFirst || oldestFirst->empty()) return std::chrono::steady_clock::time_point::max();
  return oldestFirst->front()->last_use_.load();
}

std::chrono::steady_clock::time_point TIWApplication::OldestUse(const std::string* client) const {
  std::lock_guard lock(table_mutex_);
  return OldestOf(client);
}

// Gives the same answer as OldestUse without relying on the lists' order, at the price of a pass
// over the whole table.
std::chrono::steady_clock::time_point TIWApplication::OldestUseByScan(const std::string* client) const {
  std::lock_guard lock(table_mutex_);
  auto earliest = std::chrono::steady_clock::time_point::max();
  for (const auto& [id, s] : sessions_)
    if (!client || s->client_ == *client) earliest = std::min(earliest, s->last_use_.load());
  return earliest;
}

THttpResponse TIWApplication::Busy(const std::string* client) const {
  using namespace std::chrono;
  const auto now = steady_clock::now();
  const auto earliest = OldestOf(client);
  // The first slot frees at the first sweep at or after the oldest session's expiry.
  auto frees = now + Timeout();
  if (earliest != steady_clock::time_point::max()) {
    const auto expiry = earliest + Timeout();
    const auto period = duration_cast<steady_clock::duration>(options_.SweepPeriod);
    frees = std::max(next_sweep_.load(), now);
    // Rounds up to whole sweep periods. With a period of 60 s, the next sweep in 20 s and expiry
    // in 130 s, the 110 s between them take two periods, so the place frees in 140 s. A period of
    // zero is kept out of the division.
    if (expiry > frees && period.count() > 0) frees += ((expiry - frees + period - steady_clock::duration(1)) / period) * period;
  }
  // The added second rounds up, so the visitor does not return too early: 140 s is sent as 141.
  const auto seconds = std::max<long long>(1, duration_cast<milliseconds>(frees - now).count() / 1000 + 1);
  THttpResponse r = Short(503, "Busy", "Too many visitors at the moment; please try again later.");
  r.Headers.emplace_back("Retry-After", std::to_string(seconds));
  return r;
}

THttpResponse TIWApplication::NewSession(const std::string& address) {
  std::shared_ptr<TIWSession> session(new TIWSession(NewSessionId()));
  session->client_ = ClientKey(address, options_.Ipv6PrefixLength);
  const std::string& client = session->client_;
  std::optional<TUnsettled> unsettled;
  {
    std::lock_guard lock(table_mutex_);
    if (stopped_) return Short(503, "Unavailable", "The application is stopping.");
    // Checked before a form is made, so a refused visitor costs little. A full table reports the
    // wait for the oldest of all sessions, otherwise that for the client's own oldest.
    if (!Fits(client)) return Busy(sessions_.size() >= options_.MaxSessions ? nullptr : &client);
    unsettled.emplace(*this);
  }
  // Declared after unsettled, so this mutex is released before the count falls.
  std::lock_guard session_lock(session->mutex_);
  try {
    std::unique_ptr<TIWAppForm> form;
    // The controller may supply the form itself; the factory is asked only when it did not.
    if (controller_.OnNewSession) controller_.OnNewSession(*session, form);
    if (!form) form = make_form_();
    session->form_ = std::move(form);
    session->form_->IWAppFormCreate();
  } catch (const std::exception& e) {
    Log(std::string("new session failed: ") + e.what());
    // Also runs when IWAppFormCreate threw, so IWAppFormDestroy has to cope with a form that is
    // only partly set up.
    EndSession(*session);
    return Short(500, "Error", "The page could not be prepared.");
  }
  {
    std::lock_guard lock(table_mutex_);
    // Checked again because other visitors may have taken the places, or Stop may have run, while
    // the form was being made.
    if (stopped_ || !Fits(client)) {
      // Runs with the table mutex held, so a destroy hook must not call methods of the application
      // that take it, such as SessionCount.
      EndSession(*session);
      if (stopped_) return Short(503, "Unavailable", "The application is stopping.");
      return Busy(sessions_.size() >= options_.MaxSessions ? nullptr : &client);
    }
    Insert(session);
  }
  THttpResponse r;
  // The 303 makes the browser fetch the session's own address with GET, so reloading that page
  // does not create another session.
  r.Status = 303;
  r.Headers.emplace_back("Location", "/" + controller_.ExecCmd + "/" + session->Id());
  r.Headers.emplace_back("Cache-Control", "no-store");
  r.Headers.emplace_back("Referrer-Policy", "no-referrer");
  r.Headers.emplace_back("Content-Security-Policy", kPlainPolicy);
  return r;
}

THttpResponse TIWApplication::Serve(TIWSession& session, const THttpRequest& request, bool post) {
  std::string alert;
  if (post) {
    const auto values = ParseFormData(request.Body);
    TIWAppForm& form = *session.form_;
    form.Client = ClientKey(request.ClientAddress, options_.Ipv6PrefixLength);
    // All posted values are stored before anything fires, so a handler sees the complete form.
    // Controls missing from the post keep their value.
    for (TIWControl* c : form.Controls()) {
      const auto it = values.find(UpperAscii(c->Name));
      if (it != values.end()) c->TakePostedValue(it->second);
    }
    auto action = values.find("IW_ACTION");
    // IW_ACTION takes precedence; the script's IW_TRIGGER counts only when the former is absent or
    // empty. A name that fits no control fires nothing and the page is just drawn again.
    if (action == values.end() || action->second.empty()) action = values.find("IW_TRIGGER");
    if (action != values.end() && !action->second.empty()) {
      if (TIWControl* c = form.FindControl(action->second)) {
        try {
          c->Fire();
        } catch (const TIWPublicError& e) {
          Log(c->Name + " failed: " + e.what());
          alert = e.what();
        } catch (const std::exception& e) {
          Log(c->Name + " failed: " + e.what());
          alert = "The request could not be completed.";
        }
      }
    }
  }
  return Page(session, alert);
}

THttpResponse TIWApplication::Page(TIWSession& session, const std::string& alert) const {
  // The script is constant, so its hash is computed once for the process.
  static const std::string script_source = CspHashSource(kPageScript);
  const TIWAppForm& form = *session.form_;
  THttpResponse r;
  AddPageHeaders(r);
  std::string style = "body{margin:0;font-family:Arial,Helvetica,sans-serif}\n#";
  style.reserve(4096);
  style += form.Name;
  style += "{position:relative;width:";
  style += std::to_string(form.Width);
  style += "px;height:";
  style += std::to_string(form.Height);
  style += "px}\n";
  for (const TIWControl* c : form.Controls()) {
    c->AppendStyleRule(style);
    style += '\n';
  }
  std::string policy = "default-src 'none'; script-src " + script_source;
  std::string& h = r.Body;
  h.reserve(16384 + style.size());
  h += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>";
  AppendHtmlEscaped(h, form.Title.empty() ? controller_.AppName : form.Title);
  h += "</title>\n<style>";
  h += style;
  h += "</style>\n<script>";
  h += kPageScript;
  h += "</script>\n</head><body>\n<form id=\"";
  AppendHtmlEscaped(h, form.Name);
  h += "\" method=\"post\" action=\"/";
  AppendHtmlEscaped(h, controller_.ExecCmd);
  h += '/';
  h += session.Id();
  h += "\" autocomplete=\"off\">\n";
  h += "<input type=\"hidden\" name=\"IW_TRIGGER\" value=\"\">\n";
  for (const TIWControl* c : form.Controls()) c->Render(h);
  h += "</form>\n";
  if (!alert.empty()) {
    // The hash covers the exact characters between the script tags, so the same string is both
    // sent and hashed; even an added space would make the browser refuse it.
    const std::string call = "alert(\"" + JsStringEscape(alert) + "\");";
    h += "<script>" + call + "</script>\n";
    policy += " " + CspHashSource(call);
  }
  h += "</body></html>\n";
  // Most pages repeat their style sheet: each worker keeps the digest of the last one it hashed.
  thread_local std::string lastStyle, lastStyleSource;
  // An empty source means that this thread has hasheded no style yet. The copies are per thread
  // and need no lock.
  if (lastStyleSource.empty() || style != lastStyle) {
    lastStyleSource = CspHashSource(style);
    lastStyle = style;
  }
  policy += "; style-src " + lastStyleSource + "; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";
  SetPolicy(r, std::move(policy));
  return r;
}

}  // namespace web
