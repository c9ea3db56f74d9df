#pragma once
// The language the tests run in: German (the C locale) unless a test asks for
// another through the variables gettext reads.

#include <string>
#include <utility>
#include <vector>

namespace morlint {

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

// The C locale with the catalogs of the build folder: every text German.
// Called in each child the tests start, before their own variables.
void UseGermanOfTheTests();

// This process speaks as `environment` (e.g. LANGUAGE, LC_ALL) asks, from the
// catalog `domain` of the build folder; UseGermanOfTheTests goes back.
void SpeakAs(const TEnvironment& environment, const char* domain);

}  // namespace morlint
