#include "web/host/http_server.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "web/platform/client_key.h"
#include "web/host/post_turns.h"

namespace host {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Clock = asio::steady_timer::clock_type;

namespace {

class Connection;

// Headers every answer carries, the module's and the HTTP layer's own alike.
void AddSecurityHeaders(http::response<http::string_body>& r) {
  r.set("X-Content-Type-Options", "nosniff");
  r.set("X-Frame-Options", "DENY");
  if (r.find("Content-Security-Policy") == r.end())
    r.set("Content-Security-Policy", "default-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
  if (r.find(http::field::cache_control) == r.end()) r.set(http::field::cache_control, "no-store");
  if (r.find("Referrer-Policy") == r.end()) r.set("Referrer-Policy", "no-referrer");
}

std::string AddressText(const asio::ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
  return a.to_string();
}

// The request target's path with its percent escapes decoded; the query, which the module does not
// read, is dropped.
void TargetPath(std::string_view target, std::string& path) {
  if (target.starts_with("http://") || target.starts_with("https://")) {  // absolute form
    const std::size_t authority = target.find("//") + 2;
    const std::size_t slash = target.find_first_of("/?", authority);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  const std::size_t q = target.find('?');
  const std::string_view raw = target.substr(0, q);
  path.clear();
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.size() && hex(raw[i + 1]) >= 0 && hex(raw[i + 2]) >= 0) {
      path += static_cast<char>(hex(raw[i + 1]) * 16 + hex(raw[i + 2]));
      i += 2;
    } else {
      path += raw[i];
    }
  }
}

// The one the proxy forwards for: the rightmost entry of the last X-Forwarded-For field; none
// without the field, an empty text when that entry is not an IP address.
std::optional<std::string> ForwardedFor(const http::request<http::string_body>& req) {
  std::optional<std::string_view> last;
  for (auto it = req.find("X-Forwarded-For"); it != req.end() && beast::iequals(it->name_string(), "X-Forwarded-For"); ++it)
    last = it->value();
  if (!last) return std::nullopt;
  std::string_view entry = last->substr(last->rfind(',') == std::string_view::npos ? 0 : last->rfind(',') + 1);
  while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
  while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
  error_code ec;
  const auto address = asio::ip::make_address(entry, ec);
  if (ec) return std::string();
  return AddressText(address);
}

}  // namespace

struct HttpServer::State : std::enable_shared_from_this<HttpServer::State> {
  State(const host::Options& o, ExtensionModule& m)
      : Options(o),
        Module(m),
        Acceptor(asio::make_strand(MainLoop)),
        Signals(MainLoop, SIGINT, SIGTERM),
        RetryTimer(Acceptor.get_executor()),
        GraceTimer(MainLoop),
        Trusted(o.TrustedProxies.begin(), o.TrustedProxies.end()),
        // One worker stays free of POSTs for the pages.
        Posts(static_cast<std::size_t>(std::max(o.Threads, 2) - 1), o.Limit.MaxWaitingPostsPerAddress) {}

  void Accept();
  // The event loop of the next connection: the loops take connections in turn.
  asio::io_context& NextLoop();
  // Ends every event loop's run.
  void StopLoops();
  void BeginShutdown();
  void CloseAll();
  bool Register(const std::shared_ptr<Connection>& c, const std::string& peer);
  void Unregister(Connection* c, const std::string& peer);

