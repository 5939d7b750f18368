#pragma once

#include <functional>

#include <QAccessible>
#include <QWidget>

namespace corvale {

// A panel: a coloured area with one-pixel bevels and a one-line
// caption, standing on its own over whatever lies beneath it. Mouse input
// on it stays on it.
class TPanel : public QWidget {
  Q_OBJECT

 public:
  enum class Bevel { None, Raised, Lowered };

  explicit TPanel(QWidget* parent);

  void SetCaption(const QString& caption);
  const QString& Caption() const { return caption_; }
  void SetAlignment(Qt::Alignment alignment);
  // The outer and the inner one-pixel bevel; by default raised and none.
  void SetBevels(Bevel outer, Bevel inner);
  // What a screen reader takes the panel for (a status bar, say); a plain
  // area by default.
  void SetAccessibleRole(QAccessible::Role role) { role_ = role; }
  QAccessible::Role AccessibleRole() const { return role_; }
  // One more accessible child after the panel's widgets, without a widget
  // of its own (the announcer's notification), or none.
  void SetAccessibleExtra(std::function<QAccessibleInterface*()> extra) { extra_ = std::move(extra); }
  QAccessibleInterface* AccessibleExtra() const { return extra_ ? extra_() : nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  Qt::Alignment alignment_ = Qt::AlignCenter;
  Bevel outer_ = Bevel::Raised;
  Bevel inner_ = Bevel::None;
  QAccessible::Role role_ = QAccessible::Client;
  std::function<QAccessibleInterface*()> extra_;
};

}  // namespace corvale
