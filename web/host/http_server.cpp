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
  State(const Options& o, ExtensionModule& m)
      : options(o),
        module(m),
        acceptor(asio::make_strand(ioc)),
        signals(ioc, SIGINT, SIGTERM),
        retry_timer(acceptor.get_executor()),
        grace_timer(ioc),
        trusted(o.TrustedProxies.begin(), o.TrustedProxies.end()),
        // One worker stays free of POSTs for the pages.
        posts(static_cast<std::size_t>(std::max(o.Threads, 2) - 1), o.Limit.MaxWaitingPostsPerAddress) {}

  void Accept();
  // The event loop of the next connection: the loops take connections in turn.
  asio::io_context& NextLoop();
  // Ends every event loop's run.
  void StopLoops();
  void BeginShutdown();
  void CloseAll();
  bool Register(const std::shared_ptr<Connection>& c, const std::string& peer);
  void Unregister(Connection* c, const std::string& peer);

  const Options& options;
  ExtensionModule& module;
  // One event loop per I/O thread, each its own poller and queue: the first, on the thread that
  // calls Run, also holds the acceptor, the signals and the shutdown timers.
  asio::io_context ioc;
  std::vector<std::unique_ptr<asio::io_context>> loops;  // the other I/O threads'
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> loop_guards;
  std::size_t next_loop = 0;  // on the acceptor's strand
  std::optional<asio::thread_pool> workers;  // made by Run: no thread runs before the module started
  tcp::acceptor acceptor;
  asio::signal_set signals;
  asio::steady_timer retry_timer;
  asio::steady_timer grace_timer;
  std::atomic<bool> stopping{false};
  const std::set<std::string> trusted;
  std::mutex mutex;  // the two tables below
  std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
  std::unordered_map<std::string, std::size_t> per_client;  // open connections by web::ClientKey
  PostTurns posts;  // by web::ClientKey
};

namespace {

using State = HttpServer::State;

// The request handed to a worker and the answer it writes back through the module's callbacks.
struct Exchange {
  std::string method, path, body, client;
  std::string turn;  // web::ClientKey of client: whose turn a POST waits for
  bool post = false;
  http::response<http::string_body> response;
  std::string wire;  // the response as written
};

void WriteStatus(void* context, int status) {
  static_cast<Exchange*>(context)->response.result(static_cast<unsigned>(status));
}
void AddHeader(void* context, const char* name, const char* value) {
  static_cast<Exchange*>(context)->response.insert(name, value);
}
void WriteBody(void* context, const char* data, size_t length) {
  static_cast<Exchange*>(context)->response.body().append(data, length);
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::shared_ptr<State> server, tcp::socket socket, std::string peer)
      : server_(std::move(server)),
        socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        buffer_(server_->options.Limit.MaxHeadBytes + 4096),
        peer_(std::move(peer)) {}

