/*
 * Tests the list of parts to join. Entry and Placed build parts from time code text, and Placed
 * also sets the offsets of the first and last GOP headers and a file size. Add pushes each part
 * and sorts again, so every sort sees a list that is already sorted plus one new entry at its end.
 * The tests check the order SortSources gives, the first fault and index that CheckSources
 * reports, the bound of SourceListFull, and how RemoveSource shifts entries. Each table case
 * builds its own list, so no order carries over from one case to the next.
 */
#include "core/model/Sources.h"

#include <gtest/gtest.h>

#include "core/text/TimecodeText.h"
#include "support/TimecodeText.h"

using namespace morlint;

namespace {

// Sets only the name and the two time codes parsed from the text. Positions and identity keep
// their defaults, so only Placed gives the byte-based tie-breaks something to compare.
TSourceEntry Entry(const std::string& name, const std::string& first, const std::string& last) {
  TSourceEntry entry;
  entry.FileName = name;
  entry.FirstTimecode = TimecodeFromText(first);
  entry.LastTimecode = TimecodeFromText(last);
  return entry;
}

// A part of `size` bytes whose first GOP header ends at `firstPos` and last at `lastPos`.
TSourceEntry Placed(const std::string& name, const std::string& first, std::uint64_t firstPos,
                    const std::string& last, std::uint64_t lastPos, std::uint64_t size) {
  TSourceEntry entry = Entry(name, first, last);
  entry.FirstPos = firstPos;
  entry.LastPos = lastPos;
  // Identity is optional and must be engaged before Size can be written through it.
  entry.Identity = TFileIdentity{};
  entry.Identity->Size = size;
  return entry;
}

// Appends like the Add command and sorts.
void Add(TSourceList& sources, const TSourceEntry& entry) {
  sources.push_back(entry);
  // Sorting after every push, instead of once at the end, is what lets the tests see where each
  // newly added entry lands.
  SortSources(sources);
}

std::vector<std::string> Names(const TSourceList& sources) {
  std::vector<std::string> names;
  for (const TSourceEntry& e : sources) names.push_back(e.FileName);
  return names;
}

}  // namespace

// 255 entries are not yet full; the 256th makes the list full.
TEST(SourceListFull, TheListTakesTwoHundredFiftySixParts) {
  TSourceList sources(255);
  EXPECT_FALSE(SourceListFull(sources));
  sources.emplace_back();
  EXPECT_TRUE(SourceListFull(sources));
}

TEST(SortSources, CarriesTheNewEntryToItsPlaceAndKeepsEqualCountsInAddingOrder) {
  struct TCase {
    const char* What;
    std::vector<std::string> FirstTimecodes;  // in adding order
    std::vector<std::string> Order;           // names after each sort, at the end
  };
  // Names are adding indices, so Order lists them as sorted. For example, 10:00, 20:00 and 05:00
  // give "2", "0", "1". A third entry equal to the first (10:00.12) goes behind it but before
  // 20:00, so ties keep their adding order.
  const TCase cases[] = {
      {"an earlier one goes to the front",
       {"00:10:00.00", "00:20:00.00", "00:05:00.00"},
       {"2", "0", "1"}},
      {"a later one stays at the end",
       {"00:10:00.00", "00:20:00.00", "00:30:00.00"},
       {"0", "1", "2"}},
      {"one goes in between", {"00:10:00.00", "00:30:00.00", "00:20:00.00"}, {"0", "2", "1"}},
      // within a second the pictures order
      {"a later picture of the same second goes behind",
       {"00:10:00.00", "00:20:00.00", "00:10:00.24"},
       {"0", "2", "1"}},
      {"an earlier picture of the same second goes in front",
       {"00:10:00.24", "00:20:00.00", "00:10:00.03"},
       {"2", "0", "1"}},
      {"an equal time code stays behind",
       {"00:10:00.12", "00:20:00.00", "00:10:00.12"},
       {"0", "2", "1"}},
  };
  for (const TCase& c : cases) {
    TSourceList sources;
    // Every part ends at 23:00, so only the first time code decides the order.
    for (std::size_t i = 0; i < c.FirstTimecodes.size(); ++i)
      Add(sources, Entry(std::to_string(i), c.FirstTimecodes[i], "23:00:00.00"));
    EXPECT_EQ(Names(sources), c.Order) << c.What;
  }
}

TEST(SortSources, ComparesAsUnsignedSoNegativeCountsSortLast) {
  // "-1:00:00.00" orders below zero, which as an unsigned number is the largest.
  TSourceList sources;
  Add(sources, Entry("a", "00:00:01.00", "x"));
  Add(sources, Entry("negative", "-1:00:00.00", "x"));
  EXPECT_EQ(Names(sources), (std::vector<std::string>{"a", "negative"}));
}

