#pragma once
// The German words for a failure, shared by the window, the command-line tool
// and the log. The same texts in every locale.

#include <string>
#include <system_error>

#include "core/io/Error.h"

namespace morlint {

// Why, without the file: "Datei nicht gefunden", "Systemfehler EBADF", ...
std::string ErrorReason(const std::error_code& code);

// "<file>: <reason>", with " (bei Byte N)" where the offset matters.
std::string ErrorText(const TError& error);

}  // namespace morlint
