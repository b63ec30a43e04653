// Hostile values in every posted field and in the session part of the URL: the page never
// carries them unescaped, every answer is a page (200) or a refusal (4xx), and the server keeps
// answering afterwards.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/web/process_support.h"

namespace web {
namespace {

using namespace web::testing;
using namespace std::chrono_literals;

std::string FormEncode(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// The hostile values; each one that holds markup must not appear as it stands in a page.
const std::vector<std::string>& HostileValues() {
  static const std::vector<std::string> values = {
      "<script>alert(1)</script>", "\"><img src=x onerror=alert(1)>", "' onmouseover='alert(1)",
      "</span></select></form><b>", "\"\"''\\\\\\\"", "&lt;&#60;&amp;", "javascript:alert(1)",
      std::string(5000, 'A'), std::string(40000, 'A'), std::string(300, '<'), std::string("1\0002\0003", 5), std::string(1, '\0'),
      "\x01\x02\x1b[31m\x7f\r\n\t\x0c", "\xff\xfe\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80", "\xe2\x80\xae" "1990",
      std::string(254, 'x') + "\xc3\xa9", "1e400", "-1e400", "1e-400", "-0", "-0.0", "NaN", "nan", "-nan", "inf",
      "-Infinity", "0x7fffffff", "2147483647", "2147483648", "-2147483649", "99999999999999999999", "-1", "-2",
      "4294967295", "18446744073709551616", "1.7976931348623157e308", "4.9e-324", "12:99", "99:99", "-12:-30",
      "9:5:7", "::", " ", "", ".", "+", "%", "%00", "%zz"};
  return values;
}

// %XX escapes decoded, "+" left as it is: a request path as the host hands it on.
std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool Reflected(const std::string& body, const std::string& value) {
  const bool markup = value.find_first_of("<>\"'") != std::string::npos;
  return markup && value.size() > 1 && body.find(value) != std::string::npos;
}

const char* const kEdits[] = {"IWEdit4", "IWEdit2", "IWEdit3", "IWEdit1", "IWEdit6", "IWEdit7"};
const char* const kLists[] = {"IWComboBox1", "IWComboBox8",  "IWComboBox2",  "IWComboBox3",
                              "IWComboBox4", "IWComboBox12", "IWComboBox13", "IWComboBox14"};

// A page has the form's controls and its one script (two with an alert), whatever was posted.
void ExpectIntactPage(const httplib::Result& r, const std::string& field, const std::string& value) {
  const std::string shown = value.size() > 40 ? value.substr(0, 40) + "..." : value;
  ASSERT_TRUE(r) << field << " = " << shown << ": no answer";
  // The host refuses a form body above 8 KB as a whole.
  if (value.size() > 8192 && r->status == 413) return;
  ASSERT_EQ(r->status, 200) << field << " = " << shown;
  const std::string& body = r->body;
  const std::size_t alerts = Count(body, "<script>alert(\"");
  EXPECT_LE(alerts, 1u) << field << " = " << shown;
  EXPECT_EQ(Count(body, "<script"), 1 + alerts) << field << " = " << shown;
  EXPECT_EQ(Count(body, "<input "), 7u) << field << " = " << shown;
  EXPECT_EQ(Count(body, "<select "), 8u) << field << " = " << shown;
  EXPECT_EQ(Count(body, "</form>"), 1u) << field << " = " << shown;
  EXPECT_EQ(Count(body, "<img"), 0u) << field << " = " << shown;
  EXPECT_EQ(Count(body, "<b>"), 0u) << field << " = " << shown;
  EXPECT_FALSE(Reflected(body, value)) << field << " = " << shown;
}

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyDemoData(data_.Path());
    server_ = std::make_unique<ServerProcess>(ServerProcess::Options{data_.Path(), host_.Path(), {}, {}});
    ASSERT_GT(server_->Port(), 0) << server_->Output();
  }
  void TearDown() override {
    // Still serving, and it ends cleanly (under the sanitizers: without a finding).
    if (!server_ || server_->Port() <= 0) return;
    EXPECT_EQ(Baseline(), baseline_);
    EXPECT_EQ(server_->Stop(SIGTERM), std::optional<int>(0)) << server_->Output();
  }
  std::unique_ptr<httplib::Client> Client() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
    c->set_read_timeout(120s);
    c->set_connection_timeout(5s);
    return c;
  }
  // A new session's page address.
  std::string NewSession(httplib::Client& c) const {
    const auto r = c.Get("/");
    return r && r->status == 303 ? r->get_header_value("Location") : std::string();
  }
  // The label after "Calculate!" with ordinary values in a new session.
  std::string Baseline() const {
    auto c = Client();
    const std::string url = NewSession(*c);
    const auto r = c->Post(url, Body("", "", "IWButton1"), "application/x-www-form-urlencoded");
    if (!r || r->status != 200) return "<no answer>";
    const auto at = r->body.find("id=\"IWLabel7\"");
    return at == std::string::npos ? "<no label>" : r->body.substr(at, r->body.find("</span>", at) - at);
  }
  // The whole form with ordinary values, the one field given its value, submitted by action.
  static std::string Body(const std::string& field, const std::string& value, const std::string& action) {
    const std::pair<const char*, const char*> ordinary[] = {
        {"IWEdit4", "1990"},     {"IWComboBox1", "5"},  {"IWEdit2", "15"},      {"IWEdit3", "9:30"},
        {"IWComboBox8", "0"},    {"IWComboBox2", "-1"}, {"IWComboBox3", "-1"},  {"IWComboBox4", "-1"},
        {"IWEdit1", "40.43"},    {"IWComboBox12", "0"}, {"IWEdit6", "74.00"},   {"IWComboBox13", "1"},
        {"IWEdit7", "5"},        {"IWComboBox14", "1"}, {"IW_TRIGGER", ""},     {"IW_ACTION", ""}};
    std::string body;
    for (const auto& [name, normal] : ordinary) {
      std::string v = normal;
      if (std::string(name) == "IW_ACTION" && action == "IWButton1") v = action;
      if (std::string(name) == "IW_TRIGGER" && action != "IWButton1") v = action;
      if (name == field) v = value;
      body += (body.empty() ? "" : "&") + FormEncode(name) + "=" + FormEncode(v);
    }
    return body;
  }

