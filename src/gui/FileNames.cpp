/*
 * Converts file names between raw bytes and QStrings without losing bytes that are not UTF-8.
 * Decode walks the bytes with Utf8Sequence and hands each valid code point or stray byte to a
 * callback; FileNameText maps a stray byte to a lone surrogate, and ShownText maps it to a \xHH
 * escape. FileNameBytes undoes FileNameText by turning those surrogates back into single bytes and
 * encoding everything else with AppendUtf8. RecoveredPath reads folder entries to get back the
 * bytes that Qt replaced with U+FFFD.
 */
#include "gui/FileNames.h"

#include <dirent.h>

#include <QFile>
#include <QStringList>
#include <memory>

namespace morlint {

namespace {

// Byte 0xE9 becomes U+DCE9. Bytes below 0x80 are always valid UTF-8 and are never escaped.
constexpr char16_t EscapeBase = 0xDC00;  // + the byte, for bytes 0x80..0xFF

// The length of the valid UTF-8 sequence at `at` (and its code point), or 0.
std::size_t Utf8Sequence(const std::string& bytes, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  // Leads 0xC0, 0xC1 and 0xF5..0xFF cannot start a shortest-form sequence and are refused at once.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the bytes counts as invalid.
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // Rejects overlong forms, values past U+10FFFF and UTF-16 surrogates. E2 82 AC gives U+20AC with
  // length 3, while E0 82 AC decodes to 0xAC, which is below 0x800, so it yields 0.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Calls `take` with each code point or, for a byte that is no UTF-8, with the byte.
template <typename TTake, typename TRaw>
void Decode(const std::string& bytes, TTake take, TRaw raw) {
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t code = 0;
    const std::size_t length = Utf8Sequence(bytes, at, code);
    // An invalid sequence uses up only its first byte, so decoding resumes at the next byte.
    if (length == 0) {
      raw(static_cast<unsigned char>(bytes[at++]));
    } else {
      take(code);
      at += length;
    }
  }
}

}  // namespace

QString FileNameText(const std::string& bytes) {
  QString text;
  Decode(
      bytes, [&](char32_t code) { text += QString::fromUcs4(&code, 1); },
      [&](unsigned char b) { text += QChar(static_cast<char16_t>(EscapeBase + b)); });
  return text;
}

std::string FileNameBytes(const QString& name) {
  std::string bytes;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i].unicode();
    const bool pair = QChar::isHighSurrogate(unit) && i + 1 < name.size() &&
                      QChar::isLowSurrogate(name[i + 1].unicode());
    if (pair) {
      AppendUtf8(bytes, QChar::surrogateToUcs4(unit, name[++i].unicode()));
    } else if (unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF) {
      bytes += static_cast<char>(unit - EscapeBase);
    } else {
      AppendUtf8(bytes, unit);
    }
  }
  return bytes;
}

QString ShownText(const std::string& bytes) {
  static constexpr char Hex[] = "0123456789abcdef";
  QString text;
  Decode(
      bytes, [&](char32_t code) { text += QString::fromUcs4(&code, 1); },
      [&](unsigned char b) {
        text += QStringLiteral("\\x");
        text += QLatin1Char(Hex[b >> 4]);
        text += QLatin1Char(Hex[b & 0xF]);
      });
  return text;
}

std::string RecoveredPath(const QString& path) {
  if (!path.contains(QChar::ReplacementCharacter)) return FileNameBytes(path);
  const QStringList parts = path.split(QLatin1Char('/'));
  std::string folder;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    std::string part = FileNameBytes(parts[i]);
    if (parts[i].contains(QChar::ReplacementCharacter)) {
      // An absolute path splits with an empty first part, so its first real component is looked up
      // in "/"; a relative path's first component is looked up in the current folder.
      const std::string scanned =
          folder.empty() ? std::string(path.startsWith('/') ? "/" : ".") : folder;
      const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(scanned.c_str()), ::closedir);
      for (dirent* entry = dir ? ::readdir(dir.get()) : nullptr; entry;
           entry = ::readdir(dir.get())) {
        // The first entry whose Qt decoding equals the component supplies the bytes. With no
        // match, the component keeps its converted text.
        if (QFile::decodeName(entry->d_name) == parts[i]) {
          part = entry->d_name;
          break;
        }
      }
    }
    folder += (i == 0 ? "" : "/") + part;
  }
  return folder;
}

}  // namespace morlint
