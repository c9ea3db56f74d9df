/*
 * Turns the copier's progress samples into a rate and a remaining time. Add keeps the first sample
 * as the start and the latest as the last one, and Text divides the bytes between them by the
 * milliseconds between them.
 */
#include "gui/CopyRate.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>

namespace morlint {

namespace {

// Less than this says more about the disk's cache than about the copy.
constexpr std::chrono::milliseconds SteadyAfter{500};

QString Duration(double seconds) {
  // The seconds are rounded and a negative value becomes 0: 42 gives "0:42", and 3725 gives
  // "1:02:05", where the minutes are padded to two digits only from one hour on.
  const long long whole = std::llround(std::max(0.0, seconds));
  const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                        .arg(whole / 60 % 60, whole >= 3600 ? 2 : 1, 10, QChar('0'))
                                        .arg(whole % 60, 2, 10, QLatin1Char('0'));
  return whole >= 3600 ? QString::number(whole / 3600) + QLatin1Char(':') + minutesAndSeconds
                       : minutesAndSeconds;
}

}  // namespace

void TCopyRate::Add(std::uint64_t done, std::uint64_t total, std::chrono::milliseconds now) {
  // Progress that falls below the start means a new copy, which becomes the new start.
  if (!mStart || done < mStart->Done) mStart = TSample{done, now};
  mLast = {done, now};
  mTotal = total;
}

QString TCopyRate::Text() const {
  if (!mStart) return {};
  const auto elapsed = mLast.At - mStart->At;
  if (elapsed < SteadyAfter || mLast.Done <= mStart->Done) return {};
  // 50000000 bytes in 2000 ms give 25000000 per second, shown as 25.0 MB/s in the locale's number
  // format.
  const double perSecond = static_cast<double>(mLast.Done - mStart->Done) * 1000.0 /
                           static_cast<double>(elapsed.count());
  const double left =
      static_cast<double>(mTotal > mLast.Done ? mTotal - mLast.Done : 0) / perSecond;
  return QCoreApplication::translate("TCopyRate", "%1 MB/s – noch %2")
      .arg(QLocale().toString(perSecond / 1e6, 'f', 1), Duration(left));
}

}  // namespace morlint
