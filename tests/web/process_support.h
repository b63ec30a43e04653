#pragma once
// Support of the web tests that run the built programs: their places in the build tree, running
// a program to its end, and the HTTP host as a child process.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"

namespace web::testing {

namespace fs = std::filesystem;

// The build tree: the test executables live in its "tests" folder.
inline fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

// The first of the given places (relative to the build tree) that exists; empty when none.
inline fs::path Built(std::initializer_list<const char*> candidates) {
  for (const char* c : candidates)
    if (fs::exists(BuildDir() / c)) return BuildDir() / c;
  return {};
}
inline fs::path ServerProgram() { return Built({"web/host/natal-server"}); }
inline fs::path ModuleLibrary() { return Built({"web/libnatal_module.so"}); }
inline fs::path DemoDataTool() { return Built({"web/make_demo_data", "tools/make_demo_data"}); }
inline fs::path SentenceTool() { return Built({"web/print_sentence", "tools/print_sentence"}); }
inline fs::path SourceDir() { return NATAL_SOURCE_DIR; }
inline fs::path DemoDir() { return SourceDir() / "data" / "demo"; }

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
inline void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A data folder for the host: the demo atlas, model and network.
inline void CopyDemoData(const fs::path& to) {
  for (const char* f : {"towns.ndx", "towns.nd", "Natal.NN1", "Natal.NN2"})
    fs::copy_file(DemoDir() / f, to / f, fs::copy_options::overwrite_existing);
}

struct RunResult {
  int Status = -1;  // exit status; -1 when the program did not exit normally
  std::string Out;
};

// Runs a program with arguments to its end; its standard output is returned, its standard error
// goes to the test's.
inline RunResult RunProgram(const fs::path& program, const std::vector<std::string>& args) {
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return {};
  std::vector<std::string> all = {program.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fd[1], STDOUT_FILENO);
    close(pipe_fd[0]);
    close(pipe_fd[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fd[1]);
  RunResult r;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipe_fd[0], buf, sizeof buf)) > 0) r.Out.append(buf, static_cast<std::size_t>(n));
  close(pipe_fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// natal-server as a child process on an ephemeral port of 127.0.0.1.
class ServerProcess : public testkit::TServerProcess {
 public:
  struct Options {
    fs::path DataDir;
    fs::path HostDir;
    fs::path Module;  // empty: the built module
    std::vector<std::string> Extra;
    bool NoThreads = false;  // start with no room for another thread (as an unprivileged user)
    fs::path Program = {};   // empty: the built natal-server
    bool Unprivileged = false;  // as root, run as the unprivileged user (so file modes hold)
    fs::path ErrFile = {};      // empty: the standard error stays the test's
  };

  // Starts the server and waits until it listens (Port() then > 0) or has ended.
  explicit ServerProcess(const Options& o) : TServerProcess(StartOf(o)) {}

 private:
  static TStart StartOf(const Options& o) {
    TStart start;
    start.Args = {(o.Program.empty() ? ServerProgram() : o.Program).string(), "--port", "0", "--data-dir", o.DataDir.string(),
                  "--host-dir", o.HostDir.string(), "--threads", "16"};
    if (!o.Module.empty()) start.Args.insert(start.Args.end(), {"--module", o.Module.string()});
    start.Args.insert(start.Args.end(), o.Extra.begin(), o.Extra.end());
    start.ErrFile = o.ErrFile;
    if (o.NoThreads || o.Unprivileged)
      start.InChild = [noThreads = o.NoThreads] {
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        if (noThreads) {
          const rlimit one{1, 1};
          setrlimit(RLIMIT_NPROC, &one);
        }
      };
    return start;
  }
};

}  // namespace web::testing