  const host::Options& Options;
  ExtensionModule& Module;
  // One event loop per I/O thread, each its own poller and queue: the first, on the thread that
  // calls Run, also holds the acceptor, the signals and the shutdown timers.
  asio::io_context MainLoop;
  std::vector<std::unique_ptr<asio::io_context>> Loops;  // the other I/O threads'
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> LoopGuards;
  std::size_t LoopTurn = 0;  // on the acceptor's strand
  std::optional<asio::thread_pool> Workers;  // made by Run: no thread runs before the module started
  tcp::acceptor Acceptor;
  asio::signal_set Signals;
  asio::steady_timer RetryTimer;
  asio::steady_timer GraceTimer;
  std::atomic<bool> Stopping{false};
  const std::set<std::string> Trusted;
  std::mutex Mutex;  // the two tables below
  std::unordered_map<Connection*, std::weak_ptr<Connection>> Connections;
  std::unordered_map<std::string, std::size_t> PerClient;  // open connections by web::ClientKey
  PostTurns Posts;  // by web::ClientKey
};

namespace {

using State = HttpServer::State;

// One request and its answer. The strand fills in the request, the worker that runs the module
// the answer; the write path reads both.
struct Exchange {
  std::string Method, Path, Body, Client;
  std::string Turn;  // web::ClientKey of Client: whose turn a POST waits for
  bool Post = false;
  bool Head = false;       // answered without its body
  bool KeepAlive = false;  // as the request asks
  bool CloseAfter = true;  // the connection closes after the answer
  unsigned Version = 11;
  http::response<http::string_body> Response;
  std::string Wire;  // the response as written
};

void WriteStatus(void* context, int status) {
  static_cast<Exchange*>(context)->Response.result(static_cast<unsigned>(status));
}
void AddHeader(void* context, const char* name, const char* value) {
  static_cast<Exchange*>(context)->Response.insert(name, value);
}
void WriteBody(void* context, const char* data, size_t length) {
  static_cast<Exchange*>(context)->Response.body().append(data, length);
}

// A fault in the request's own bytes (400), not of the connection (a close).
bool IsParseError(error_code ec) {
  return ec.category() == http::make_error_code(http::error::bad_method).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// Who touches what: every member belongs to the connection's strand, on one I/O thread at a time;
// a worker touches only its exchange, the server's module and POST turns, and the socket under
// socketMutex_ (Serve, Write).
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::shared_ptr<State> server, tcp::socket socket, std::string peer)
      : server_(std::move(server)),
        socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        buffer_(server_->Options.Limit.MaxHeadBytes + 4096),
        peer_(std::move(peer)) {}

  // Reads the first request; its head deadline runs from the accept.
  void Start() {
    error_code ignored;
    socket_.non_blocking(true, ignored);  // a worker's write never waits for the client
    ReadHead();
    WaitTimer();
  }

