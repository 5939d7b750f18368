#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

namespace corvale {

// What a screen reader may learn of the places of the table, by index (the
// owner's reading order): the table gives one accessible child to each.
class AccessibleTableModel {
 public:
  virtual ~AccessibleTableModel() = default;
  virtual int PlaceCount() const = 0;
  virtual QString PlaceName(int index) const = 0;
  // Where the place lies, in table pixels.
  virtual QRect PlaceRect(int index) const = 0;
  // The place that has the keyboard's focus, or -1 for the table itself.
  virtual int FocusedPlace() const = 0;
  // The place a held hand came from, or -1.
  virtual int SelectedPlace() const = 0;
};

// Installs, once, the factory that gives the client area its accessible
// interface (a list whose items are the places) and the status line panels
// their role.
void InstallTableAccessibility();

}  // namespace corvale
