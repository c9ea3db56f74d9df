#pragma once
// The name of a target: the extension it keeps or gets, and the name offered
// for a new list of parts. A target is written in the container of its parts,
// so its extension follows theirs unless the user typed one of Morlint's own.

#include <array>
#include <functional>
#include <string>

namespace morlint {

// The extensions of the containers Morlint reads and writes, the usual one first.
inline constexpr std::array<const char*, 8> ContainerExtensions = {".mpg", ".mpeg", ".m2p", ".vob",
                                                                   ".ts",  ".m2ts", ".mts", ".m2t"};

// The extension of the parts' container as the first part's name gives it
// (".vob" for "VTS_01_1.VOB", ".ts" for "aufnahme.ts.001"), in its case;
// ".mpg" where the name names none of ContainerExtensions.
std::string PartsExtension(const std::string& firstPart);

// The name a chosen target is written to: one of ContainerExtensions (any
// case) is kept, any other extension or none becomes `partsExtension`.
std::string TargetFileName(const std::string& chosen, const std::string& partsExtension = ".mpg");

// The name offered for the join of the parts that start with `firstPart`: in
// its folder, its name without the part number ("Film_1.mpg", "Film CD1.mpg",
// "Film Teil 1.mpg", "Film (1).mpg", "Film.mpg.001" all give "Film.mpg"), or
// the folder's name where the name is only a number ("STREAM/00001.m2ts"
// gives "STREAM/STREAM.m2ts"). Where `exists` says that name is taken,
// " (1)", " (2)" ... is put before the extension.
std::string SuggestedTargetName(const std::string& firstPart,
                                const std::function<bool(const std::string&)>& exists);

}  // namespace morlint