  // At shutdown: a connection that waits for a request ends now, one in the middle of a request
  // ends after its answer.
  void OnStop() {
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] {
      if (self->phase_ == Phase::Idle || (self->phase_ == Phase::Head && !self->GotBytes())) self->Close();
    });
  }
  void ForceClose() {
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->Close(); });
  }

 private:
  // Work: the answer is being made, or written by Write's caller.
  enum class Phase { Idle, Head, Body, Work, Write, Linger, Closed };

  const Limits& Limit() const { return server_->Options.Limit; }
  bool GotBytes() const { return buffer_.size() > 0 || (parser_ && parser_->got_some()); }
  // What has been read and not yet taken by the parser.
  std::string_view Buffered() const {
    const auto data = buffer_.cdata();
    return {static_cast<const char*>(data.data()), data.size()};
  }
  // Whether the request in hand is a HEAD: by its parsed request line, or, before the parser has
  // taken that line, by the buffer, which then starts with it.
  bool RequestIsHead() const {
    if (parser_ && !parser_->get().target().empty()) return parser_->get().method() == http::verb::head;
    return Buffered().starts_with("HEAD ");
  }

  // The phase's deadline: once it has passed, the socket's operations are cancelled with
  // timedOut_ set (a lingering connection closes). One timer serves all deadlines in one chain of
  // waits, each handler waiting again: the timer is set only for a deadline earlier than its
  // expiry (which ends the wait early) or, once it expired, to the current deadline, so that a
  // request costs no timer operation.
  void Arm(std::chrono::milliseconds after) {
    timedOut_ = false;
    deadline_ = Clock::now() + after;
    if (deadline_ < timer_.expiry()) timer_.expires_at(deadline_);
  }
  void Disarm() { deadline_ = Clock::time_point::max(); }
  void WaitTimer() {
    if (timer_.expiry() <= Clock::now()) timer_.expires_at(deadline_);
    timer_.async_wait([self = shared_from_this()](error_code) { self->OnTimer(); });
  }
  void OnTimer() {
    if (phase_ == Phase::Closed) return;
    if (Clock::now() >= deadline_) {
      Disarm();
      timedOut_ = true;
      error_code ignored;
      socket_.cancel(ignored);
      if (phase_ == Phase::Linger) return Close();
    }
    WaitTimer();
  }

  void WaitForRequest() {
    if (server_->Stopping) return Close();
    if (buffer_.size() > 0) return ReadHead();  // pipelined
    phase_ = Phase::Idle;
    Arm(Limit().KeepAliveTimeout);
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](error_code ec) {
      if (ec || self->timedOut_ || self->phase_ != Phase::Idle) return self->Close();
      self->ReadHead();
    });
  }

  void ReadHead() {
    phase_ = Phase::Head;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(Limit().MaxHeadBytes));
    parser_->body_limit(Limit().MaxBodyBytes);
    Arm(Limit().HeadTimeout);
    http::async_read_header(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t bytes) {
      self->OnHead(ec, bytes);
    });
  }

  // `headBytes`: the bytes the parser took for the head.
  void OnHead(error_code ec, std::size_t headBytes) {
    if (phase_ != Phase::Head) return;
    if (timedOut_) return GotBytes() ? Refuse(http::status::request_timeout) : Close();
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
      // A target of half the head or more is too long, else the fields are. When Beast gives up it
      // has taken the request line and every complete field out of the buffer, if it got that far;
      // until it has taken the line, the buffer starts with it (npos: the line has no end yet).
      const std::string_view target = parser_->get().target();
      const std::size_t line = target.empty() ? Buffered().find("\r\n") : target.size();
      return Refuse(line == std::string_view::npos || line >= Limit().MaxHeadBytes / 2
                        ? http::status::uri_too_long
                        : http::status::request_header_fields_too_large);
    }
    if (ec == http::error::body_limit) return Refuse(http::status::payload_too_large);
    if (ec) return IsParseError(ec) ? Refuse(http::status::bad_request) : Close();
    const auto& req = parser_->get();
    if (req.target().size() >= Limit().MaxHeadBytes / 2) return Refuse(http::status::uri_too_long);
    // Beast bounds only what it has not parsed yet: a head that came in favourable pieces passes it.
    if (headBytes > Limit().MaxHeadBytes) return Refuse(http::status::request_header_fields_too_large);
    if (static_cast<std::size_t>(std::distance(req.begin(), req.end())) > Limit().MaxHeaderFields)
      return Refuse(http::status::request_header_fields_too_large);
    if (req.count(http::field::host) > 1 || (req.version() >= 11 && req.count(http::field::host) == 0))
      return Refuse(http::status::bad_request);
    const auto method = req.method();
    if (method != http::verb::get && method != http::verb::head && method != http::verb::post)
      return Refuse(http::status::method_not_allowed);
    if (req.find(http::field::transfer_encoding) != req.end() && !parser_->chunked())
      return Refuse(http::status::bad_request);
    if (method == http::verb::post && !parser_->chunked() && !parser_->content_length())
      return Refuse(http::status::length_required);
    if (parser_->is_done()) return Dispatch();
    phase_ = Phase::Body;
    Arm(Limit().BodyTimeout);
    // An HTTP/1.0 client is not sent a 100: it sends its body without waiting for one.
    if (req.version() >= 11 && beast::iequals(req[http::field::expect], "100-continue")) {
      static const std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                        [self = shared_from_this()](error_code wec, std::size_t) {
                          if (self->phase_ != Phase::Body) return;
                          if (wec || self->timedOut_) return self->timedOut_ ? self->Refuse(http::status::request_timeout) : self->Close();
                          self->ReadBody();
                        });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (self->phase_ != Phase::Body) return;
      if (self->timedOut_) return self->Refuse(http::status::request_timeout);
      if (ec == http::error::body_limit) return self->Refuse(http::status::payload_too_large);
      if (ec) return IsParseError(ec) ? self->Refuse(http::status::bad_request) : self->Close();
      self->Dispatch();
    });
  }

  // The strand's step once a request is read: it leaves the parser for an exchange, which a worker
  // takes (Hand), a POST in its client's turn.
  void Dispatch() {
    phase_ = Phase::Work;
    Disarm();
    auto& req = parser_->get();
    auto exchange = std::make_shared<Exchange>();
    Exchange& x = *exchange;
    TargetPath(req.target(), x.Path);
    if (x.Path.find('\0') != std::string::npos) return Refuse(http::status::bad_request);
    x.Method = std::string(req.method_string());
    x.Post = req.method() == http::verb::post;
    x.Head = req.method() == http::verb::head;
    x.KeepAlive = req.keep_alive();
    x.Version = req.version();
    x.Body = std::move(req.body());
    x.Client = peer_;
    if (server_->Trusted.count(peer_))
      if (auto forwarded = ForwardedFor(req)) {
        // No address: the proxy passed on a client's own text, which is refused rather than
        // counted under the proxy's address, where such clients would share one bucket.
        if (forwarded->empty()) return Refuse(http::status::bad_request);
        x.Client = std::move(*forwarded);
      }
    parser_.reset();
    if (!x.Post) return Hand(exchange);
    // POSTs take their turn by client, counted as the per-address limits count it.
    x.Turn = web::ClientKey(x.Client, Limit().Ipv6PrefixLength);
    if (!server_->Posts.Submit(x.Turn, [self = shared_from_this(), exchange] { self->Hand(exchange); }))
      return RefuseWaiting(exchange);
  }

  void Hand(const std::shared_ptr<Exchange>& exchange) {
    asio::post(*server_->Workers, [self = shared_from_this(), exchange] { self->Work(exchange); });
  }

  // The worker's step: the module answers, a POST leaves its turn to the next one, and the answer
  // is written.
  void Work(const std::shared_ptr<Exchange>& exchange) {
    Serve(*exchange);
    if (exchange->Post) server_->Posts.Done(exchange->Turn);
    Write(exchange);
  }

  void Serve(Exchange& x) {
    bool closed = false;
    {
      std::lock_guard lock(socketMutex_);
      closed = closing_;
    }
    if (closed) return;  // the connection was closed (shutdown) while the request waited for its turn
    NatalControlBlock block{};
    block.Method = x.Method.c_str();
    block.Path = x.Path.c_str();
    block.Body = reinterpret_cast<const uint8_t*>(x.Body.data());
    block.BodyLength = x.Body.size();
    block.Context = &x;
    block.WriteStatus = WriteStatus;
    block.AddHeader = AddHeader;
    block.WriteBody = WriteBody;
    block.ClientAddress = x.Client.c_str();
    if (server_->Module.Serve(&block) != NatalRequestDone && x.Response.result_int() < 400) {
      x.Response = {};
      x.Response.result(http::status::internal_server_error);
      x.Response.set(http::field::content_type, "text/plain");
      x.Response.body() = "Internal error\n";
    }
    x.CloseAfter = !x.KeepAlive || server_->Stopping;
  }

  // A POST of a client that has too many waiting: 503 at once, without a worker, and a close.
  void RefuseWaiting(const std::shared_ptr<Exchange>& exchange) {
    http::response<http::string_body>& r = exchange->Response;
    r.result(http::status::service_unavailable);
    r.set(http::field::content_type, "text/html; charset=utf-8");
    r.set(http::field::retry_after, "1");
    r.body() =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Busy</title></head><body><p>Too many requests "
        "from your address are waiting; please try again in a moment.</p></body></html>\n";
    exchange->CloseAfter = true;
    Write(exchange);
  }

  // An answer of the HTTP layer itself, as HTTP/1.1 and without its body to a HEAD; the connection
  // closes after it.
  void Refuse(http::status status) {
    auto exchange = std::make_shared<Exchange>();
    exchange->Head = RequestIsHead();
    parser_.reset();
    phase_ = Phase::Work;
    Disarm();
    http::response<http::string_body>& r = exchange->Response;
    r.result(status);
    r.set(http::field::content_type, "text/plain; charset=utf-8");
    r.body() = std::string(http::obsolete_reason(status)) + "\n";
    if (status == http::status::method_not_allowed) r.set(http::field::allow, "GET, HEAD, POST");
    Write(exchange);
  }

  // The one write path of every answer, on the calling thread (a worker or the strand): what the
  // socket's buffer takes at once (nearly always all) is written here, so that an answer does not
  // wait for an I/O thread; the rest is written from the strand (Written).
  void Write(const std::shared_ptr<Exchange>& exchange) {
    Exchange& x = *exchange;
    Finish(x);
    x.Wire = Serialize(x.Response, x.Head);
    std::size_t written = 0;
    {
      std::lock_guard lock(socketMutex_);
      error_code ec;
      while (!closing_ && !ec && written < x.Wire.size())
        written += socket_.write_some(asio::buffer(x.Wire.data() + written, x.Wire.size() - written), ec);
    }
    asio::dispatch(socket_.get_executor(),
                   [self = shared_from_this(), exchange, written] { self->Written(exchange, written); });
  }

  // The strand's step after Write: the rest of the answer, then the next request or the close.
  void Written(const std::shared_ptr<Exchange>& exchange, std::size_t written) {
    if (phase_ != Phase::Work) return;
    const std::string& wire = exchange->Wire;
    if (written == wire.size()) return AfterWrite(exchange->CloseAfter);
    phase_ = Phase::Write;
    Arm(Limit().WriteTimeout);
    asio::async_write(socket_, asio::buffer(wire.data() + written, wire.size() - written),
                      [self = shared_from_this(), exchange](error_code ec, std::size_t) {
                        self->OnWritten(*exchange, ec);
                      });
  }

  // The write completion of the rest.
  void OnWritten(const Exchange& x, error_code ec) {
    if (phase_ != Phase::Write) return;
    if (ec || timedOut_) return Close();
    AfterWrite(x.CloseAfter);
  }

  // The version, the security headers, keep-alive and the length of an answer; a HEAD's
  // Content-Length is that of the answer to a GET.
  static void Finish(Exchange& x) {
    http::response<http::string_body>& r = x.Response;
    r.version(x.Version == 10 ? 10 : 11);
    AddSecurityHeaders(r);
    r.keep_alive(!x.CloseAfter);
    r.content_length(r.body().size());
  }

  static std::string Serialize(const http::response<http::string_body>& r, bool headRequest) {
    std::string out;
    out.reserve(512 + (headRequest ? 0 : r.body().size()));
    out += r.version() == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    out += std::to_string(r.result_int());
    out += ' ';
    out += r.reason();
    out += "\r\n";
    for (const auto& f : r) {
      out += f.name_string();
      out += ": ";
      out += f.value();
      out += "\r\n";
    }
    out += "\r\n";
    if (!headRequest) out += r.body();
    return out;
  }

  void AfterWrite(bool closeAfter) {
    if (closeAfter) return Linger();
    WaitForRequest();
  }

  // After a last answer: the sending half is shut and what the client still sends is read and
  // dropped for a moment, so that a close does not reset the connection before it read the answer.
  void Linger() {
    phase_ = Phase::Linger;
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    buffer_.clear();
    Arm(std::chrono::milliseconds(2000));
    Drain();
  }
  void Drain() {
    socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](error_code ec, std::size_t) {
      if (self->phase_ != Phase::Linger) return;
      if (ec) return self->Close();
      self->Drain();
    });
  }

  void Close() {
    if (phase_ == Phase::Closed) return;
    phase_ = Phase::Closed;
    Disarm();
    timer_.cancel();  // its handler holds the connection
    error_code ignored;
    std::lock_guard lock(socketMutex_);
    closing_ = true;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    // The parser stays: an operation still pending on it ends with the close.
    server_->Unregister(this, peer_);
  }

  const std::shared_ptr<State> server_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string peer_;
  Phase phase_ = Phase::Head;
  Clock::time_point deadline_ = Clock::time_point::max();
  bool timedOut_ = false;
  std::array<char, 4096> scratch_{};
  std::mutex socketMutex_;  // a worker's write against a close at shutdown
  bool closing_ = false;    // under socketMutex_
};

}  // namespace

