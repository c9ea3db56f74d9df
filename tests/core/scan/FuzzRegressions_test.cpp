// Replays every input that once made the fuzz target fail, and a few hand-made
// corner cases, through the same comparison of the scanner with the literal
// model of the scanning rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/LayerChecks.h"
#include "support/ScanOracle.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {

namespace fs = std::filesystem;

fs::path RegressionFolder() {
  return fs::path(MORLINT_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
}

std::string Compare(const std::vector<std::uint8_t>& input) {
  TTempDir dir;
  return CompareScansOfInput(input.data(), input.size(), dir.Path());
}

}  // namespace

TEST(FuzzRegressions, EverySavedInputAgreesWithTheLiteralModel) {
  ASSERT_TRUE(fs::is_directory(RegressionFolder())) << RegressionFolder();
  int replayed = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(RegressionFolder())) {
    if (!file.is_regular_file() || file.path().filename().string().front() == '.') continue;
    EXPECT_EQ(Compare(ReadAll(file.path().string())), "") << file.path();
    ++replayed;
  }
  std::printf("replayed %d saved fuzz inputs\n", replayed);
}

// The inputs that once made the survey's or the container layer's fuzz target
// fail, named after their target.
TEST(FuzzRegressions, EverySavedInputOfTheSurveyAndTheContainerLayerPasses) {
  using TCheck = std::string (*)(const std::uint8_t*, std::size_t, const std::string&);
  const std::pair<std::string, TCheck> targets[] = {
      {"survey_fuzz-", CheckSurveyOfInput},
      {"container_fuzz-", CheckContainerLayerOfInput},
  };
  int replayed = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(RegressionFolder()))
    for (const auto& [prefix, check] : targets)
      if (file.path().filename().string().starts_with(prefix)) {
        const std::vector<std::uint8_t> input = ReadAll(file.path().string());
        TTempDir dir;
        EXPECT_EQ(check(input.data(), input.size(), dir.Path()), "") << file.path();
        ++replayed;
      }
  EXPECT_GT(replayed, 0);
}

// The first byte steers the layout (0x00: the rest is the file; 0xE0-0xE3: the
// rest is spread over about 400 kB, two size bytes first), as in the fuzzer.
TEST(FuzzRegressions, CornerCasesOfTheReadingRulesAgree) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},
      {0x00},
      {0x00, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80},
      {0x00, 0x11, 0x22, 0x33, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80},
      // 00 00 01 00 00 01 B8: the second start code overlaps the first's value byte
      {0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28,
       0x20, 0x80, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x40, 0x80},
      {0x00, 0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x00, 0x01, 0xB8, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x00, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28},  // ends inside the header
      {0x00, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80, 0x00, 0x00, 0x01},
      {0x01, 0x00, 0x00, 0x01, 0xB9},  // program end code only
      {0x00, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80, 0x12, 0xB8},
      // zeros up to the seek at 384, a start code right behind it
      {0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80},
      {0xE1, 0x0B, 0xFF, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80, 0x00, 0x00, 0x01, 0xB8,
       0x08, 0x28, 0x20, 0x80},
      {0xE2, 0x01, 0x80, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80, 0x00, 0x00},
      {0xE3, 0x06, 0x00, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Compare(cases[i]), "") << "case " << i;
}

TEST(FuzzRegressions, FilesThatAreMissingOrNoRegularFileAgree) {
  TTempDir dir;
  for (const std::string& path : {dir.File("missing.mpg"), dir.Path(), std::string("/dev/null")})
    EXPECT_EQ(CompareScansOfFile(path, {"00:00:00.00", "Kein", ""}), "") << path;
}
