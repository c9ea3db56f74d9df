#pragma once
// The error kinds that leave the core. Each carries the German message that the
// window's error report shows (what()) and, where known, the file it concerns,
// which the command-line tool puts in front of the message.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace morlint {

class EMorlintError : public std::runtime_error {
 public:
  explicit EMorlintError(const std::string& message, std::string fileName = {})
      : std::runtime_error(message), mFileName(std::move(fileName)) {}

  // Empty when the error concerns no particular file.
  const std::string& FileName() const { return mFileName; }
  void SetFileName(const std::string& fileName) { mFileName = fileName; }

 private:
  std::string mFileName;
};

// Codes of the input/output errors that have a message of their own.
enum TInOutCode : int {
  IoFileNotFound = 2,
  IoInvalidFileName = 3,
  IoTooManyOpenFiles = 4,
  IoAccessDenied = 5,
  IoReadBeyondEnd = 100,
  IoDiskFull = 101,
  IoDeviceError = 1117,  // errors of the device itself (EIO)
};

// Input/output error with its code, and the system's error number (0 when the
// error did not come from the system).
class EInOutError : public EMorlintError {
 public:
  explicit EInOutError(int code, std::string fileName = {}, int systemError = 0);

  int ErrorCode() const { return mCode; }
  int SystemError() const { return mSystemError; }

  static std::string MessageFor(int code);

 private:
  int mCode;
  int mSystemError;
};

// Maps an errno value to the code of the input/output error it stands for.
int InOutCodeFromErrno(int err);
// The cause of a system error in the words of the error table where it has
// them (full disk, access denied, ...), else the system's own message.
std::string SystemErrorText(int err);
[[noreturn]] void RaiseInOutErrorFromErrno(int err, const std::string& fileName);

// A text that is not a number.
class EConvertError : public EMorlintError {
 public:
  explicit EConvertError(const std::string& text);
};

// A value outside the range its receiver accepts (the gauge's limits).
class ERangeError : public EMorlintError {
 public:
  ERangeError(std::int64_t low, std::int64_t high);
};

}  // namespace morlint