TEST(SortSources, PartsWithoutAFirstTimeCodeStayAtTheEndInAddingOrder) {
  TSourceList sources;
  Add(sources, Entry("a", "00:10:00.00", "00:20:00.00"));
  Add(sources, Entry("none", "Kein", "Kein"));
  Add(sources, Entry("failed", "", "Kein"));
  Add(sources, Entry("early", "00:05:00.00", "00:11:00.00"));
  // "early" moves past "a" to the front. The two parts without a first time code stay behind every
  // timed part, and in the order they were added.
  EXPECT_EQ(Names(sources), (std::vector<std::string>{"early", "a", "none", "failed"}));
}

// Ordering by the raw clock value would put "after" (00:00:05) first. The expected order instead
// follows the chain across midnight, with the part that passes midnight between the other two.
TEST(SortSources, OrdersByWhereThePartsBeginRoundMidnight) {
  struct TCase {
    const char* What;
    std::vector<TSourceEntry> Added;
    std::vector<std::string> Order;
  };
  const TCase cases[] = {
      {"a part passing midnight between one before and one after",
       {Entry("after", "00:00:05.00", "00:00:20.00"), Entry("across", "23:59:58.00", "00:00:10.00"),
        Entry("before", "23:59:50.00", "23:59:59.00")},
       {"before", "across", "after"}},
      {"parts that only meet at midnight",
       {Entry("after", "00:00:00.00", "00:10:00.00"),
        Entry("before", "23:50:00.00", "23:59:59.24")},
       {"before", "after"}},
      {"a day's parts without midnight",
       {Entry("late", "22:00:00.00", "23:00:00.00"), Entry("early", "01:00:00.00", "21:00:00.00")},
       {"early", "late"}},
      {"one GOP: more bytes before the header begins earlier",
       {Placed("later", "00:10:00.00", 100, "00:20:00.00", 900, 1000),
        Placed("earlier", "00:10:00.00", 700, "00:15:00.00", 900, 1000)},
       {"earlier", "later"}},
  };
  for (const TCase& c : cases) {
    TSourceList sources;
    for (const TSourceEntry& entry : c.Added) Add(sources, entry);
    EXPECT_EQ(Names(sources), c.Order) << c.What;
    // Each sorted order must also pass CheckSources, so the sort is expected to yield a chain with
    // no fault.
    EXPECT_TRUE(CheckSources(sources)) << c.What;
  }
}

