// The target's name: the extension it keeps or gets, and the name offered for
// a new list of parts.

#include "core/target/TargetName.h"

#include <gtest/gtest.h>

#include <set>

using namespace morlint;

TEST(TargetFileName, KeepsTheExtensionsOfTheContainersElseTakesThePartsOne) {
  struct TCase {
    const char* Chosen;
    const char* PartsExtension;
    const char* Target;
  };
  const TCase cases[] = {
      {"film", ".mpg", "film.mpg"},
      {"film.avi", ".mpg", "film.mpg"},
      {"film.MPEG", ".mpg", "film.MPEG"},
      {"film.Mpg", ".mpg", "film.Mpg"},
      {"film.mpg", ".ts", "film.mpg"},
      {"aufnahme_ganz.ts", ".mpg", "aufnahme_ganz.ts"},
      {"film.M2TS", ".mpg", "film.M2TS"},
      {"film.m2p", ".mpg", "film.m2p"},
      {"film.vob", ".mpg", "film.vob"},
      {"film.mts", ".mpg", "film.mts"},
      {"film.m2t", ".mpg", "film.m2t"},
      {"film", ".ts", "film.ts"},
      {"film.mkv", ".m2ts", "film.m2ts"},
      {"film.", ".mpg", "film.mpg"},
      {"film.mpg.avi", ".mpg", "film.mpg.mpg"},
      {"film.avi.mpg", ".mpg", "film.avi.mpg"},
      {"/home/x.y/film", ".vob", "/home/x.y/film.vob"},  // a dot in a folder is no extension
      {"/home/x.y/film.mp", ".mpg", "/home/x.y/film.mpg"},
      {"film.MPGX", ".mpg", "film.mpg"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TargetFileName(c.Chosen, c.PartsExtension), c.Target) << c.Chosen;
}

TEST(SuggestedTargetName, ThePartNumberDroppedInThePartsFolderWithTheirContainer) {
  struct TCase {
    const char* FirstPart;
    const char* Suggested;
  };
  const TCase cases[] = {
      {"/v/Film_1.mpg", "/v/Film.mpg"},
      {"/v/Film-1.mpg", "/v/Film.mpg"},
      {"/v/Film 1.mpg", "/v/Film.mpg"},
      {"/v/Film.001.mpg", "/v/Film.mpg"},
      {"/v/Film.mpg.001", "/v/Film.mpg"},
      {"/v/Film (1).mpg", "/v/Film.mpg"},
      {"/v/Film CD1.mpg", "/v/Film.mpg"},
      {"/v/Film_cd2.mpg", "/v/Film.mpg"},
      {"/v/Film part1.mpg", "/v/Film.mpg"},
      {"/v/Film.Part.2.mpg", "/v/Film.mpg"},
      {"/v/Film Teil 1.mpg", "/v/Film.mpg"},
      {"/v/VTS_01_1.VOB", "/v/VTS_01.VOB"},
      {"/v/aufnahme-1.ts", "/v/aufnahme.ts"},
      {"/v/urlaub_2.m2ts", "/v/urlaub.m2ts"},
      {"/v/STREAM/00001.m2ts", "/v/STREAM/STREAM.m2ts"},
      {"/v/DVD/part1.m2p", "/v/DVD/DVD.m2p"},
      {"/v/Film1.mpg", "/v/Film1.mpg"},        // no separator: part of the name
      {"/v/Vorteil1.mpg", "/v/Vorteil1.mpg"},  // "teil" inside a word
      {"/v/Film.dat", "/v/Film.mpg"},
      {"Film_1.ts", "Film.ts"},
      {"/00001.ts", "/00001.ts"},  // no folder to name it after
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SuggestedTargetName(c.FirstPart, [](const std::string&) { return false; }),
              c.Suggested)
        << c.FirstPart;
}

TEST(SuggestedTargetName, ANameTakenGetsTheFirstFreeNumber) {
  const std::set<std::string> taken = {"/v/Film.mpg", "/v/Film (1).mpg", "/v/Film_1.mpg"};
  const auto exists = [&](const std::string& name) { return taken.count(name) > 0; };
  EXPECT_EQ(SuggestedTargetName("/v/Film_1.mpg", exists), "/v/Film (2).mpg");
  EXPECT_EQ(SuggestedTargetName("/v/Film_1.ts", exists), "/v/Film.ts");
  // A first part without a number is never offered as its own target.
  EXPECT_EQ(SuggestedTargetName("/v/Film.mpg", exists), "/v/Film (2).mpg");
}

TEST(PartsExtension, TheFirstPartsContainerAsItsNameSaysElseMpg) {
  EXPECT_EQ(PartsExtension("/v/VTS_01_1.VOB"), ".VOB");
  EXPECT_EQ(PartsExtension("/v/a.ts.001"), ".ts");
  EXPECT_EQ(PartsExtension("/v/a.m2ts"), ".m2ts");
  EXPECT_EQ(PartsExtension("/v/a.dat"), ".mpg");
  EXPECT_EQ(PartsExtension("/v.d/a"), ".mpg");
}
