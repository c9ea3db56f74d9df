#pragma once
// The texts of the default error report.

#include <QString>

namespace morlint {

// The program file's name after the last path separator, cut at its first dot,
// first letter upper case and every letter after it lower case: "morlint" gives "Morlint".
QString ApplicationTitle(const QString& programPath);

// The error's message with a "." added when its last character sorts after ".".
QString ErrorReportText(const QString& message);

}  // namespace morlint
