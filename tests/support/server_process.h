// natal-server (or another program that announces its port the same way) as a child process:
// started, its port read from its standard output, stopped.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

class TServerProcess {
 public:
  struct TStart {
    std::vector<std::string> Args;   // the program, then its arguments
    std::filesystem::path ErrFile;   // empty: the standard error stays the caller's
    std::function<void()> InChild;   // run in the child just before the program starts
  };

  // Starts the program and reads its output until it says where it listens (Port() then > 0)
  // or has closed its output.
  explicit TServerProcess(const TStart& start) {
    std::vector<std::string> all = start.Args;
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (all.empty()) return;
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipe_fd[1], STDOUT_FILENO);
      if (!start.ErrFile.empty()) {
        const int err = ::open(start.ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, STDERR_FILENO);
      }
      close(pipe_fd[0]);
      close(pipe_fd[1]);
      if (start.InChild) start.InChild();
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(pipe_fd[1]);
    if (pid_ < 0) {
      close(pipe_fd[0]);
      return;
    }
    out_ = pipe_fd[0];
    std::string line;
    char c;
    while (read(out_, &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      output_ += line + "\n";
      // "listening on http://127.0.0.1:PORT/" or "http://[::1]:PORT/"
      const std::string marker = "listening on http://";
      if (const auto at = line.find(marker); at != std::string::npos) {
        const auto colon = line.rfind(':');
        if (colon > at) port_ = std::atoi(line.c_str() + colon + 1);
        break;
      }
      line.clear();
    }
  }
  ~TServerProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  TServerProcess(const TServerProcess&) = delete;
  TServerProcess& operator=(const TServerProcess&) = delete;

  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  const std::string& Output() const { return output_; }

  // Sends the signal (none for 0) and waits up to the timeout for the end; the exit status, or
  // nullopt when it did not end in time or ended by a signal.
  std::optional<int> Stop(int signal_number = SIGTERM, std::chrono::seconds timeout = std::chrono::seconds(20)) {
    if (exited_ || pid_ <= 0) return status_;
    if (signal_number) kill(pid_, signal_number);
    return Wait(timeout);
  }
  std::optional<int> Wait(std::chrono::seconds timeout) {
    if (exited_ || pid_ <= 0) return status_;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        char buf[4096];
        ssize_t n;
        while ((n = read(out_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<std::size_t>(n));
        if (WIFEXITED(status)) status_ = WEXITSTATUS(status);
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
  bool exited_ = false;
  std::optional<int> status_;  // the exit status once ended normally
  std::string output_;
};

// Resident memory of a process in KiB (VmRSS); -1 when unknown.
inline long ResidentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace testkit
