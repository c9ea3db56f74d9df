#pragma once
// Keeps the form's controls in place when the window grows: a control may follow
// the right edge with its width and the bottom edge with its height; all others
// keep their size and place.

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace morlint {

class TAnchors {
 public:
  enum TGrow { Width = 1, Height = 2 };

  // `designed` is the client size the form was laid out for.
  explicit TAnchors(QSize designed) : mDesigned(designed) {}

  // Remembers the control's geometry at the designed size.
  void Add(QWidget* control, int grow);
  // Places every control for the client size `size`.
  void Apply(QSize size) const;
  // How much wider the client area is than designed (never below 0).
  int ExtraWidth(QSize size) const;

 private:
  struct TAnchored {
    QWidget* Control;
    QRect Designed;
    int Grow;
  };

  QSize mDesigned;
  QList<TAnchored> mControls;
};

}  // namespace morlint
