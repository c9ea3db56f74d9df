#pragma once
// A desktop notification when a long join ends unseen
// (org.freedesktop.Notifications over the session's D-Bus).

#include <QString>
#include <chrono>

namespace morlint {

// A join that took longer than this, ending while the window is not active, is told.
inline constexpr std::chrono::seconds NotifyAfter{10};

bool ShouldNotify(std::chrono::milliseconds took, bool windowActive);

// Sends the notification; false, and nothing said, where there is no session
// bus or no notification service.
bool NotifyDesktop(const QString& summary, const QString& body);

}  // namespace morlint
