#pragma once
// Short recordings made by the muxers users meet (ffmpeg, mjpegtools, MEncoder,
// dvdauthor, GStreamer, VLC), each once per build folder, for the seam table.

#include <string>
#include <vector>

namespace morlint {

enum class TContainer { Program, Transport, Elementary };

struct TProducer {
  std::string Name;  // also the cached file's name
  TContainer Container = TContainer::Program;
  std::string Tools;    // shell test that succeeds when the producer can run here
  std::string Command;  // shell commands in a fresh folder that write `out`
};

// Every producer of the table, program streams first.
const std::vector<TProducer>& SeamProducers();

// A second film: the audio of "ffmpeg-dvd", its pictures negated (so its packs
// fall nearly where the first film's do).
const TProducer& OtherFilmProducer();

struct TProduced {
  std::string Path;     // empty when the producer is not present
  std::string Missing;  // why not, for the skip message
};

// The producer's recording in MORLINT_TEST_MEDIA_DIR/seam-table, made when it
// is not there yet for these commands. Throws when a present producer fails,
// with its output.
TProduced Produce(const TProducer& producer);

}  // namespace morlint
