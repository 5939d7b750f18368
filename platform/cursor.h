#pragma once

#include <QCursor>
#include <QPoint>

namespace corvale {

// The window system's pointer position in screen coordinates.
class CursorSource {
 public:
  virtual ~CursorSource() = default;
  virtual QPoint Position() const = 0;
};

// The real pointer.
class SystemCursor final : public CursorSource {
 public:
  QPoint Position() const override { return QCursor::pos(); }
};

}  // namespace corvale
