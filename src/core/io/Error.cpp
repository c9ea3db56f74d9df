#include "core/io/Error.h"

#include <cerrno>

namespace morlint {

namespace {

class TMorlintCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "morlint"; }
  std::string message(int code) const override {
    switch (static_cast<TErrc>(code)) {
      case TErrc::ReadBeyondEnd:
        return "read beyond the end of the file";
      case TErrc::NotARegularFile:
        return "not a regular file";
      case TErrc::PlantedLink:
        return "another user's symbolic link in a public folder";
      case TErrc::FolderTakesNoNewFile:
        return "the folder takes no new file";
      case TErrc::ChangedDuringJoin:
        return "the file changed during the join";
    }
    return "morlint error " + std::to_string(code);
  }
};

std::string WhatOf(const std::error_code& code, const std::string& fileName,
                   std::optional<std::uint64_t> offset) {
  std::string what = fileName.empty() ? std::string() : fileName + ": ";
  what += code.message();
  if (offset) what += " (at byte " + std::to_string(*offset) + ")";
  return what;
}

}  // namespace

const std::error_category& MorlintCategory() {
  static const TMorlintCategory category;
  return category;
}

std::error_code MakeErrorCode(TErrc code) { return {static_cast<int>(code), MorlintCategory()}; }

TError::TError(std::error_code code, std::string fileName, std::optional<std::uint64_t> offset)
    : mCode(code),
      mFileName(std::move(fileName)),
      mOffset(offset),
      mWhat(WhatOf(mCode, mFileName, mOffset)) {}

std::error_code SystemError(int err) { return {err, std::system_category()}; }

void ThrowSystemError(int err, const std::string& fileName, std::optional<std::uint64_t> offset) {
  throw TError(SystemError(err), fileName, offset);
}

bool IsDiskFull(const std::error_code& code) {
  return code.category() == std::system_category() && IsDiskFullErrno(code.value());
}

bool IsDiskFullErrno(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

}  // namespace morlint
