/*
 * Turns a man page's roff into HTML for the help window. ManPageHtml reads the page line by line:
 * text lines and the font macros pass through TInline, which turns escapes into characters and
 * wraps font changes in b and i tags, while .SH, .SS, .PP and .TP end the open block and start a
 * heading, paragraph or definition list. The variable `block` records which element is open, so
 * that close() writes the matching end tags before the next one begins. WindowHelpHtml picks the
 * embedded page by language and converts it.
 */
#include "gui/ManPageHtml.h"

#include <QStringList>

#include "WindowHelpPages.h"

namespace morlint {

namespace {

// The named characters the pages use.
QString NamedCharacter(const QString& name) {
  if (name == QLatin1String("lq")) return QStringLiteral("“");
  if (name == QLatin1String("rq")) return QStringLiteral("”");
  if (name == QLatin1String("Bq")) return QStringLiteral("„");
  if (name == QLatin1String("em")) return QStringLiteral("—");
  if (name == QLatin1String("en")) return QStringLiteral("–");
  if (name == QLatin1String("aq")) return QStringLiteral("'");
  if (name == QLatin1String("bu")) return QStringLiteral("•");
  // A name of "u" and hexadecimal digits gives that code point; any other unknown name yields an
  // empty string, so the escape disappears from the text.
  if (name.startsWith(QLatin1Char('u'))) {
    bool ok = false;
    const char32_t code = name.mid(1).toUInt(&ok, 16);
    if (ok) return QString::fromUcs4(&code, 1);
  }
  return {};
}

// One line of text with its escapes, in `font` ('R', 'B' or 'I') to begin with.
class TInline {
 public:
  QString Html(const QString& text, QChar font = QLatin1Char('R')) {
    mHtml.clear();
    SetFont(font);
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      // A backslash that ends the line is printed as it is.
      if (c != QLatin1Char('\\') || i + 1 == text.size()) {
        Put(c);
        continue;
      }
      const QChar e = text[++i];
      if (e == QLatin1Char('f') && i + 1 < text.size()) {
        const QChar f = text[++i];
        SetFont(f == QLatin1Char('P') ? QLatin1Char('R') : f);
      } else if (e == QLatin1Char('(') && i + 2 < text.size()) {
        mHtml += NamedCharacter(text.mid(i + 1, 2));
        i += 2;
      } else if (e == QLatin1Char('[')) {
        const qsizetype end = text.indexOf(QLatin1Char(']'), i);
        // Without a closing "]" the rest of the line is dropped, though the font is still closed
        // below.
        if (end < 0) break;
        mHtml += NamedCharacter(text.mid(i + 1, end - i - 1));
        i = end;
      } else if (e == QLatin1Char('-')) {
        mHtml += QLatin1Char('-');
      } else if (e == QLatin1Char('e') || e == QLatin1Char('\\')) {
        mHtml += QLatin1Char('\\');
      } else if (e == QLatin1Char(' ') || e == QLatin1Char('~')) {
        mHtml += QStringLiteral("&nbsp;");
      } else if (e != QLatin1Char('&') && e != QLatin1Char('%') && e != QLatin1Char('c')) {
        Put(e);
      }
    }
    // Returning to roman closes any open b or i tag, so each call gives balanced HTML and the next
    // call starts from roman.
    SetFont(QLatin1Char('R'));
    return mHtml;
  }

 private:
  void Put(QChar c) {
    if (c == QLatin1Char('<'))
      mHtml += QStringLiteral("&lt;");
    else if (c == QLatin1Char('>'))
      mHtml += QStringLiteral("&gt;");
    else if (c == QLatin1Char('&'))
      mHtml += QStringLiteral("&amp;");
    else
      mHtml += c;
  }
  void SetFont(QChar font) {
    if (font == mFont) return;
    if (mFont == QLatin1Char('B')) mHtml += QStringLiteral("</b>");
    if (mFont == QLatin1Char('I')) mHtml += QStringLiteral("</i>");
    mFont = font == QLatin1Char('B') || font == QLatin1Char('I') ? font : QLatin1Char('R');
    if (mFont == QLatin1Char('B')) mHtml += QStringLiteral("<b>");
    if (mFont == QLatin1Char('I')) mHtml += QStringLiteral("<i>");
  }

