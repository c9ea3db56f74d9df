#pragma once
// The window's help is its man page: the page's roff, as the man macros it
// uses (.SH .SS .PP .TP .br and the font macros and escapes), turned into rich
// text for a QTextBrowser, so that the page and the help never part.

#include <QString>
#include <string>

namespace morlint {

QString ManPageHtml(const QString& roff);

// The window's man page in `language` ("en", else German) as rich text.
QString WindowHelpHtml(const std::string& language);

}  // namespace morlint
