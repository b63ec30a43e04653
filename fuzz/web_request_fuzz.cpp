// The web application with the birth-data form on sequences of requests. The input is a list of
// records separated by NUL bytes; the first byte of a record picks what it does with the rest:
//   0  new session (GET "/", or "/MyIWApp" when the rest is not empty)
//   1  POST the rest as the form body to the current session's URL
//   2  GET the current session's URL
//   3  a raw request "METHOD PATH\nBODY"; "$S" in PATH stands for the current session's id
//   4  make session number (rest[0] modulo the sessions made) the current one
//   5  end every session (the expiry sweep)
// Every answer must have one of the statuses the application gives, a new session's redirect must
// name a session URL, and every page must be valid UTF-8 in which nothing taken from the request
// became markup: outside the page's own two scripts there is no "<script", and inside the form
// every "<" opens one of the controls' own elements.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "astro/chart_record.h"
#include "web/form_main.h"
#include "web/platform/application.h"
#include "web/platform/text_encoding.h"
#include "web/server_controller.h"

namespace {

constexpr std::size_t kMaxInput = 8192;
constexpr std::size_t kMaxRecords = 48;
constexpr std::size_t kMaxSessions = 4;
constexpr std::size_t kMaxBody = 1024;

void Check(bool ok) {
  if (!ok) std::abort();
}

constexpr web::TApplicationOptions kOptions{std::chrono::milliseconds(1), std::chrono::hours(24), kMaxSessions,
                                            kMaxBody};

std::unique_ptr<web::TformMain> MakeForm() {
  return std::make_unique<web::TformMain>(NATAL_SOURCE_DIR "/data/demo", "Natal");
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsSessionUrl(std::string_view url) {
  constexpr std::string_view prefix = "/EXEC/";
  if (url.substr(0, prefix.size()) != prefix || url.size() != prefix.size() + 32) return false;
  return std::all_of(url.begin() + prefix.size(), url.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string HeaderOf(const web::THttpResponse& r, std::string_view name) {
  for (const auto& [key, value] : r.Headers)
    if (key == name) return value;
  return {};
}

// The elements a control or the form itself writes.
bool IsOwnTag(std::string_view at) {
  static constexpr std::string_view tags[] = {"<input ", "<select ", "<option ", "</option>", "</select>",
                                              "<button ", "</button>", "<span ", "</span>", "<div ",
                                              "</div>", "<a ", "</a>", "</form>"};
  return std::any_of(std::begin(tags), std::end(tags), [&](std::string_view t) { return at.substr(0, t.size()) == t; });
}

void CheckPage(const std::string& body) {
  Check(web::RepairUtf8(body) == body);
  const std::string lower = LowerAscii(body);
  // The head's own script, then the form, then at most the alert's script.
  const std::size_t head = lower.find("<script>function natalsubmit(");
  Check(head != std::string::npos);
  const std::size_t head_end = lower.find("</script>", head);
  Check(head_end != std::string::npos);
  Check(lower.find("<script", head + 1) == std::string::npos || lower.find("<script", head + 1) > head_end);
  const std::size_t form = body.find("<form ", head_end);
  Check(form != std::string::npos);
  const std::size_t form_end = body.find("</form>\n", form);
  Check(form_end != std::string::npos);
  Check(lower.substr(0, head).find("<script") == std::string::npos);
  for (std::size_t i = body.find('<', form + 1); i < form_end; i = body.find('<', i + 1))
    Check(IsOwnTag(std::string_view(body).substr(i)));
  const std::string_view tail = std::string_view(body).substr(form_end + 8);
  constexpr std::string_view end = "</body></html>\n";
  if (tail == end) return;
  constexpr std::string_view alert_open = "<script>alert(\"";
  constexpr std::string_view alert_close = "\");</script>\n";
  Check(tail.substr(0, alert_open.size()) == alert_open);
  Check(tail.size() >= alert_open.size() + alert_close.size() + end.size());
  Check(tail.substr(tail.size() - end.size() - alert_close.size()) == std::string(alert_close) + std::string(end));
  const std::string_view text = tail.substr(alert_open.size(), tail.size() - alert_open.size() - alert_close.size() - end.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    Check(text[i] != '<' && text[i] != '\n' && text[i] != '\r');
    if (text[i] == '\\') ++i;  // an escape: the next character is taken as it stands
    else Check(text[i] != '"');
  }
}

void CheckResponse(const web::THttpRequest& request, const web::THttpResponse& r) {
  switch (r.Status) {
    case 200:
      CheckPage(r.Body);
      break;
    case 303:
      Check(IsSessionUrl(HeaderOf(r, "Location")));
      break;
    case 404:
    case 405:
    case 503:
      break;
    case 413:
      Check(request.Body.size() > kMaxBody);
      break;
    default:
      Check(false);
  }
  if (r.Status != 303) Check(HeaderOf(r, "Content-Type") == "text/html; charset=utf-8");
  if (r.Status != 200 && r.Status != 303) {
    Check(web::RepairUtf8(r.Body) == r.Body);
    Check(LowerAscii(r.Body).find("<script") == std::string::npos);
  }
}

// With WEB_REQUEST_FUZZ_TRACE set: each request's method, path and status, and of a page the
// result label and the alert.
void Trace(const web::THttpRequest& request, const web::THttpResponse& r) {
  std::fprintf(stderr, "%s %s (%zu bytes) -> %d", request.Method.c_str(), request.Path.c_str(), request.Body.size(),
               r.Status);
  for (std::string_view mark : {"id=\"IWLabel7\"", "<script>alert("}) {
    const std::size_t at = r.Body.find(mark);
    if (at != std::string::npos)
      std::fprintf(stderr, "  %s", r.Body.substr(at, std::min<std::size_t>(r.Body.find('\n', at) - at, 200)).c_str());
  }
  std::fprintf(stderr, "\n");
}

std::vector<std::string_view> Records(std::string_view input) {
  std::vector<std::string_view> records;
  while (records.size() < kMaxRecords) {
    const std::size_t nul = input.find('\0');
    records.push_back(input.substr(0, nul));
    if (nul == std::string_view::npos) break;
    input = input.substr(nul + 1);
  }
  return records;
}

}  // namespace

// The charts the form computes into, made once as the module's start-up makes them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  astro::AllocateCharts();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  static const bool trace = std::getenv("WEB_REQUEST_FUZZ_TRACE") != nullptr;
  // A fresh application per input: it starts with no sessions and ends them all on return.
  web::TIWServerController controller;
  web::TIWApplication app(controller, MakeForm, kOptions);
  std::vector<std::string> sessions;  // URLs of the sessions this input made
  std::size_t current = 0;
  const auto url = [&] { return sessions.empty() ? std::string("/EXEC/") : sessions[current]; };

  for (std::string_view record : Records(std::string_view(reinterpret_cast<const char*>(data), size))) {
    if (record.empty()) continue;
    const auto op = static_cast<unsigned char>(record[0]) % 6;
    const std::string_view rest = record.substr(1);
    web::THttpRequest request;
    switch (op) {
      case 0:
        request = {"GET", rest.empty() ? "/" : "/MyIWApp", "", ""};
        break;
      case 1:
        request = {"POST", url(), "", std::string(rest)};
        break;
      case 2:
        request = {"GET", url(), "", ""};
        break;
      case 3: {
        const std::size_t space = std::min(rest.find(' '), rest.size());
        const std::size_t newline = std::min(rest.find('\n', space), rest.size());
        request.Method = std::string(rest.substr(0, space));
        std::string path(rest.substr(std::min(space + 1, rest.size()), newline - std::min(space + 1, newline)));
        for (std::size_t at = path.find("$S"); at != std::string::npos; at = path.find("$S", at + 32))
          path.replace(at, 2, sessions.empty() ? std::string(32, '0') : sessions[current].substr(6));
        request.Path = path;
        request.Body = std::string(rest.substr(std::min(newline + 1, rest.size())));
        break;
      }
      case 4:
        if (!sessions.empty() && !rest.empty()) current = static_cast<unsigned char>(rest[0]) % sessions.size();
        continue;
      default:
        // Once every session has been idle for the timeout, the sweep ends them all.
        std::this_thread::sleep_for(2 * kOptions.SessionTimeout);
        app.Sweep();
        Check(app.SessionCount() == 0);
        continue;
    }
    const web::THttpResponse response = app.Handle(request);
    if (trace) Trace(request, response);
    CheckResponse(request, response);
    if (response.Status == 303) {
      sessions.push_back(HeaderOf(response, "Location"));
      current = sessions.size() - 1;
    }
    Check(app.SessionCount() <= kMaxSessions);
  }
  app.Stop();
  Check(app.SessionCount() == 0);
  return 0;
}