  // Reads the first request; its head deadline runs from the accept.
  void Start() {
    error_code ignored;
    socket_.non_blocking(true, ignored);  // a worker's write never waits for the client
    ReadHead();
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
  enum class Phase { Idle, Head, Body, Work, Write, Linger, Closed };

  const Limits& limit() const { return server_->options.Limit; }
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
  // timed_out_ set (a lingering connection closes). One timer serves all deadlines and is set
  // again only for a deadline earlier than the one it waits for; when it fires before the current
  // deadline it waits on, so that a request costs no timer operation.
  void Arm(std::chrono::milliseconds after) {
    timed_out_ = false;
    deadline_ = Clock::now() + after;
    if (!timer_waiting_ || timer_expiry_ > deadline_) StartTimer(deadline_);
  }
  void Disarm() { deadline_ = Clock::time_point::max(); }
  void StartTimer(Clock::time_point at) {
    timer_waiting_ = true;
    timer_expiry_ = at;
    const unsigned generation = ++generation_;
    timer_.expires_at(at);
    timer_.async_wait([self = shared_from_this(), generation](error_code ec) {
      if (generation != self->generation_) return;  // replaced by an earlier expiry
      self->timer_waiting_ = false;
      if (ec || self->phase_ == Phase::Closed || self->deadline_ == Clock::time_point::max()) return;
      if (Clock::now() < self->deadline_) return self->StartTimer(self->deadline_);
      self->timed_out_ = true;
      error_code ignored;
      self->socket_.cancel(ignored);
      if (self->phase_ == Phase::Linger) self->Close();
    });
  }

  void WaitForRequest() {
    if (server_->stopping) return Close();
    if (buffer_.size() > 0) return ReadHead();  // pipelined
    phase_ = Phase::Idle;
    Arm(limit().KeepAliveTimeout);
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](error_code ec) {
      if (ec || self->timed_out_ || self->phase_ != Phase::Idle) return self->Close();
      self->ReadHead();
    });
  }

  void ReadHead() {
    phase_ = Phase::Head;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limit().MaxHeadBytes));
    parser_->body_limit(limit().MaxBodyBytes);
    Arm(limit().HeadTimeout);
    http::async_read_header(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t bytes) {
      self->OnHead(ec, bytes);
    });
  }

  // `head_bytes`: the bytes the parser took for the head.
  void OnHead(error_code ec, std::size_t head_bytes) {
    if (phase_ != Phase::Head) return;
    if (timed_out_) return GotBytes() ? Refuse(http::status::request_timeout) : Close();
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
      // A target of half the head or more is too long, else the fields are. When Beast gives up it
      // has taken the request line and every complete field out of the buffer, if it got that far;
      // until it has taken the line, the buffer starts with it (npos: the line has no end yet).
      const std::string_view target = parser_->get().target();
      const std::size_t line = target.empty() ? Buffered().find("\r\n") : target.size();
      return Refuse(line == std::string_view::npos || line >= limit().MaxHeadBytes / 2
                        ? http::status::uri_too_long
                        : http::status::request_header_fields_too_large);
    }
    if (ec == http::error::body_limit) return Refuse(http::status::payload_too_large);
    if (ec) {
      const bool parse_error = ec.category() == http::make_error_code(http::error::bad_method).category() &&
                               ec != http::error::end_of_stream && ec != http::error::partial_message;
      return parse_error ? Refuse(http::status::bad_request) : Close();
    }
    const auto& req = parser_->get();
    if (req.target().size() >= limit().MaxHeadBytes / 2) return Refuse(http::status::uri_too_long);
    // Beast bounds only what it has not parsed yet: a head that came in favourable pieces passes it.
    if (head_bytes > limit().MaxHeadBytes) return Refuse(http::status::request_header_fields_too_large);
    if (static_cast<std::size_t>(std::distance(req.begin(), req.end())) > limit().MaxHeaderFields)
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
    Arm(limit().BodyTimeout);
    // An HTTP/1.0 client is not sent a 100: it sends its body without waiting for one.
    if (req.version() >= 11 && beast::iequals(req[http::field::expect], "100-continue")) {
      static const std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                        [self = shared_from_this()](error_code wec, std::size_t) {
                          if (self->phase_ != Phase::Body) return;
                          if (wec || self->timed_out_) return self->timed_out_ ? self->Refuse(http::status::request_timeout) : self->Close();
                          self->ReadBody();
                        });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (self->phase_ != Phase::Body) return;
      if (self->timed_out_) return self->Refuse(http::status::request_timeout);
      if (ec == http::error::body_limit) return self->Refuse(http::status::payload_too_large);
      if (ec) {
        const bool parse_error = ec.category() == http::make_error_code(http::error::bad_method).category() &&
                                 ec != http::error::end_of_stream && ec != http::error::partial_message;
        return parse_error ? self->Refuse(http::status::bad_request) : self->Close();
      }
      self->Dispatch();
    });
  }

  // The module's entry point runs on a worker; the answer is written from this connection's strand.
  void Dispatch() {
    phase_ = Phase::Work;
    Disarm();
    auto& req = parser_->get();
    keep_alive_ = req.keep_alive();
    head_request_ = req.method() == http::verb::head;
    version_ = req.version();
    auto exchange = std::make_shared<Exchange>();
    TargetPath(req.target(), exchange->path);
    if (exchange->path.find('\0') != std::string::npos) return Refuse(http::status::bad_request);
    exchange->method = std::string(req.method_string());
    exchange->post = req.method() == http::verb::post;
    exchange->body = std::move(req.body());
    exchange->client = peer_;
    if (server_->trusted.count(peer_))
      if (auto forwarded = ForwardedFor(req)) {
        // No address: the proxy passed on a client's own text, which is refused rather than
        // counted under the proxy's address, where such clients would share one bucket.
        if (forwarded->empty()) return Refuse(http::status::bad_request);
        exchange->client = std::move(*forwarded);
      }
    parser_.reset();
    if (!exchange->post) return Hand(exchange);
    // POSTs take their turn by client, counted as the per-address limits count it.
    exchange->turn = web::ClientKey(exchange->client, limit().Ipv6PrefixLength);
    if (!server_->posts.Submit(exchange->turn, [self = shared_from_this(), exchange] { self->Hand(exchange); }))
      return RefuseWaiting(exchange);
  }

  // Runs the module on a worker; a POST then leaves its turn to the next one.
  void Hand(const std::shared_ptr<Exchange>& exchange) {
    asio::post(*server_->workers, [self = shared_from_this(), exchange] {
      Exchange& x = *exchange;
      self->Serve(x);
      if (x.post) self->server_->posts.Done(x.turn);
      self->Answer(exchange);
    });
  }

  void Serve(Exchange& x) {
    bool closed = false;
    {
      std::lock_guard lock(socket_mutex_);
      closed = closing_;
    }
    if (closed) return;  // the client left while the request waited for its turn
    NatalControlBlock block{};
    block.Method = x.method.c_str();
    block.Path = x.path.c_str();
    block.Body = reinterpret_cast<const uint8_t*>(x.body.data());
    block.BodyLength = x.body.size();
    block.Context = &x;
    block.WriteStatus = WriteStatus;
    block.AddHeader = AddHeader;
    block.WriteBody = WriteBody;
    block.ClientAddress = x.client.c_str();
    if (server_->module.Serve(&block) != NatalRequestDone && x.response.result_int() < 400) {
      x.response = {};
      x.response.result(http::status::internal_server_error);
      x.response.set(http::field::content_type, "text/plain");
      x.response.body() = "Internal error\n";
    }
    close_after_ = !keep_alive_ || server_->stopping;
  }

  // A POST of a client that has too many waiting: 503 at once, without a worker, and a close.
  void RefuseWaiting(const std::shared_ptr<Exchange>& exchange) {
    http::response<http::string_body>& r = exchange->response;
    r.result(http::status::service_unavailable);
    r.set(http::field::content_type, "text/html; charset=utf-8");
    r.set(http::field::retry_after, "1");
    r.body() =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Busy</title></head><body><p>Too many requests "
        "from your address are waiting; please try again in a moment.</p></body></html>\n";
    close_after_ = true;
    Answer(exchange);
  }

  // Writes the exchange's answer from the calling thread (a worker or the strand) while the
  // socket's buffer takes it (nearly always), so that it does not wait for an I/O thread; what
  // does not fit is written by the connection's strand.
  void Answer(const std::shared_ptr<Exchange>& exchange) {
    Exchange& x = *exchange;
    Finish(x.response);
    x.wire = Serialize(x.response, head_request_);
    std::size_t written = 0;
    {
      std::lock_guard lock(socket_mutex_);
      error_code ec;
      while (!closing_ && !ec && written < x.wire.size())
        written += socket_.write_some(asio::buffer(x.wire.data() + written, x.wire.size() - written), ec);
    }
    asio::post(socket_.get_executor(), [self = shared_from_this(), exchange, written] {
      if (self->phase_ != Phase::Work) return;
      if (written == exchange->wire.size()) return self->AfterWrite();
      self->phase_ = Phase::Write;
      self->Arm(self->limit().WriteTimeout);
      asio::async_write(self->socket_, asio::buffer(exchange->wire.data() + written, exchange->wire.size() - written),
                        [self, exchange](error_code ec, std::size_t) {
                          if (self->phase_ != Phase::Write) return;
                          if (ec || self->timed_out_) return self->Close();
                          self->AfterWrite();
                        });
    });
  }

  // An answer of the HTTP layer itself, without its body to a HEAD; the connection closes after it.
  void Refuse(http::status status) {
    const bool head = RequestIsHead();
    Disarm();
    response_ = {};
    response_.result(status);
    response_.set(http::field::content_type, "text/plain; charset=utf-8");
    response_.body() = std::string(http::obsolete_reason(status)) + "\n";
    if (status == http::status::method_not_allowed) response_.set(http::field::allow, "GET, HEAD, POST");
    version_ = 11;
    head_request_ = head;
    parser_.reset();
    close_after_ = true;
    Finish(response_);
    if (head) response_.body().clear();  // Content-Length stays that of the answer to a GET
    phase_ = Phase::Write;
    Arm(limit().WriteTimeout);
    http::async_write(socket_, response_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (self->phase_ != Phase::Write) return;
      self->response_ = {};
      if (ec || self->timed_out_) return self->Close();
      self->AfterWrite();
    });
  }

  // The version, the security headers, keep-alive and the length of an answer.
  void Finish(http::response<http::string_body>& r) const {
    r.version(version_ == 10 ? 10 : 11);
    AddSecurityHeaders(r);
    r.keep_alive(!close_after_);
    r.content_length(r.body().size());
  }

  static std::string Serialize(const http::response<http::string_body>& r, bool head_request) {
    std::string out;
    out.reserve(512 + (head_request ? 0 : r.body().size()));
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
    if (!head_request) out += r.body();
    return out;
  }

  void AfterWrite() {
    if (close_after_) return Linger();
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
    std::lock_guard lock(socket_mutex_);
    closing_ = true;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    // The parser and the response stay: an operation still pending on them ends with the close.
    server_->Unregister(this, peer_);
  }

  std::shared_ptr<State> server_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  std::string peer_;
  Phase phase_ = Phase::Head;
  Clock::time_point deadline_ = Clock::time_point::max();
  Clock::time_point timer_expiry_{};
  bool timer_waiting_ = false;
  unsigned generation_ = 0;
  bool timed_out_ = false;
  bool keep_alive_ = false;
  bool head_request_ = false;
  bool close_after_ = false;
  unsigned version_ = 11;
  std::array<char, 4096> scratch_{};
  std::mutex socket_mutex_;  // a worker's write against a close at shutdown
  bool closing_ = false;     // under socket_mutex_
};

}  // namespace

