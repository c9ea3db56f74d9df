#pragma once
// The one error type of the core. It carries what went wrong as a value: the
// system's error code (or one of our own), the file it concerns and, where it
// matters, the offset in that file. The core never words it for the user;
// ErrorText.h does, at the edge.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

namespace morlint {

// Failures that do not come from the system.
enum class TErrc {
  ReadBeyondEnd = 1,     // a part ended before the range planned for it
  NotARegularFile,       // a pipe, a device or a socket where a file was expected
  PlantedLink,           // another user's symbolic link in a public folder, not followed
  FolderTakesNoNewFile,  // the target could be written in place, but not replaced whole
  ChangedDuringJoin,     // a part's size or modification time changed while it was joined
};

const std::error_category& MorlintCategory();
std::error_code MakeErrorCode(TErrc code);

class TError : public std::exception {
 public:
  TError(std::error_code code, std::string fileName,
         std::optional<std::uint64_t> offset = std::nullopt);

  const std::error_code& Code() const { return mCode; }
  // Empty when the error concerns no particular file.
  const std::string& FileName() const { return mFileName; }
  std::optional<std::uint64_t> Offset() const { return mOffset; }
  // A technical line for debugging; users see ErrorText().
  const char* what() const noexcept override { return mWhat.c_str(); }

 private:
  std::error_code mCode;
  std::string mFileName;
  std::optional<std::uint64_t> mOffset;
  std::string mWhat;
};

// The error for errno value `err`.
std::error_code SystemError(int err);
[[noreturn]] void ThrowSystemError(int err, const std::string& fileName,
                                   std::optional<std::uint64_t> offset = std::nullopt);

// True when the error means the disk or a quota is full, or the file may grow no further.
bool IsDiskFull(const std::error_code& code);
// The same for an error number.
bool IsDiskFullErrno(int err);

}  // namespace morlint
