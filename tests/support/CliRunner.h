#pragma once
// Runs morlint-cli as a child process and collects what it printed.

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace morlint {

struct TCliResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// With `outputClosed`, standard output is a pipe whose reader is gone.
TCliResult RunCli(const std::vector<std::string>& args, bool outputClosed = false);

// With extra environment variables, e.g. the language (support/Language.h).
TCliResult RunCliIn(const std::vector<std::string>& args, bool outputClosed,
                    const std::vector<std::pair<std::string, std::string>>& environment);

// With its CPU time limited: a tool that runs on past `cpuSeconds` is killed
// by SIGXCPU (exit code 128 + 24), so that a hang fails one case, not the run.
TCliResult RunCliWithin(const std::vector<std::string>& args, int cpuSeconds);

// A failure the tool meets in one file, as a foreign user's file (at the open)
// or a broken disk (a read at one offset) would give it.
struct TReadFault {
  std::string Path;  // as the tool opens it; for reads, the file's real path
  int Errno = 0;     // 0: the read hangs (TCliOptions::HeldRead)
  bool AtOpen = false;
  std::uint64_t Offset = 0;  // the offset of the read that fails
};
TCliResult RunCliWithReadFault(const std::vector<std::string>& args, const TReadFault& fault);

// A morlint-cli that runs while the test reads its standard output through a
// pipe, to act when the flushed log shows a phase. Standard error goes to a file.
struct TCliOptions {
  int PipeSize = 0;                 // > 0: the pipe holds only this much unread output
  std::uint64_t FileSizeLimit = 0;  // > 0: RLIMIT_FSIZE of the tool
  // A read that hangs (a TReadFault with Errno 0), and the file that appears
  // once it hangs.
  const TReadFault* HeldRead = nullptr;
  std::string HeldMarker = {};
};

class TCliProcess {
 public:
  explicit TCliProcess(const std::vector<std::string>& args, TCliOptions options = {});
  // Kills and reaps a tool still running.
  ~TCliProcess();
  TCliProcess(const TCliProcess&) = delete;
  TCliProcess& operator=(const TCliProcess&) = delete;

  // Reads until a whole line that starts with `prefix` has arrived; false when
  // the output ends first.
  bool ReadUntilLine(const std::string& prefix);
  // Bytes written to the pipe and not read yet.
  int Unread() const;
  void Signal(int signal) const;
  // True while the signal is pending, not yet taken by the tool's handler.
  bool Pending(int signal) const;
  // True while the tool sleeps in a write (to the full pipe).
  bool BlockedInWrite() const;
  // True once the tool has ended (it is not reaped: Finish still reads its end).
  bool Ended() const;
  // Reads the rest of the output and waits for the end. The exit code is
  // 128 + N when signal N killed the tool.
  TCliResult Finish();

 private:
  TTempDir mDir;  // holds the standard error file
  int mPid = -1;
  int mOut = -1;
  std::string mRead;
  std::size_t mScanned = 0;  // start of the first line not yet looked at
};

}  // namespace morlint