bool State::Register(const std::shared_ptr<Connection>& c, const std::string& peer) {
  std::lock_guard lock(mutex);
  if (stopping || connections.size() >= options.Limit.MaxConnections) return false;
  // A trusted proxy carries many visitors over its connections: they count for no client.
  if (!trusted.count(peer)) {
    const std::string client = web::ClientKey(peer, options.Limit.Ipv6PrefixLength);
    std::size_t& count = per_client[client];
    if (count >= options.Limit.MaxConnectionsPerAddress) {
      if (count == 0) per_client.erase(client);
      return false;
    }
    ++count;
  }
  connections.emplace(c.get(), c);
  return true;
}

void State::Unregister(Connection* c, const std::string& peer) {
  std::lock_guard lock(mutex);
  if (connections.erase(c) == 0) return;
  if (!trusted.count(peer)) {
    const auto it = per_client.find(web::ClientKey(peer, options.Limit.Ipv6PrefixLength));
    if (it != per_client.end() && --it->second == 0) per_client.erase(it);
  }
  if (stopping && connections.empty()) StopLoops();
}

asio::io_context& State::NextLoop() {
  const std::size_t k = next_loop++ % (loops.size() + 1);
  return k == 0 ? ioc : *loops[k - 1];
}

void State::StopLoops() {
  ioc.stop();
  for (const auto& loop : loops) loop->stop();
}