  QString mHtml;
  QChar mFont = QLatin1Char('R');
};

// A macro's arguments: words, or quoted runs with their spaces.
QStringList Arguments(const QString& rest) {
  // A quote toggles quoting and is dropped; `any` lets an empty "" count as a word, while repeated
  // spaces outside quotes make no empty words. Example: a "b c" "" gives ["a", "b c", ""].
  QStringList words;
  QString word;
  bool quoted = false, any = false;
  for (const QChar c : rest) {
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
      any = true;
    } else if (c == QLatin1Char(' ') && !quoted) {
      if (any) words << word;
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words << word;
  return words;
}

}  // namespace

QString ManPageHtml(const QString& roff) {
  TInline text;
  QString html;
  enum { None, Paragraph, Term, Description } block = None;
  const auto close = [&] {
    if (block == Paragraph) html += QStringLiteral("</p>\n");
    if (block == Term) html += QStringLiteral("</dt></dl>\n");
    if (block == Description) html += QStringLiteral("</dd></dl>\n");
    block = None;
  };
  // After .TP the first piece is the term, since the HTML still ends with the dt tag; the next
  // piece closes the term and opens its description. Inside a paragraph or description, pieces are
  // joined by one space.
  const auto put = [&](const QString& piece) {
    if (block == None) {
      html += QStringLiteral("<p>");
      block = Paragraph;
    } else if (block == Term) {
      // The term is one line; what follows describes it.
      if (!html.endsWith(QLatin1String("<dt>"))) {
        html += QStringLiteral("</dt><dd>");
        block = Description;
      }
    } else {
      html += QLatin1Char(' ');
    }
    html += piece;
  };
  for (const QString& line : roff.split(QLatin1Char('\n'))) {
    // Blank text lines are skipped and do not end a paragraph; only the macros do.
    if (!line.startsWith(QLatin1Char('.')) && !line.startsWith(QLatin1Char('\''))) {
      if (!line.trimmed().isEmpty()) put(text.Html(line));
      continue;
    }
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    // For example ".SH NAME" gives the macro "SH" and the arguments ["NAME"], and ".PP" gives "PP"
    // with none.
    const QString macro = line.mid(1, space < 0 ? -1 : space - 1);
    const QStringList args = Arguments(space < 0 ? QString() : line.mid(space + 1));
    if (macro == QLatin1String("SH") || macro == QLatin1String("SS")) {
      close();
      const QString tag =
          macro == QLatin1String("SH") ? QStringLiteral("h3") : QStringLiteral("h4");
      html += QStringLiteral("<%1>%2</%1>\n").arg(tag, text.Html(args.join(QLatin1Char(' '))));
    } else if (macro == QLatin1String("PP") || macro == QLatin1String("LP") ||
               macro == QLatin1String("P")) {
      close();
    } else if (macro == QLatin1String("TP")) {
      close();
      html += QStringLiteral("<dl><dt>");
      block = Term;
    } else if (macro == QLatin1String("br")) {
      // A .br outside any block adds nothing.
      if (block != None) html += QStringLiteral("<br>");
    } else if (macro.size() <= 2 && !macro.isEmpty() && QStringLiteral("BIR").contains(macro[0]) &&
               (macro.size() == 1 || QStringLiteral("BIR").contains(macro[1]))) {
      // .B and .I set all their words in one font; .BR and the like alternate, unspaced.
      QString piece;
      // For alternating macros, argument i takes font macro[i % 2]: ".BR foo (1)" gives
      // Html("foo", 'B') plus Html("(1)", 'R'), that is, foo in bold followed directly by (1).
      if (macro.size() == 1)
        piece = text.Html(args.join(QLatin1Char(' ')), macro[0]);
      else
        for (qsizetype i = 0; i < args.size(); ++i) piece += text.Html(args[i], macro[i % 2]);
      // A font macro without arguments adds nothing, so it opens no paragraph.
      if (!piece.isEmpty()) put(piece);
    }
    // .TH, comments and the rest carry nothing the help shows.
  }
  // Ends whatever block the last line left open.
  close();
  return html;
}

QString WindowHelpHtml(const std::string& language) {
  // Any language other than "en" gets the German page.
  return ManPageHtml(QString::fromUtf8(language == "en" ? EnglishWindowPage : GermanWindowPage));
}

}  // namespace morlint
