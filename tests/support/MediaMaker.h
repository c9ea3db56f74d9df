#pragma once
// Real MPEG-2 program streams made by ffmpeg for the tests, and simple
// independent tools to look into them.

#include <cstdint>
#include <string>
#include <vector>

#include "support/GopHeader.h"

namespace morlint {

struct TStreamRecipe {
  std::string Name;                 // file name without ".mpg"; one recipe per name
  std::string Target = "pal-svcd";  // ffmpeg -target (pal-svcd, ntsc-svcd, pal-dvd, ...)
  int Seconds = 6;
  std::string Timecode;  // first GOP time code, e.g. "10:00:00:00"; empty = ffmpeg's default
};

// Path of MORLINT_TEST_MEDIA_DIR/<Name>.mpg, made with ffmpeg when it is not
// there yet (written under a temporary name and renamed, so parallel test
// processes never see half a file). Throws when ffmpeg is missing or fails.
std::string MakeRealStream(const TStreamRecipe& recipe);

// The same for any ffmpeg input and output options (`args`, without the output
// file); threads and the bitexact flags are added, so the bytes are reproducible.
std::string MakeStreamWithFfmpeg(const std::string& name, const std::vector<std::string>& args);

// Every complete 00 00 01 B8 header in the file, in file order, read with a
// whole-file search and plain bit arithmetic (no scanner code involved).
std::vector<TGopHeader> ReadGopHeadersIndependently(const std::string& path);

// Lower-case hex digest by sha256sum.
std::string Sha256Of(const std::string& path);
// The format duration that ffprobe reports, as text (e.g. "6.000000").
std::string FfprobeDuration(const std::string& path);
// The pictures that ffprobe decodes in all video streams of the file.
int FfprobeVideoPictures(const std::string& path);

// Writes the bytes [begin, end) of `from` to the new file `to`.
void CopyRange(const std::string& from, std::uint64_t begin, std::uint64_t end,
               const std::string& to);

}  // namespace morlint