bool State::Register(const std::shared_ptr<Connection>& c, const std::string& peer) {
  std::lock_guard lock(Mutex);
  if (Stopping || Connections.size() >= Options.Limit.MaxConnections) return false;
  // A trusted proxy carries many visitors over its connections: they count for no client.
  if (!Trusted.count(peer)) {
    const std::string client = web::ClientKey(peer, Options.Limit.Ipv6PrefixLength);
    std::size_t& count = PerClient[client];
    if (count >= Options.Limit.MaxConnectionsPerAddress) {
      if (count == 0) PerClient.erase(client);
      return false;
    }
    ++count;
  }
  Connections.emplace(c.get(), c);
  return true;
}

void State::Unregister(Connection* c, const std::string& peer) {
  std::lock_guard lock(Mutex);
  if (Connections.erase(c) == 0) return;
  if (!Trusted.count(peer)) {
    const auto it = PerClient.find(web::ClientKey(peer, Options.Limit.Ipv6PrefixLength));
    if (it != PerClient.end() && --it->second == 0) PerClient.erase(it);
  }
  if (Stopping && Connections.empty()) StopLoops();
}

asio::io_context& State::NextLoop() {
  const std::size_t k = LoopTurn++ % (Loops.size() + 1);
  return k == 0 ? MainLoop : *Loops[k - 1];
}

