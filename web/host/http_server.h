#pragma once
// The host's HTTP layer: an event-driven server (Boost.Beast over Boost.Asio) whose few I/O
// threads, each with its own event loop, accept, read and write every connection, while a
// bounded pool of workers runs the module's entry point (and writes its answer when the socket
// takes it at once). Slow and idle clients hold a socket and a small buffer, never a thread;
// every limit of host::Limits is answered at once with its status or a close.

#include <memory>

#include "web/host/extension_module.h"
#include "web/host/host_options.h"

namespace host {

class HttpServer {
 public:
  // Takes SIGINT and SIGTERM from now on; the module must outlive the server.
  HttpServer(const Options& options, ExtensionModule& module);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; false (with a message) when it cannot. Port() is then the bound port.
  bool Listen();
  int Port() const;
  // Serves until SIGINT or SIGTERM, then stops accepting, gives requests in progress the grace
  // period, closes what remains and returns once no I/O thread or worker runs.
  void Run();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace host
