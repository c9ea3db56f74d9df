#pragma once
// Names as the command-line tool shows them: one entry is always one line.

#include <string>

namespace morlint {

// `text` with the backslash and every control character escaped: \\, \n, \t,
// and \xHH for the others (\x1b for escape).
std::string Escaped(const std::string& text);

}  // namespace morlint