void State::StopLoops() {
  MainLoop.stop();
  for (const auto& loop : Loops) loop->stop();
}

void State::Accept() {
  Acceptor.async_accept(asio::make_strand(NextLoop()), [self = shared_from_this()](error_code ec, tcp::socket socket) {
    if (self->Stopping) return;
    if (ec) {
      // Out of descriptors or memory for a moment: try again shortly instead of spinning.
      self->RetryTimer.expires_after(std::chrono::milliseconds(50));
      self->RetryTimer.async_wait([self](error_code) {
        if (!self->Stopping) self->Accept();
      });
      return;
    }
    error_code peerEc;
    const auto endpoint = socket.remote_endpoint(peerEc);
    if (!peerEc) {
      socket.set_option(tcp::no_delay(true), peerEc);
      std::string peer = AddressText(endpoint.address());
      auto c = std::make_shared<Connection>(self, std::move(socket), peer);
      if (self->Register(c, peer)) c->Start();
    }
    self->Accept();
  });
}

void State::CloseAll() {
  std::vector<std::shared_ptr<Connection>> all;
  {
    std::lock_guard lock(Mutex);
    for (const auto& [raw, weak] : Connections)
      if (auto c = weak.lock()) all.push_back(std::move(c));
  }
  for (const auto& c : all) c->ForceClose();
}

