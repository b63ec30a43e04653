#pragma once
// The command line of natal-server: where it listens, its thread counts, the limits its HTTP
// layer enforces, the proxies it trusts, and the settings it hands to the module.

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "web/platform/client_key.h"

namespace host {

struct Limits {
  std::chrono::milliseconds HeadTimeout{10000};       // the whole request head, from its start
  std::chrono::milliseconds BodyTimeout{10000};       // the whole body, from the end of the head
  std::chrono::milliseconds KeepAliveTimeout{15000};  // idle between requests
  std::chrono::milliseconds WriteTimeout{10000};      // one whole response
  std::chrono::milliseconds Grace{5000};              // for requests in progress at shutdown
  std::size_t MaxHeadBytes = 16 * 1024;
  std::size_t MaxHeaderFields = 100;
  std::size_t MaxBodyBytes = 64 * 1024;
  std::size_t MaxConnections = 10000;
  // Browsers open up to six connections per site; a few hundred visitors behind one carrier-grade
  // NAT address stay under this most of the time, and a single address holds a twentieth of all.
  std::size_t MaxConnectionsPerAddress = 512;
  // The per-address limits count a client by web::ClientKey: an IPv6 client by this prefix.
  int Ipv6PrefixLength = web::DefaultIpv6PrefixLength;
  // POSTs of one client address waiting for their turn (beyond those in the module). A waiting
  // POST holds no worker, only its connection and body, while a refused one is sent again at
  // once: a half of the connections one address may hold wait in line.
  std::size_t MaxWaitingPostsPerAddress = 256;
};

struct Options {
  std::string Bind = "127.0.0.1";
  int Port = 8080;
  int Threads = 0;    // workers that run the module; 0: the number of cores, at least 2, at most 6
  int IoThreads = 0;  // threads that read and write sockets, each its own event loop; 0: a quarter of
                     // the cores, at least 2, at most 4
  std::string Module;
  Limits Limit;
  std::vector<std::string> TrustedProxies;
  std::vector<std::pair<std::string, std::string>> Settings;  // passed to the module
};

// "ADDR:PORT", an IPv6 address in brackets, as in a URL.
std::string HostAndPort(const std::string& address, int port);
// Every option of ParseOptions with its value, on standard error.
void PrintUsage();
// Reads the command line; false (with a message on stderr) when it is not understood.
bool ParseOptions(int argc, char** argv, Options& options);

}  // namespace host
