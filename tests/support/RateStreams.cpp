#include "support/RateStreams.h"

#include "support/MediaMaker.h"

namespace morlint {

namespace {
const std::string NoisySd = "testsrc2=size=720x576:rate=25,noise=alls=40:allf=t";
}  // namespace

std::string DvdStream() {
  return MakeStreamWithFfmpeg(
      "rate-dvd", {"-f", "lavfi", "-i", NoisySd, "-frames:v", "301", "-target", "pal-dvd",
                   "-sc_threshold", "1000000000", "-an"});
}

std::string HdStream() {
  return MakeStreamWithFfmpeg("rate-hd", {"-f",
                                          "lavfi",
                                          "-i",
                                          "testsrc2=size=1920x1080:rate=25,noise=alls=16:allf=t",
                                          "-frames:v",
                                          "241",
                                          "-c:v",
                                          "mpeg2video",
                                          "-g",
                                          "12",
                                          "-b:v",
                                          "18M",
                                          "-maxrate",
                                          "18M",
                                          "-bufsize",
                                          "9M",
                                          "-sc_threshold",
                                          "1000000000",
                                          "-an",
                                          "-f",
                                          "vob"});
}

std::string LongGopStream() {
  return MakeStreamWithFfmpeg(
      "rate-longgop", {"-f",       "lavfi",      "-i",       NoisySd, "-frames:v",     "501",
                       "-c:v",     "mpeg2video", "-g",       "250",   "-b:v",          "6M",
                       "-maxrate", "9M",         "-bufsize", "1835k", "-sc_threshold", "1000000000",
                       "-an",      "-f",         "vob"});
}

std::string OtherDvdStream() {
  return MakeStreamWithFfmpeg(
      "rate-dvd-other",
      {"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25,noise=alls=40:allf=t", "-frames:v", "301",
       "-target", "pal-dvd", "-sc_threshold", "1000000000", "-an"});
}

}  // namespace morlint