void State::BeginShutdown() {
  std::vector<std::shared_ptr<Connection>> all;
  {
    std::lock_guard lock(Mutex);
    Stopping = true;
    for (const auto& [raw, weak] : Connections)
      if (auto c = weak.lock()) all.push_back(std::move(c));
    if (Connections.empty()) StopLoops();
  }
  asio::post(Acceptor.get_executor(), [self = shared_from_this()] {
    error_code ignored;
    self->Acceptor.close(ignored);
    self->RetryTimer.cancel();
  });
  for (const auto& c : all) c->OnStop();
  GraceTimer.expires_after(Options.Limit.Grace);
  GraceTimer.async_wait([self = shared_from_this()](error_code ec) {
    if (ec) return;
    self->CloseAll();
    // Whatever is still queued for the closed connections is dropped with the context.
    self->GraceTimer.expires_after(std::chrono::milliseconds(200));
    self->GraceTimer.async_wait([self](error_code) { self->StopLoops(); });
  });
}

HttpServer::HttpServer(const Options& options, ExtensionModule& module)
    : state_(std::make_shared<State>(options, module)) {}

HttpServer::~HttpServer() {
  State& s = *state_;
  if (s.Workers) s.Workers->join();
  // Handlers still queued hold connections, and these the state: let every one of them end.
  error_code ignored;
  s.Signals.cancel(ignored);
  s.Acceptor.close(ignored);
  s.RetryTimer.cancel();
  s.GraceTimer.cancel();
  s.CloseAll();
  s.LoopGuards.clear();
  std::vector<std::thread> drains;
  for (const auto& loop : s.Loops)
    drains.emplace_back([&loop] {
      loop->restart();
      loop->run_for(std::chrono::seconds(2));
    });
  s.MainLoop.restart();
  s.MainLoop.run_for(std::chrono::seconds(2));
  for (std::thread& t : drains) t.join();
}

bool HttpServer::Listen() {
  error_code ec;
  const auto address = asio::ip::make_address(state_->Options.Bind, ec);
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(state_->Options.Port));
  if (!ec) state_->Acceptor.open(endpoint.protocol(), ec);
  if (!ec) state_->Acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) state_->Acceptor.bind(endpoint, ec);
  if (!ec) state_->Acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "natal-server: cannot listen on %s: %s\n",
                 HostAndPort(state_->Options.Bind, state_->Options.Port).c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

int HttpServer::Port() const {
  error_code ec;
  const auto endpoint = state_->Acceptor.local_endpoint(ec);
  return ec ? -1 : endpoint.port();
}

void HttpServer::Run() {
  State& s = *state_;
  s.Workers.emplace(static_cast<std::size_t>(s.Options.Threads));
  s.Signals.async_wait([self = state_](error_code ec, int) {
    if (!ec) self->BeginShutdown();
  });
  for (int i = 1; i < s.Options.IoThreads; ++i) {
    s.Loops.push_back(std::make_unique<asio::io_context>(1));
    s.LoopGuards.push_back(asio::make_work_guard(*s.Loops.back()));
  }
  s.Accept();
  std::vector<std::thread> io;
  for (const auto& loop : s.Loops) io.emplace_back([&loop] { loop->run(); });
  s.MainLoop.run();
  s.StopLoops();
  for (std::thread& t : io) t.join();
  s.Workers->join();
}

}  // namespace host