  testkit::TTempDir data_, host_;
  std::unique_ptr<ServerProcess> server_;
  std::string baseline_ = "<not set>";
};

TEST_F(HostileInput, EveryFieldTakesHostileValuesSafely) {
  baseline_ = Baseline();
  ASSERT_NE(baseline_.find("Your chart corresponds by "), std::string::npos) << baseline_;
  std::vector<std::string> fields(std::begin(kEdits), std::end(kEdits));
  fields.insert(fields.end(), std::begin(kLists), std::end(kLists));
  fields.insert(fields.end(), {"IW_TRIGGER", "IW_ACTION"});
  // One browser per field, all at once.
  std::vector<std::thread> browsers;
  for (const std::string& field : fields)
    browsers.emplace_back([this, field] {
      auto c = Client();
      const std::string url = NewSession(*c);
      ASSERT_FALSE(url.empty());
      // Choosing a region first gives the country list items, so that its handler runs too.
      c->Post(url, Body("IWComboBox2", "0", "IWComboBox2"), "application/x-www-form-urlencoded");
      for (const std::string& value : HostileValues()) {
        // Once with "Calculate!", once with the change of the list that the field is (or the
        // region list), so that every handler meets the value.
        const std::string trigger = field.rfind("IWComboBox", 0) == 0 ? field : "IWComboBox4";
        for (const std::string& action : {std::string("IWButton1"), trigger}) {
          const auto r = c->Post(url, Body(field, value, action), "application/x-www-form-urlencoded");
          ExpectIntactPage(r, field, value);
          if (r && r->status == 200 && field.rfind("IWEdit", 0) == 0) {
            // The edit shows the posted text escaped (cut to 255 bytes, invalid UTF-8 replaced).
            const std::string start = "id=\"" + field + "\" name=\"" + field + "\" value=\"";
            const auto at = r->body.find(start);
            ASSERT_NE(at, std::string::npos) << field;
            const std::string shown = r->body.substr(at + start.size(), r->body.find('"', at + start.size()) - at - start.size());
            bool plain = value.size() <= 255;
            for (const char ch : value) plain = plain && ch >= 0x20 && ch < 0x7f && !std::strchr("<>\"'&", ch);
            if (plain) {
              EXPECT_EQ(shown, value) << field;
            }
            EXPECT_LE(shown.size(), 255u * 6) << field;
          }
        }
      }
    });
  for (std::thread& t : browsers) t.join();
}

// The answer of a request written on a plain socket: its status, 0 when there was none.
int RawStatus(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buf[4096];
    ssize_t n;
    while (answer.find("\r\n") == std::string::npos && (n = recv(fd, buf, sizeof buf, 0)) > 0)
      answer.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

TEST_F(HostileInput, TheSessionPartOfTheUrlTakesHostileValuesSafely) {
  baseline_ = Baseline();
  auto c = Client();
  const std::string url = NewSession(*c);
  ASSERT_FALSE(url.empty());
  const std::string id = url.substr(6);
  std::vector<std::string> sessions = {id + "/", id + "/x", id + id, std::string(32, '0'), std::string(32, 'F'),
                                       id.substr(0, 31) + "g", "../" + id, id + "%00", "..%2f..%2fetc%2fpasswd"};
  for (const std::string& v : HostileValues())
    if (v.size() < 4000) sessions.push_back(FormEncode(v));
  for (const std::string& s : sessions) {
    const std::string shown = s.size() > 40 ? s.substr(0, 40) + "..." : s;
    for (const std::string& path : {"/EXEC/" + s, "/exec/" + s, "/EXEC/" + id + "?" + s, "/" + s}) {
      for (const bool post : {false, true}) {
        const auto r = post ? c->Post(path, Body("IWEdit4", "1", "IWButton1"), "application/x-www-form-urlencoded")
                            : c->Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_TRUE((r->status >= 200 && r->status < 500)) << r->status << " for " << shown;
        EXPECT_FALSE(Reflected(r->body, PercentDecoded(s))) << shown;
        // Only a path that names the session itself ("/EXEC/id/", "/exec/id?...") shows it.
        if (path.rfind("/EXEC/" + id + "?", 0) != 0 && s != id + "/" && r->status != 303) {
          EXPECT_EQ(r->body.find(id), std::string::npos) << "the session leaks to " << shown;
        }
      }
    }
  }
  // Bytes a client library would encode: NUL, control bytes, invalid UTF-8, a very long path.
  const std::string raw[] = {std::string("/EXEC/\0", 7) + id, "/EXEC/\x01\x7f\xff\xfe", "/EXEC/" + id + "\r",
                             "/EXEC/<script>", "/EXEC/" + std::string(60000, 'a'), "/EXEC/" + id + "\t/x"};
  for (const std::string& path : raw) {
    const int status = RawStatus(server_->Port(), "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(status == 0 || (status >= 200 && status < 500)) << status;
  }
  // The session is still there and answers.
  const auto r = c->Get(url);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

}  // namespace
}  // namespace web
