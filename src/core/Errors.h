#pragma once
// The error kinds that leave the core. Each carries the German message that the
// window's error report and the command-line tool show (what()).

#include <cstdint>
#include <stdexcept>
#include <string>

class EMorlintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Input/output error with its code.
class EInOutError : public EMorlintError {
 public:
  explicit EInOutError(int code);
  int ErrorCode() const { return Code; }

  static std::string MessageFor(int code);

 private:
  int Code;
};

// Codes of the input/output errors that have a message of their own.
enum : int {
  IoFileNotFound = 2,
  IoInvalidFileName = 3,
  IoTooManyOpenFiles = 4,
  IoAccessDenied = 5,
  IoReadBeyondEnd = 100,
  IoDiskFull = 101,
  IoInvalidNumericInput = 106,
  IoDeviceError = 1117,  // errors of the device itself (EIO)
};

// Maps an errno value to the code of the input/output error it stands for.
int InOutCodeFromErrno(int err);
[[noreturn]] void RaiseInOutErrorFromErrno(int err);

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
