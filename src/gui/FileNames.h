#pragma once
// File names between the window and the core. A name is bytes; one that is
// not valid UTF-8 must still be opened as the same bytes and shown without
// U+FFFD. Qt's own conversion (QFile::decodeName) loses such bytes, so the
// window carries a name as a QString in which each byte that is no UTF-8 is
// one lone surrogate U+DC80..U+DCFF, and shows it with that byte escaped.

#include <QString>
#include <string>

namespace morlint {

// Bytes to the window's QString; FileNameBytes() gives the same bytes back.
QString FileNameText(const std::string& bytes);
std::string FileNameBytes(const QString& name);

// For the eye: valid UTF-8 as it is, every other byte as \xHH.
QString ShownText(const std::string& bytes);

// A path that a Qt dialog or Qt's URL handling gave, where a name that is no
// UTF-8 has become U+FFFD: each such component is looked up among the entries
// of its folder that Qt would show the same way; the first gives its bytes.
std::string RecoveredPath(const QString& path);

}  // namespace morlint