// Index names the earlier part of the pair at fault. In "the third wholly inside the second" the
// pair is b and c, so the index is 1. For NoTimecode the index is that of the part lacking the
// code, and for TooFewParts it is 0.
TEST(CheckSources, TellsTheFirstFaultAndWhere) {
  struct TCase {
    const char* What;
    std::vector<TSourceEntry> Sources;
    TChainFault Fault;
    std::size_t Index;
  };
  using F = TChainFault;
  // In the Placed cases, a has 500 bytes after its last header (9500 - 9000). b has 2000 (9000 -
  // 7000), so it reaches further and there is no fault. With 500 (7500 - 7000) the two are equal,
  // which gives NotLater. At the first header, 900 bytes before it against 100 puts a earlier; 100
  // against 100 gives SameStart.
  const TCase cases[] = {
      {"empty list", {}, F::TooFewParts, 0},
      {"one entry", {Entry("a", "00:00:00.00", "00:30:00.00")}, F::TooFewParts, 0},
      {"overlap",
       {Entry("a", "00:00:00.00", "00:30:00.00"), Entry("b", "00:29:00.00", "01:00:00.00")},
       F::None,
       0},
      {"b begins a few pictures before a ends: no gap",
       {Entry("a", "00:00:00.00", "00:15:00.10"), Entry("b", "00:15:00.03", "00:30:00.00")},
       F::None,
       0},
      {"b begins at a's last picture: no gap",
       {Entry("a", "00:00:00.00", "00:15:00.10"), Entry("b", "00:15:00.10", "00:30:00.00")},
       F::None,
       0},
      // Whether parts that do not overlap follow on is the seam's to tell.
      {"b begins one picture after a ends: no fault of the time codes",
       {Entry("a", "00:00:00.00", "00:15:00.10"), Entry("b", "00:15:00.11", "00:30:00.00")},
       F::None,
       0},
      {"b begins a second after a ends: no fault of the time codes",
       {Entry("a", "00:00:00.00", "00:14:59.24"), Entry("b", "00:15:00.00", "00:30:00.00")},
       F::None,
       0},
      {"b reaches half a second further",
       {Entry("a", "00:00:00.00", "00:30:00.00"), Entry("b", "00:29:50.00", "00:30:00.12")},
       F::None,
       0},
      {"equal last time codes: b reaches no further",
       {Entry("a", "00:00:00.00", "00:30:00.12"), Entry("b", "00:29:50.00", "00:30:00.12")},
       F::NotLater,
       0},
      {"b ends before a",
       {Entry("a", "00:00:00.00", "00:30:00.00"), Entry("b", "00:10:00.00", "00:20:00.00")},
       F::NotLater,
       0},
      {"first time codes in one second, at other pictures",
       {Entry("a", "00:10:00.00", "00:30:00.00"), Entry("b", "00:10:00.20", "00:40:00.00")},
       F::None,
       0},
      {"equal first time codes",
       {Entry("a", "00:10:00.20", "00:30:00.00"), Entry("b", "00:10:00.20", "00:40:00.00")},
       F::SameStart,
       0},
      {"three in a chain",
       {Entry("a", "00:00:00.00", "00:30:00.00"), Entry("b", "00:29:00.00", "01:00:00.00"),
        Entry("c", "00:59:00.00", "01:30:00.00")},
       F::None,
       0},
      {"the third wholly inside the second",
       {Entry("a", "00:00:00.00", "00:30:00.00"), Entry("b", "00:29:00.00", "01:00:00.00"),
        Entry("c", "00:40:00.00", "00:50:00.00")},
       F::NotLater,
       1},
      // The bytes beside a shared header tell which part reaches further.
      {"the same last header, b holds more bytes after it",
       {Placed("a", "00:00:00.00", 100, "00:30:00.00", 9000, 9500),
        Placed("b", "00:10:00.00", 100, "00:30:00.00", 7000, 9000)},
       F::None,
       0},
      {"the same last header, b holds no more bytes after it",
       {Placed("a", "00:00:00.00", 100, "00:30:00.00", 9000, 9500),
        Placed("b", "00:10:00.00", 100, "00:30:00.00", 7000, 7500)},
       F::NotLater,
       0},
      {"the same first header, a holds more bytes before it",
       {Placed("a", "00:10:00.00", 900, "00:30:00.00", 9000, 9500),
        Placed("b", "00:10:00.00", 100, "00:40:00.00", 9000, 9500)},
       F::None,
       0},
      {"the same first header and bytes before it",
       {Placed("a", "00:10:00.00", 100, "00:30:00.00", 9000, 9500),
        Placed("b", "00:10:00.00", 100, "00:40:00.00", 9000, 9500)},
       F::SameStart,
       0},
      {"a chain across midnight",
       {Entry("a", "23:50:00.00", "23:59:59.00"), Entry("b", "23:59:00.00", "00:05:00.00"),
        Entry("c", "00:04:00.00", "00:10:00.00")},
       F::None,
       0},
      {"after midnight, wholly inside the part before",
       {Entry("a", "23:50:00.00", "00:10:00.00"), Entry("b", "00:01:00.00", "00:05:00.00")},
       F::NotLater,
       0},
      // A part without time codes is named before any pair is judged.
      {"a gap, then a part without a last time code",
       {Entry("a", "00:00:00.00", "00:10:00.00"), Entry("b", "00:20:00.00", "Kein")},
       F::NoTimecode,
       1},
      {"an empty first time code",
       {Entry("a", "", "Kein"), Entry("b", "00:20:00.00", "00:30:00.00")},
       F::NoTimecode,
       0},
  };
  for (const TCase& c : cases) {
    const TChainCheck check = CheckSources(c.Sources);
    EXPECT_EQ(check.Fault, c.Fault) << c.What;
    EXPECT_EQ(check.Index, c.Index) << c.What;
    // The check converts to true exactly when no fault was found.
    EXPECT_EQ(static_cast<bool>(check), c.Fault == F::None) << c.What;
  }
}

TEST(RemoveSource, MovesTheLaterEntriesForward) {
  TSourceList sources = {Entry("a", "", ""), Entry("b", "", ""), Entry("c", "", ""),
                         Entry("d", "", "")};
  // After "b" at index 1 goes, "c" and "d" move up, so the next removal at index 2 takes "d".
  RemoveSource(sources, 1);
  EXPECT_EQ(Names(sources), (std::vector<std::string>{"a", "c", "d"}));
  RemoveSource(sources, 2);
  EXPECT_EQ(Names(sources), (std::vector<std::string>{"a", "c"}));
  RemoveSource(sources, 0);
  EXPECT_EQ(Names(sources), (std::vector<std::string>{"c"}));
  RemoveSource(sources, 5);  // no such entry: nothing happens
  EXPECT_EQ(Names(sources), (std::vector<std::string>{"c"}));
}
