// The host's turns for POSTs: one address posting on many connections at once has only so many
// waiting, the rest refused at once with 503 and Retry-After, while another address is served.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/web/process_support.h"
#include "tests/web/raw_http.h"

namespace web {
namespace {

using namespace web::testing;
using namespace std::chrono_literals;

const std::string kCalculateBody =
    "IWEdit4=1990&IWComboBox1=5&IWEdit2=15&IWEdit3=9%3A30&IWComboBox8=0&IWEdit1=40.43&IWComboBox12=0"
    "&IWEdit6=74.00&IWComboBox13=1&IWEdit7=5&IWComboBox14=1&IW_TRIGGER=&IW_ACTION=IWButton1";

std::string Post(const std::string& path, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string NewSession(int port, const char* source) {
  RawConnection c(port, source);
  if (!c.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return {};
  const auto a = c.Read();
  return a && a->Status == 303 ? a->Header("location") : std::string();
}

TEST(HostTurns, PostsBeyondTheWaitingLimitOfAnAddressAreRefusedAtOnce) {
  RaiseFileLimit();
  testkit::TTempDir data, host;
  CopyDemoData(data.Path());
  ServerProcess server({data.Path(), host.Path(), {}, {"--threads", "4", "--max-waiting-posts-per-address", "3"}});
  ASSERT_GT(server.Port(), 0) << server.Output();
  constexpr int kPosts = 200;
  std::vector<std::string> sessions;
  for (int i = 0; i < kPosts; ++i) sessions.push_back(NewSession(server.Port(), "127.0.0.2"));
  std::vector<std::unique_ptr<RawConnection>> conns;
  for (int i = 0; i < kPosts; ++i) conns.push_back(std::make_unique<RawConnection>(server.Port(), "127.0.0.2"));
  const std::string visitor = NewSession(server.Port(), "127.0.0.3");
  RawConnection visiting(server.Port(), "127.0.0.3");
  // All at once: two in the module (of four workers one stays for the pages and one POST's room
  // for another address), three waiting, the rest refused unless clicks ended while they came in.
  for (int i = 0; i < kPosts; ++i) ASSERT_TRUE(conns[static_cast<std::size_t>(i)]->Send(Post(sessions[static_cast<std::size_t>(i)], kCalculateBody)));
  ASSERT_TRUE(visiting.Send(Post(visitor, kCalculateBody)));
  int served = 0, refused = 0;
  for (auto& c : conns) {
    const auto a = c->Read(30s);
    ASSERT_TRUE(a);
    if (a->Status == 200) {
      EXPECT_NE(a->Body.find("Your chart corresponds by "), std::string::npos);
      ++served;
      continue;
    }
    ASSERT_EQ(a->Status, 503);
    ++refused;
    EXPECT_EQ(a->Header("retry-after"), "1");
    EXPECT_EQ(a->Header("connection"), "close");
    EXPECT_NE(a->Body.find("Too many requests from your address are waiting"), std::string::npos);
    EXPECT_EQ(a->Header("content-type"), "text/html; charset=utf-8");
    EXPECT_TRUE(c->ClosedWithin(3s));
  }
  const auto a = visiting.Read(30s);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Status, 200);
  EXPECT_NE(a->Body.find("Your chart corresponds by "), std::string::npos);
  EXPECT_GE(served, 5);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(served + refused, kPosts);
  EXPECT_EQ(server.Stop(SIGTERM), std::optional<int>(0)) << server.Output();
}

}  // namespace
}  // namespace web
