#include "support/CliRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/Language.h"
#include "support/TempDir.h"

namespace morlint {

namespace {
std::string Slurp(const std::string& path) {
  const auto bytes = ReadAll(path);
  return {bytes.begin(), bytes.end()};
}

[[noreturn]] void ExecCli(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = MORLINT_CLI;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// The signal masks of a process from /proc: pending for the thread and the process.
bool SignalPending(int pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const unsigned long long bit = 1ULL << (signal - 1);
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
      if (std::stoull(line.substr(7), nullptr, 16) & bit) return true;
  return false;
}
}  // namespace

namespace {
// The tool with extra environment variables; `cpuSeconds` > 0 limits its CPU time.
TCliResult RunCliLimited(const std::vector<std::string>& args, bool outputClosed,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         int cpuSeconds) {
  TTempDir dir;
  const std::string out = dir.File("out"), err = dir.File("err");
  int readerGone[2] = {-1, -1};
  if (outputClosed && ::pipe(readerGone) != 0) throw std::runtime_error("pipe failed");
  if (outputClosed) ::close(readerGone[0]);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int o =
        outputClosed ? readerGone[1] : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, STDOUT_FILENO);
    ::dup2(e, STDERR_FILENO);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, STDIN_FILENO);
    UseGermanOfTheTests();
    ::unsetenv("LC_ALL");  // still the C locale, unless `environment` names another
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (cpuSeconds > 0) {
      // SIGXCPU at the soft limit; the hard one (SIGKILL) only if it is caught.
      const rlimit limit{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds) + 5};
      const rlimit noCore{0, 0};
      if (::setrlimit(RLIMIT_CPU, &limit) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0)
        ::_exit(126);
    }
    ExecCli(args);
  }
  if (outputClosed) ::close(readerGone[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  TCliResult result;
  result.ExitCode = ExitCodeOf(status);
  result.Out = outputClosed ? std::string() : Slurp(out);
  result.Err = Slurp(err);
  return result;
}

}  // namespace

TCliResult RunCliIn(const std::vector<std::string>& args, bool outputClosed,
                    const std::vector<std::pair<std::string, std::string>>& environment) {
  return RunCliLimited(args, outputClosed, environment, 0);
}

TCliResult RunCliWithin(const std::vector<std::string>& args, int cpuSeconds) {
  return RunCliLimited(args, false, {}, cpuSeconds);
}

TCliResult RunCli(const std::vector<std::string>& args, bool outputClosed) {
  return RunCliIn(args, outputClosed, {});
}

TCliResult RunCliWithReadFault(const std::vector<std::string>& args, const TReadFault& fault) {
  const std::string where = fault.AtOpen ? "open" : std::to_string(fault.Offset);
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  // Our library comes first in the list; the sanitizer's runtime may follow it.
  asan += std::string(asan.empty() ? "" : ":") + "verify_asan_link_order=0";
  return RunCliIn(
      args, false,
      {{"LD_PRELOAD", MORLINT_READ_FAULT_LIBRARY},
       {"MORLINT_READ_FAULT", std::to_string(fault.Errno) + ":" + where + ":" + fault.Path},
       {"ASAN_OPTIONS", asan}});
}

TCliProcess::TCliProcess(const std::vector<std::string>& args, TCliOptions options) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (options.PipeSize > 0 && ::fcntl(fds[1], F_SETPIPE_SZ, options.PipeSize) < 0)
    throw std::runtime_error("F_SETPIPE_SZ failed");
  const std::string err = mDir.File("err");
  mPid = ::fork();
  if (mPid < 0) throw std::runtime_error("fork failed");
  if (mPid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(e, STDERR_FILENO);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, STDIN_FILENO);
    UseGermanOfTheTests();
    if (options.FileSizeLimit > 0) {
      const rlimit limit{options.FileSizeLimit, options.FileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (const TReadFault* held = options.HeldRead) {
      ::setenv("LD_PRELOAD", MORLINT_READ_FAULT_LIBRARY, 1);
      ::setenv("MORLINT_READ_FAULT",
               ("0:" + std::to_string(held->Offset) + ":" + held->Path).c_str(), 1);
      ::setenv("MORLINT_READ_HELD", options.HeldMarker.c_str(), 1);
      const char* asan = std::getenv("ASAN_OPTIONS");
      ::setenv(
          "ASAN_OPTIONS",
          (std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0")
              .c_str(),
          1);
    }
    ExecCli(args);
  }
  ::close(fds[1]);
  mOut = fds[0];
}

TCliProcess::~TCliProcess() {
  if (mPid > 0) {
    ::kill(mPid, SIGKILL);
    ::waitpid(mPid, nullptr, 0);
  }
  if (mOut >= 0) ::close(mOut);
}

bool TCliProcess::ReadUntilLine(const std::string& prefix) {
  for (;;) {
    for (std::size_t end; (end = mRead.find('\n', mScanned)) != std::string::npos;) {
      const bool match = mRead.compare(mScanned, prefix.size(), prefix) == 0;
      mScanned = end + 1;
      if (match) return true;
    }
    char buffer[256];  // small reads leave the rest in the pipe
    const ssize_t got = ::read(mOut, buffer, sizeof buffer);
    if (got <= 0) return false;
    mRead.append(buffer, static_cast<std::size_t>(got));
  }
}

int TCliProcess::Unread() const {
  int count = 0;
  return ::ioctl(mOut, FIONREAD, &count) == 0 ? count : -1;
}

void TCliProcess::Signal(int signal) const { ::kill(mPid, signal); }

bool TCliProcess::Pending(int signal) const { return SignalPending(mPid, signal); }

bool TCliProcess::BlockedInWrite() const {
  // Any of its threads: the command runs on one of its own.
  std::error_code ignored;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(mPid) + "/task", ignored)) {
    std::ifstream syscall(task.path() / "syscall");
    long number = -1;
    if (!(syscall >> number) || number != SYS_write) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("State:") && line.find("S (sleeping)") != std::string::npos) return true;
  }
  return false;
}

bool TCliProcess::Ended() const {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(mPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == mPid;
}

TCliResult TCliProcess::Finish() {
  char buffer[4096];
  for (ssize_t got; (got = ::read(mOut, buffer, sizeof buffer)) > 0;)
    mRead.append(buffer, static_cast<std::size_t>(got));
  int status = 0;
  ::waitpid(mPid, &status, 0);
  mPid = -1;
  TCliResult result;
  result.ExitCode = ExitCodeOf(status);
  result.Out = mRead;
  result.Err = Slurp(mDir.File("err"));
  return result;
}

}  // namespace morlint