void State::Accept() {
  acceptor.async_accept(asio::make_strand(NextLoop()), [self = shared_from_this()](error_code ec, tcp::socket socket) {
    if (self->stopping) return;
    if (ec) {
      // Out of descriptors or memory for a moment: try again shortly instead of spinning.
      self->retry_timer.expires_after(std::chrono::milliseconds(50));
      self->retry_timer.async_wait([self](error_code) {
        if (!self->stopping) self->Accept();
      });
      return;
    }
    error_code peer_ec;
    const auto endpoint = socket.remote_endpoint(peer_ec);
    if (!peer_ec) {
      socket.set_option(tcp::no_delay(true), peer_ec);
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
    std::lock_guard lock(mutex);
    for (const auto& [raw, weak] : connections)
      if (auto c = weak.lock()) all.push_back(std::move(c));
  }
  for (const auto& c : all) c->ForceClose();
}

void State::BeginShutdown() {
  std::vector<std::shared_ptr<Connection>> all;
  {
    std::lock_guard lock(mutex);
    stopping = true;
    for (const auto& [raw, weak] : connections)
      if (auto c = weak.lock()) all.push_back(std::move(c));
    if (connections.empty()) StopLoops();
  }
  asio::post(acceptor.get_executor(), [self = shared_from_this()] {
    error_code ignored;
    self->acceptor.close(ignored);
    self->retry_timer.cancel();
  });
  for (const auto& c : all) c->OnStop();
  grace_timer.expires_after(options.Limit.Grace);
  grace_timer.async_wait([self = shared_from_this()](error_code ec) {
    if (ec) return;
    self->CloseAll();
    // Whatever is still queued for the closed connections is dropped with the context.
    self->grace_timer.expires_after(std::chrono::milliseconds(200));
    self->grace_timer.async_wait([self](error_code) { self->StopLoops(); });
  });
}

HttpServer::HttpServer(const Options& options, ExtensionModule& module)
    : state_(std::make_shared<State>(options, module)) {}

HttpServer::~HttpServer() {
  State& s = *state_;
  if (s.workers) s.workers->join();
  // Handlers still queued hold connections, and these the state: let every one of them end.
  error_code ignored;
  s.signals.cancel(ignored);
  s.acceptor.close(ignored);
  s.retry_timer.cancel();
  s.grace_timer.cancel();
  s.CloseAll();
  s.loop_guards.clear();
  std::vector<std::thread> drains;
  for (const auto& loop : s.loops)
    drains.emplace_back([&loop] {
      loop->restart();
      loop->run_for(std::chrono::seconds(2));
    });
  s.ioc.restart();
  s.ioc.run_for(std::chrono::seconds(2));
  for (std::thread& t : drains) t.join();
}

bool HttpServer::Listen() {
  error_code ec;
  const auto address = asio::ip::make_address(state_->options.Bind, ec);
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(state_->options.Port));
  if (!ec) state_->acceptor.open(endpoint.protocol(), ec);
  if (!ec) state_->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) state_->acceptor.bind(endpoint, ec);
  if (!ec) state_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "natal-server: cannot listen on %s: %s\n",
                 HostAndPort(state_->options.Bind, state_->options.Port).c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

int HttpServer::Port() const {
  error_code ec;
  const auto endpoint = state_->acceptor.local_endpoint(ec);
  return ec ? -1 : endpoint.port();
}

void HttpServer::Run() {
  State& s = *state_;
  s.workers.emplace(static_cast<std::size_t>(s.options.Threads));
  s.signals.async_wait([self = state_](error_code ec, int) {
    if (!ec) self->BeginShutdown();
  });
  for (int i = 1; i < s.options.IoThreads; ++i) {
    s.loops.push_back(std::make_unique<asio::io_context>(1));
    s.loop_guards.push_back(asio::make_work_guard(*s.loops.back()));
  }
  s.Accept();
  std::vector<std::thread> io;
  for (const auto& loop : s.loops) io.emplace_back([&loop] { loop->run(); });
  s.ioc.run();
  s.StopLoops();
  for (std::thread& t : io) t.join();
  s.workers->join();
}

}  // namespace host
