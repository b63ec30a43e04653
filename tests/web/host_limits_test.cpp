// The host against clients that misbehave: slow and idle connections, floods of sessions, huge
// heads, pipelining, malformed requests, a proxy's forwarded address and a stop with slow
// clients connected. natal-server runs as a child process; the clients are plain sockets from
// 127.0.0.x source addresses.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/web/process_support.h"
#include "tests/web/raw_http.h"

namespace web {
namespace {

using namespace web::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// New York, 15 June 1990, 9:30 AM, typed coordinates; "Calculate!" pressed.
const std::string kCalculateBody =
    "IWEdit4=1990&IWComboBox1=5&IWEdit2=15&IWEdit3=9%3A30&IWComboBox8=0&IWEdit1=40.43&IWComboBox12=0"
    "&IWEdit6=74.00&IWComboBox13=1&IWEdit7=5&IWComboBox14=1&IW_TRIGGER=&IW_ACTION=IWButton1";

std::string Get(const std::string& path, const std::string& extra = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}
std::string Post(const std::string& path, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

long ResidentKiB(pid_t pid) {
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  const auto at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The headers every answer carries, the HTTP layer's own refusals included.
void ExpectSecurityHeaders(const RawAnswer& a, const std::string& what) {
  EXPECT_EQ(a.Header("x-content-type-options"), "nosniff") << what;
  EXPECT_EQ(a.Header("x-frame-options"), "DENY") << what;
  EXPECT_NE(a.Header("content-security-policy").find("frame-ancestors 'none'"), std::string::npos) << what;
  EXPECT_EQ(a.Header("cache-control"), "no-store") << what;
  EXPECT_EQ(a.Header("referrer-policy"), "no-referrer") << what;
}

class HostLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = RaiseFileLimit();
    CopyDemoData(data_.Path());
  }
  void TearDown() override {
    if (server_ && server_->Port() > 0) {
      EXPECT_EQ(server_->Stop(SIGTERM), std::optional<int>(0)) << server_->Output();
    }
  }
  void Start(std::vector<std::string> extra) {
    server_ = std::make_unique<ServerProcess>(ServerProcess::Options{data_.Path(), host_.Path(), {}, std::move(extra)});
    ASSERT_GT(server_->Port(), 0) << server_->Output();
  }
  int Port() const { return server_->Port(); }
  // A new session's address, opened from `source`.
  std::string NewSession(const char* source = "127.0.0.1") const {
    RawConnection c(Port(), source);
    if (!c.Send(Get("/"))) return {};
    const auto a = c.Read();
    return a && a->Status == 303 ? a->Header("location") : std::string();
  }

  // The status of GET / from `source`, with that X-Forwarded-For when not empty.
  int OpenStatus(const char* source, const std::string& forwarded) const {
    RawConnection c(Port(), source);
    c.Send(Get("/", forwarded.empty() ? "" : "X-Forwarded-For: " + forwarded + "\r\n"));
    const auto a = c.Read();
    return a ? a->Status : 0;
  }

  std::size_t files_ = 0;
  testkit::TTempDir data_, host_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(HostLimits, SlowAndIdleClientsOfOneAddressDoNotDelayAVisitor) {
  // Room in this process for both ends is not needed (the server is another process), but for
  // the attacker's sockets and the visitor's.
  const std::size_t idle_count = std::min<std::size_t>(2000, files_ > 600 ? files_ - 500 : 0);
  const std::size_t slow_count = 200;
  ASSERT_GE(idle_count, 500u) << "the file limit " << files_ << " leaves no room for the idle sockets";
  constexpr auto kDeadline = 3s;
  // Room for every round's session of the visitor's address.
  Start({"--head-timeout", "3", "--max-connections-per-address", "5000", "--max-sessions", "10000",
         "--max-sessions-per-address", "1000"});
  std::vector<std::unique_ptr<RawConnection>> idle, slow;
  for (std::size_t i = 0; i < idle_count; ++i) idle.push_back(std::make_unique<RawConnection>(Port(), "127.0.0.2"));
  const auto slow_start = Clock::now();
  for (std::size_t i = 0; i < slow_count; ++i) {
    slow.push_back(std::make_unique<RawConnection>(Port(), "127.0.0.2"));
    slow.back()->Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
  }
  for (const auto& c : idle) ASSERT_TRUE(c->Ok());
  for (const auto& c : slow) ASSERT_TRUE(c->Ok());
  // The slow ones send a byte every 200 ms, for longer than their deadline.
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    while (trickling) {
      for (const auto& c : slow) c->Send("a");
      std::this_thread::sleep_for(200ms);
    }
  });
  // The visitor opens a session, loads its page and calculates, again and again, each within a second.
  double slowest = 0;
  int rounds = 0;
  while (Clock::now() - slow_start < kDeadline + 2s || rounds <= 5) {
    RawConnection v(Port(), "127.0.0.1");
    const auto t0 = Clock::now();
    ASSERT_TRUE(v.Send(Get("/")));
    const auto opened = v.Read(5s);
    ASSERT_TRUE(opened && opened->Status == 303);
    const std::string url = opened->Header("location");
    ASSERT_TRUE(v.Send(Get(url)));
    const auto page = v.Read(5s);
    ASSERT_TRUE(page && page->Status == 200);
    const auto t1 = Clock::now();
    ASSERT_TRUE(v.Send(Post(url, kCalculateBody)));
    const auto calculated = v.Read(5s);
    ASSERT_TRUE(calculated && calculated->Status == 200);
    EXPECT_NE(calculated->Body.find("Your chart corresponds by "), std::string::npos);
    const auto t2 = Clock::now();
    slowest = std::max({slowest, Seconds(t1 - t0), Seconds(t2 - t1)});
    ++rounds;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_LT(slowest, 1.0) << "over " << rounds << " rounds";
  EXPECT_GT(rounds, 5);
  // The trickling heads and the silent sockets have been closed at their deadline (408 for the
  // ones that sent something).
  trickling = false;
  trickle.join();
  std::size_t closed = 0, timed_out = 0;
  for (const auto& c : slow) {
    const auto a = c->Read(1s);
    timed_out += a && a->Status == 408;
    closed += c->ClosedWithin(1s);
  }
  EXPECT_EQ(timed_out, slow_count);
  EXPECT_EQ(closed, slow_count);
  std::size_t idle_closed = 0;
  for (const auto& c : idle) idle_closed += c->ClosedWithin(10ms);
  EXPECT_EQ(idle_closed, idle_count);
}

TEST_F(HostLimits, OneAddressCannotFillTheSessionTable) {
  Start({"--max-sessions", "300", "--max-sessions-per-address", "100", "--session-timeout", "4", "--sweep-period", "1"});
  // 10 000 GET / from one address, pipelined a hundred at a time on keep-alive connections. No
  // session opened after t0 can be freed before t0 + 4 s: every answer received by then counts
  // exactly (the first 100 open a session, the rest are refused); a slower machine's later
  // answers may find a slot freed and must only be one or the other.
  const auto judged_until = Clock::now() + 4s;
  int opened = 0, refused = 0, retry_after = 0, judged = 0;
  for (int batch = 0; batch < 100; ++batch) {
    RawConnection c(Port(), "127.0.0.2");
    std::string requests;
    for (int i = 0; i < 100; ++i) requests += Get("/");
    ASSERT_TRUE(c.Send(requests));
    for (int i = 0; i < 100; ++i) {
      const auto a = c.Read();
      ASSERT_TRUE(a) << "batch " << batch << " answer " << i;
      ASSERT_TRUE(a->Status == 303 || a->Status == 503) << a->Status;
      if (a->Status == 503) {
        retry_after = std::atoi(a->Header("retry-after").c_str());
        ASSERT_GE(retry_after, 1);
        ASSERT_LE(retry_after, 6);  // the session timeout and one sweep period
      }
      if (Clock::now() >= judged_until) continue;
      ++judged;
      opened += a->Status == 303;
      refused += a->Status == 503;
      ASSERT_EQ(a->Status, judged <= 100 ? 303 : 503) << "answer " << judged;
    }
  }
  EXPECT_GT(judged, 100) << "no refusal came within the session timeout";
  EXPECT_EQ(opened, std::min(judged, 100));
  EXPECT_EQ(refused, judged - opened);
  // Other addresses still open sessions.
  for (const char* other : {"127.0.0.3", "127.0.0.4", "127.0.0.5"}) EXPECT_FALSE(NewSession(other).empty()) << other;
  // Retry-After tells the truth: after that many seconds the address opens a session again.
  std::this_thread::sleep_for(std::chrono::seconds(retry_after) + 300ms);
  EXPECT_FALSE(NewSession("127.0.0.2").empty());
}

TEST_F(HostLimits, HugeHeadsLeaveMemoryWhereItWas) {
  Start({});
  std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (int i = 0; head.size() < 5 * 1024 * 1024; ++i) head += "X-Pad-" + std::to_string(i) + ": " + std::string(40, 'x') + "\r\n";
  head += "\r\n";
  ASSERT_FALSE(NewSession().empty());
  const long before = ResidentKiB(server_->Pid());
  for (int i = 0; i < 50; ++i) {
    RawConnection c(Port());
    std::thread sender([&c, &head] { c.Send(head); });
    const auto a = c.Read(10s);
    sender.join();
    ASSERT_TRUE(a) << "request " << i;
    EXPECT_EQ(a->Status, 431);
  }
  const long after = ResidentKiB(server_->Pid());
  EXPECT_LT(after - before, 50 * 1024) << before << " KiB before, " << after << " KiB after";
  EXPECT_FALSE(NewSession().empty());
}

TEST_F(HostLimits, PipelinedRequestsAreAnsweredInOrder) {
  Start({});
  const std::string url = NewSession();
  ASSERT_FALSE(url.empty());
  for (const int n : {2, 10, 50}) {
    RawConnection c(Port());
    std::string requests;
    std::vector<int> expected;
    for (int i = 0; i < n; ++i) {
      const int kind = i % 3;
      requests += kind == 0 ? Get(url) : kind == 1 ? Get("/nothing-here") : Post(url, kCalculateBody);
      expected.push_back(kind == 1 ? 404 : 200);
    }
    ASSERT_TRUE(c.Send(requests));
    for (int i = 0; i < n; ++i) {
      const auto a = c.Read();
      ASSERT_TRUE(a) << n << " pipelined: no answer " << i;
      EXPECT_EQ(a->Status, expected[static_cast<std::size_t>(i)]) << n << " pipelined: answer " << i;
      if (i % 3 == 2) {
        EXPECT_NE(a->Body.find("Your chart corresponds by "), std::string::npos) << n << " pipelined: answer " << i;
      }
    }
  }
}

TEST_F(HostLimits, EachRefusalIsAnsweredAtOnceWithItsStatus) {
  Start({"--head-timeout", "1", "--body-timeout", "1"});
  std::string many_fields, big_fields;
  for (int i = 0; i < 150; ++i) many_fields += "X-F" + std::to_string(i) + ": 1\r\n";
  for (int i = 0; i < 40; ++i) big_fields += "X-Big" + std::to_string(i) + ": " + std::string(500, 'b') + "\r\n";
  // The head limit is 16384 bytes; a request line of half of it or more is a target too long.
  const std::string long_field = "Cookie: " + std::string(16500, 'c') + "\r\n";
  const std::string half_field = "X-Half: " + std::string(9000, 'h') + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
    std::chrono::milliseconds wait;  // the deadline the answer comes at
  };
  const Case cases[] = {
      {"two Content-Length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400, 0ms},
      {"a blank before a colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400, 0ms},
      {"no Host", "GET / HTTP/1.1\r\n\r\n", 400, 0ms},
      {"two Host", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400, 0ms},
      {"a negative length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n\r\n", 400, 0ms},
      {"an unknown transfer coding", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip\r\n\r\n", 400, 0ms},
      {"PUT", "PUT / HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n", 405, 0ms},
      {"DELETE", "DELETE / HTTP/1.1\r\nHost: a\r\n\r\n", 405, 0ms},
      {"a body without length", "POST / HTTP/1.1\r\nHost: a\r\n\r\n", 411, 0ms},
      {"a huge length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999\r\n\r\n", 413, 0ms},
      {"a length above the limit", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 65537\r\n\r\n", 413, 0ms},
      {"a long target", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: a\r\n\r\n", 414, 0ms},
      {"too many fields", "GET / HTTP/1.1\r\nHost: a\r\n" + many_fields + "\r\n", 431, 0ms},
      {"too large a head", "GET / HTTP/1.1\r\nHost: a\r\n" + big_fields + "\r\n", 431, 0ms},
      {"one field longer than the head", "GET / HTTP/1.1\r\nHost: a\r\n" + long_field + "\r\n", 431, 0ms},
      {"two fields of more than half the head", "GET / HTTP/1.1\r\nHost: a\r\n" + half_field + half_field + "\r\n", 431, 0ms},
      {"a target of half the head and a field", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: a\r\n" + half_field + "\r\n", 414, 0ms},
      {"HEAD with a long target", "HEAD /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: a\r\n\r\n", 414, 0ms},
      {"HEAD with a long field", "HEAD / HTTP/1.1\r\nHost: a\r\n" + long_field + "\r\n", 431, 0ms},
      {"HEAD with a blank before a colon", "HEAD / HTTP/1.1\r\nHost : a\r\n\r\n", 400, 0ms},
      {"a head that does not end", "GET / HTTP/1.1\r\nHost: a\r\n", 408, 1000ms},
      {"a body that does not come", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\nabc", 408, 1000ms},
  };
  const auto is_head = [](const Case& c) { return c.request.starts_with("HEAD "); };
  // A refusal at once comes well before the one-second timeouts (half of them, whatever the
  // machine's load); one at a deadline comes at it, within the same half second, long before the
  // keep-alive (15 s) or any other deadline it could wrongly wait for.
  for (const Case& c : cases) {
    RawConnection conn(Port());
    const auto t0 = Clock::now();
    ASSERT_TRUE(conn.Send(c.request)) << c.what;
    const auto a = conn.Read(5s, is_head(c));
    const double late = Seconds(Clock::now() - t0) - std::chrono::duration<double>(c.wait).count();
    ASSERT_TRUE(a) << c.what;
    EXPECT_EQ(a->Status, c.status) << c.what;
    EXPECT_LT(late, 0.5) << c.what;
    EXPECT_GT(late, -0.05) << c.what;
    ExpectSecurityHeaders(*a, c.what);
    if (c.status == 405) {
      EXPECT_EQ(a->Header("allow"), "GET, HEAD, POST") << c.what;
    }
    EXPECT_TRUE(conn.ClosedWithin(3s)) << c.what;
    EXPECT_EQ(conn.Unread(), "") << c.what;  // nothing after the answer: no body after a HEAD's head
  }
  // The head limits give the same status however the head arrives: here the request line's first
  // bytes alone, then the rest in pieces.
  for (const Case& c : cases) {
    if (c.status != 414 && c.status != 431) continue;
    RawConnection conn(Port());
    ASSERT_TRUE(conn.Send(c.request.substr(0, 10))) << c.what;
    std::this_thread::sleep_for(20ms);
    for (std::size_t at = 10; at < c.request.size(); at += 1000) {
      conn.Send(c.request.substr(at, 1000));
      std::this_thread::sleep_for(1ms);
    }
    const auto a = conn.Read(5s, is_head(c));
    ASSERT_TRUE(a) << c.what << " in pieces";
    EXPECT_EQ(a->Status, c.status) << c.what << " in pieces";
  }
  // A head over the limit in all is refused when no read brings the limit's worth: on a connection
  // whose buffer a first large head has grown, the next head comes in two halves under the limit.
  {
    const std::size_t middle = big_fields.find("X-Big20:");
    RawConnection conn(Port());
    ASSERT_TRUE(conn.Send(Get("/nothing-here", big_fields.substr(0, middle))));
    const auto first = conn.Read(5s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Status, 404);
    ASSERT_TRUE(conn.Send("GET /nothing-here HTTP/1.1\r\nHost: a\r\n" + big_fields.substr(0, middle)));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(conn.Send(big_fields.substr(middle) + "\r\n"));
    const auto second = conn.Read(5s);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Status, 431);
  }
  // Range is ignored on the pages: the whole page, once.
  const std::string url = NewSession();
  RawConnection conn(Port());
  std::string ranges;
  for (int i = 0; i < 1000; ++i) ranges += (i ? "," : "") + std::to_string(i) + "-" + std::to_string(i + 5000);
  ASSERT_TRUE(conn.Send(Get(url, "Range: bytes=" + ranges + "\r\n")));
  const auto a = conn.Read();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Status, 200);
  EXPECT_EQ(a->Header("content-range"), "");
  EXPECT_LT(a->Body.size(), 100000u);
  EXPECT_NE(a->Body.find("</html>"), std::string::npos);
  ExpectSecurityHeaders(*a, "the page");
  // HEAD: the page's headers without its body.
  ASSERT_TRUE(conn.Send("HEAD " + url + " HTTP/1.1\r\nHost: a\r\n\r\n"));
  const auto head = conn.Read(10s, true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->Status, 200);
  EXPECT_EQ(head->Header("content-length"), std::to_string(a->Body.size()));
}

// One timer serves a connection's deadlines: a later deadline outlasts the earlier one the timer
// waited for, and an earlier one cuts short the later one it waited for.
TEST_F(HostLimits, EachDeadlineCountsFromItsOwnPhase) {
  Start({"--head-timeout", "1", "--keep-alive-timeout", "6"});
  RawConnection idle(Port()), late(Port());
  const auto t0 = Clock::now();
  ASSERT_TRUE(idle.Send(Get("/")));
  ASSERT_TRUE(late.Send(Get("/")));
  ASSERT_TRUE(idle.Read());
  ASSERT_TRUE(late.Read());
  // Past the first request's head deadline the timer waits for the keep-alive one; a head that
  // does not end then gets its 408 a head timeout after its first byte, not at the keep-alive
  // deadline (4.5 s after it).
  std::this_thread::sleep_for(1500ms);
  const auto sent = Clock::now();
  ASSERT_TRUE(late.Send("GET / HTTP/1.1\r\nHost: a\r\n"));
  const auto refused = late.Read(10s);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Status, 408);
  EXPECT_GT(Seconds(Clock::now() - sent), 0.95);
  EXPECT_LT(Seconds(Clock::now() - sent), 3.0);
  // The idle connection closes at its keep-alive deadline, not at the head deadline before it.
  EXPECT_TRUE(idle.ClosedWithin(15s));
  EXPECT_GT(Seconds(Clock::now() - t0), 5.95);
}

// A 100 Continue goes to an HTTP/1.1 client that asks for it, never to an HTTP/1.0 one, which gets
// the final answer only.
TEST_F(HostLimits, OnlyAnHttp11ClientIsToldToContinue) {
  Start({});
  const std::string url = NewSession();
  ASSERT_FALSE(url.empty());
  for (const std::string version : {"1.1", "1.0"}) {
    RawConnection conn(Port());
    ASSERT_TRUE(conn.Send("POST " + url + " HTTP/" + version + "\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                          std::to_string(kCalculateBody.size()) + "\r\n\r\n"));
    if (version == "1.1") {
      const auto go_on = conn.Read();
      ASSERT_TRUE(go_on);
      EXPECT_EQ(go_on->Status, 100);
    }
    ASSERT_TRUE(conn.Send(kCalculateBody));
    const auto a = conn.Read();
    ASSERT_TRUE(a) << version;
    EXPECT_EQ(a->Status, 200) << version;
    EXPECT_NE(a->Body.find("Your chart corresponds by "), std::string::npos) << version;
  }
}

// Every script and style element of the page is allowed by its policy by its digest; nothing
// else inline is (no event handler or style attributes).
TEST_F(HostLimits, ThePolicyAllowsExactlyThePagesOwnScriptsAndStyles) {
  Start({});
  const std::string url = NewSession();
  RawConnection conn(Port());
  // A failed calculation's alert is a second script.
  fs::rename(data_ / "Natal.NN2", data_ / "moved");
  ASSERT_TRUE(conn.Send(Post(url, kCalculateBody)));
  const auto a = conn.Read();
  fs::rename(data_ / "moved", data_ / "Natal.NN2");
  ASSERT_TRUE(a);
  ASSERT_NE(a->Body.find("alert("), std::string::npos);
  const std::string policy = a->Header("content-security-policy");
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
  int elements = 0;
  for (const std::string tag : {"script", "style"}) {
    for (std::size_t at = 0; (at = a->Body.find("<" + tag + ">", at)) != std::string::npos; ++at) {
      const std::size_t from = at + tag.size() + 2;
      const std::string text = a->Body.substr(from, a->Body.find("</" + tag + ">", from) - from);
      unsigned char digest[SHA256_DIGEST_LENGTH];
      SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
      unsigned char encoded[64];
      const int n = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
      const std::string source = "'sha256-" + std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(n)) + "'";
      const std::size_t directive = policy.find(tag + "-src ");
      ASSERT_NE(directive, std::string::npos) << policy;
      EXPECT_NE(policy.substr(directive, policy.find(';', directive) - directive).find(source), std::string::npos)
          << tag << " " << text.substr(0, 60);
      ++elements;
    }
  }
  EXPECT_EQ(elements, 3);
  EXPECT_EQ(a->Body.find(" style=\""), std::string::npos);
  EXPECT_EQ(a->Body.find(" onchange="), std::string::npos);
  EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
}

TEST_F(HostLimits, TheClientAddressComesFromATrustedProxyOnly) {
  Start({"--trusted-proxy", "127.0.0.7", "--max-sessions-per-address", "2"});
  const auto open = [this](const char* source, const std::string& forwarded) { return OpenStatus(source, forwarded); };
  // Through the proxy: the rightmost forwarded address counts.
  EXPECT_EQ(open("127.0.0.7", "10.0.0.1"), 303);
  EXPECT_EQ(open("127.0.0.7", "192.0.2.9, 10.0.0.1"), 303);
  EXPECT_EQ(open("127.0.0.7", "10.0.0.1"), 503);
  EXPECT_EQ(open("127.0.0.7", "10.0.0.1, 10.0.0.2"), 303);
  EXPECT_EQ(open("127.0.0.7", "10.0.0.3"), 303);
  // Not through it: the header is the client's word and counts for nothing.
  EXPECT_EQ(open("127.0.0.8", "10.0.0.4"), 303);
  EXPECT_EQ(open("127.0.0.8", "10.0.0.5"), 303);
  EXPECT_EQ(open("127.0.0.8", "10.0.0.6"), 503);
}

// An IPv6 line holds a whole /64 and picks its source addresses from it: the session cap counts
// an IPv6 client by its prefix, an IPv4-mapped address as its IPv4 address.
TEST_F(HostLimits, AnIpv6ClientIsCountedByItsPrefix) {
  const auto opened = [this](const std::vector<std::string>& clients) {
    std::vector<int> statuses;
    for (const std::string& client : clients) statuses.push_back(OpenStatus("127.0.0.1", client));
    return statuses;
  };
  const std::vector<int> fiveOfEight = {303, 303, 303, 303, 303, 503, 503, 503};
  std::vector<std::string> oneSlash64, ipv4, slash48;
  for (int i = 0x64; i < 0x6c; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "2001:db8:1:2::%x", i);
    oneSlash64.push_back(text);
  }
  for (int i = 0; i < 8; ++i) ipv4.push_back(i % 2 ? "203.0.113.7" : "::ffff:203.0.113.7");
  for (int i = 0; i < 8; ++i) slash48.push_back("2001:db8:5:" + std::to_string(i + 1) + "::1");

  Start({"--trusted-proxy", "127.0.0.1", "--max-sessions-per-address", "5"});
  EXPECT_EQ(opened(oneSlash64), fiveOfEight);
  EXPECT_EQ(opened({"2001:db8:1:3::64", "2001:0db8:0001:0003:0000:0000:0000:0065"}), std::vector<int>({303, 303}));
  EXPECT_EQ(opened(ipv4), fiveOfEight);  // the mapped form and the plain one share
  EXPECT_EQ(opened(slash48), std::vector<int>(8, 303));
  // An entry that is no address opens no bucket of its own: the request is refused.
  EXPECT_EQ(opened({"not-an-address", "203.0.113.8, ", "[2001:db8::1]:443"}), std::vector<int>({400, 400, 400}));
  EXPECT_EQ(server_->Stop(SIGTERM), std::optional<int>(0)) << server_->Output();

  Start({"--trusted-proxy", "127.0.0.1", "--max-sessions-per-address", "5", "--ipv6-prefix-length", "48"});
  EXPECT_EQ(opened(slash48), fiveOfEight);
  EXPECT_EQ(server_->Stop(SIGTERM), std::optional<int>(0)) << server_->Output();

  Start({"--trusted-proxy", "127.0.0.1", "--max-sessions-per-address", "5", "--ipv6-prefix-length", "128"});
  EXPECT_EQ(opened(oneSlash64), std::vector<int>(8, 303));
  for (const char* bad : {"31", "129", "64x"}) {
    ServerProcess refused({data_.Path(), host_.Path(), {}, {"--ipv6-prefix-length", bad}});
    EXPECT_LE(refused.Port(), 0) << bad;
    EXPECT_EQ(refused.Wait(std::chrono::seconds(10)), std::optional<int>(2)) << bad;
  }
}

TEST_F(HostLimits, ConnectionsPerAddressAreCapped) {
  Start({"--max-connections-per-address", "5"});
  std::vector<std::unique_ptr<RawConnection>> held;
  // Each held connection is answered once, so the host has counted all five.
  for (int i = 0; i < 5; ++i) {
    held.push_back(std::make_unique<RawConnection>(Port(), "127.0.0.2"));
    ASSERT_TRUE(held.back()->Send(Get("/nothing-here")));
    const auto a = held.back()->Read();
    ASSERT_TRUE(a && a->Status == 404);
  }
  RawConnection extra(Port(), "127.0.0.2");
  EXPECT_TRUE(extra.ClosedWithin(1s));
  EXPECT_FALSE(NewSession("127.0.0.3").empty());
}

// Over IPv6 the listening line brackets the address, and the connection cap counts ::1 (its /64).
TEST_F(HostLimits, AnIpv6ListenerCapsConnectionsByClient) {
  Start({"--bind", "::1", "--max-connections-per-address", "5"});
  EXPECT_NE(server_->Output().find("listening on http://[::1]:" + std::to_string(Port()) + "/"), std::string::npos)
      << server_->Output();
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 5; ++i) held.push_back(std::make_unique<RawConnection>(Port(), "::1"));
  for (const auto& c : held) ASSERT_TRUE(c->Ok());
  std::this_thread::sleep_for(200ms);
  RawConnection extra(Port(), "::1");
  EXPECT_TRUE(extra.ClosedWithin(5s));
  // Once one of them has closed, the client's next connection is served.
  held.pop_back();
  int status = 0;
  for (const auto end = Clock::now() + 10s; status == 0 && Clock::now() < end;) {
    RawConnection again(Port(), "::1");
    const auto a = again.Send(Get("/")) ? again.Read() : std::nullopt;
    if (a) status = a->Status;
    else std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(status, 303);
}

// The module refuses a body above 64 KiB itself, so a larger host limit is a bad option.
TEST_F(HostLimits, ABodyLimitAboveTheModulesOwnIsRefusedAtStartUp) {
  ServerProcess refused({data_.Path(), host_.Path(), {}, {"--max-body-bytes", "65537"}});
  EXPECT_LE(refused.Port(), 0);
  EXPECT_EQ(refused.Wait(std::chrono::seconds(10)), std::optional<int>(2));
  Start({"--max-body-bytes", "65536"});
}

TEST_F(HostLimits, AStopWithSlowClientsEndsWithinTheGracePeriod) {
  Start({"--grace", "2"});
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 50; ++i) {
    slow.push_back(std::make_unique<RawConnection>(Port(), "127.0.0.2"));
    slow.back()->Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: a");
  }
  // One request in progress at the stop: its head ends during the grace period and it is answered.
  const std::string url = NewSession();
  RawConnection finishing(Port(), "127.0.0.3");
  const std::string request = Post(url, kCalculateBody);
  finishing.Send(request.substr(0, 20));
  RawConnection silent(Port(), "127.0.0.4");
  std::this_thread::sleep_for(200ms);
  const auto t0 = Clock::now();
  kill(server_->Pid(), SIGTERM);
  std::this_thread::sleep_for(300ms);
  finishing.Send(request.substr(20));
  const auto answer = finishing.Read(3s);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Status, 200);
  EXPECT_EQ(answer->Header("connection"), "close");
  EXPECT_TRUE(silent.ClosedWithin(100ms));
  const auto status = server_->Wait(10s);
  const double took = Seconds(Clock::now() - t0);
  EXPECT_EQ(status, std::optional<int>(0)) << server_->Output();
  EXPECT_LT(took, 3.0);
  EXPECT_TRUE(fs::exists(host_ / "Portfolio.pdl"));
  for (const auto& c : slow) EXPECT_TRUE(c->ClosedWithin(100ms));
}

}  // namespace
}  // namespace web
