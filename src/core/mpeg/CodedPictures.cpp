#include "core/mpeg/CodedPictures.h"

#include "core/mpeg/VideoHeaders.h"

namespace morlint {

namespace {

constexpr std::uint8_t PictureStartCode = 0x00;
constexpr std::uint8_t ExtensionStartCode = 0xB5;
constexpr int SequenceExtensionId = 1;
constexpr int PictureCodingExtensionId = 8;
constexpr std::uint32_t VariableBitRate = 0x3FFFF;  // MPEG-1's mark for a variable rate
constexpr double BitRateUnit = 400;

struct TSequence {
  std::uint32_t BitRateValue = 0;  // in units of 400 bit/s, with MPEG-2's extension
  std::optional<double> FramesPerSecond;
  bool Known = false;
};

}  // namespace

std::vector<TCodedPicture> ReadCodedPictures(const std::uint8_t* es, std::size_t size) {
  std::vector<TCodedPicture> pictures;
  TSequence sequence;
  std::uint32_t baseRate = 0;
  double baseFps = 0;
  for (std::size_t i = 0; i + 4 <= size; ++i) {
    if (es[i] != 0 || es[i + 1] != 0 || es[i + 2] != 1) continue;
    const std::uint8_t code = es[i + 3];
    const std::uint8_t* body = es + i + 4;
    const std::size_t left = size - i - 4;
    if (code == 0xB3 && left >= 7) {
      baseRate = (std::uint32_t{body[4]} << 10) | (std::uint32_t{body[5]} << 2) | (body[6] >> 6);
      sequence.BitRateValue = baseRate;
      sequence.FramesPerSecond = FramesPerSecond(body[3] & 0x0F);
      baseFps = sequence.FramesPerSecond.value_or(0);
      sequence.Known = true;
    } else if (code == ExtensionStartCode && left >= 6 && (body[0] >> 4) == SequenceExtensionId &&
               sequence.Known) {
      const std::uint32_t extension = ((body[2] & 0x1F) << 7) | (body[3] >> 1);
      sequence.BitRateValue = (extension << 18) | baseRate;
      const int n = (body[5] >> 5) & 0x03, d = body[5] & 0x1F;
      if (baseFps > 0) sequence.FramesPerSecond = baseFps * (n + 1) / (d + 1);
    } else if (code == ExtensionStartCode && left >= 4 &&
               (body[0] >> 4) == PictureCodingExtensionId && !pictures.empty()) {
      pictures.back().FieldPicture = (body[2] & 0x03) != 0x03;
      pictures.back().RepeatFirstField = (body[3] & 0x02) != 0;
    } else if (code == PictureStartCode && left >= 4) {
      TCodedPicture picture;
      picture.Position = i;
      picture.VbvDelay = ((body[1] & 0x07) << 13) | (body[2] << 5) | (body[3] >> 3);
      if (sequence.Known) {
        if (sequence.BitRateValue != VariableBitRate && sequence.BitRateValue != 0)
          picture.BitRate = sequence.BitRateValue * BitRateUnit;
        picture.FramesPerSecond = sequence.FramesPerSecond;
      }
      pictures.push_back(picture);
    }
    i += 2;
  }
  return pictures;
}

}  // namespace morlint
