#pragma once
// HTTP on plain sockets for the host's tests: connections from a chosen loopback address
// (127.0.0.x, or ::1), bytes written exactly as given, and answers read one at a time with a
// deadline.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace web::testing {

// Raises the soft limit on open files to the hard one; returns the limit now in force.
inline std::size_t RaiseFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 1024;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  getrlimit(RLIMIT_NOFILE, &files);
  return static_cast<std::size_t>(files.rlim_cur);
}

struct RawAnswer {
  int Status = 0;
  std::map<std::string, std::string> Headers;  // names in lower case
  std::string Body;
  std::string Header(const std::string& lower_name) const {
    const auto it = Headers.find(lower_name);
    return it == Headers.end() ? std::string() : it->second;
  }
};

class RawConnection {
 public:
  // Connects to 127.0.0.1:port from `source` (any 127.0.0.x), or to [::1]:port from an IPv6
  // source ("::1"); Ok() tells whether it worked.
  RawConnection(int port, const char* source = "127.0.0.1") {
    const bool v6 = std::string_view(source).find(':') != std::string_view::npos;
    sockaddr_storage from{}, to{};
    socklen_t size = 0;
    if (v6) {
      auto& f = reinterpret_cast<sockaddr_in6&>(from);
      auto& t = reinterpret_cast<sockaddr_in6&>(to);
      f.sin6_family = t.sin6_family = AF_INET6;
      inet_pton(AF_INET6, source, &f.sin6_addr);
      t.sin6_port = htons(static_cast<uint16_t>(port));
      t.sin6_addr = in6addr_loopback;
      size = sizeof(sockaddr_in6);
    } else {
      auto& f = reinterpret_cast<sockaddr_in&>(from);
      auto& t = reinterpret_cast<sockaddr_in&>(to);
      f.sin_family = t.sin_family = AF_INET;
      inet_pton(AF_INET, source, &f.sin_addr);
      t.sin_port = htons(static_cast<uint16_t>(port));
      t.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof(sockaddr_in);
    }
    fd_ = socket(from.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&from), size) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&to), size) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Ok() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  // Writes all of it; false when the peer stopped taking it.
  bool Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  // The next answer, or nullopt when the connection closed or nothing complete came in time;
  // the answer to a HEAD request has no body whatever its length says.
  std::optional<RawAnswer> Read(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000),
                                bool head_only = false) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::size_t head_end;
    while ((head_end = in_.find("\r\n\r\n")) == std::string::npos)
      if (!Fill(end)) return std::nullopt;
    RawAnswer a;
    const std::string head = in_.substr(0, head_end);
    if (head.rfind("HTTP/1.", 0) != 0 || head.size() < 12) return std::nullopt;
    a.Status = std::atoi(head.c_str() + 9);
    for (std::size_t at = head.find("\r\n"); at != std::string::npos;) {
      const std::size_t next = head.find("\r\n", at + 2);
      const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        a.Headers[name] = value;
      }
      at = next;
    }
    const std::size_t length = head_only ? 0 : static_cast<std::size_t>(std::atoll(a.Header("content-length").c_str()));
    while (in_.size() < head_end + 4 + length)
      if (!Fill(end)) return std::nullopt;
    a.Body = in_.substr(head_end + 4, length);
    in_.erase(0, head_end + 4 + length);
    return a;
  }

  // Whether the server closed the connection (after any answer still unread) within the time.
  bool ClosedWithin(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (Fill(end)) {
    }
    return closed_;
  }

  // What arrived and no Read has taken.
  const std::string& Unread() const { return in_; }

 private:
  // Reads what arrives before the end; false on a close, an error or the end.
  bool Fill(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[65536];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    in_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  bool closed_ = false;
  std::string in_;
};

}  // namespace web::testing
