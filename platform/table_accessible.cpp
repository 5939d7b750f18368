#include "platform/table_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <QWindow>

#include "platform/client_area.h"
#include "platform/menu_accessible.h"
#include "platform/panel.h"

namespace corvale {
namespace {

// One place of the table: a list item whose name and rectangle the model
// gives when asked. It has no object of its own; the client area keeps it
// (registered with Qt, so that screen readers can hold on to it) until its
// place goes.
class PlaceAccessible final : public QAccessibleInterface {
 public:
  PlaceAccessible(ClientArea* area, int index) : area_(area), index_(index) {}

  // The place has gone: it keeps the name it had for the event that says so.
  void Remove(QString lastName) {
    lastName_ = std::move(lastName);
    gone_ = true;
  }
  // Places after one that went or came move up or down the list.
  void SetIndex(int index) { index_ = index; }

  bool isValid() const override { return area_ && area_->AccessibleModel(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return area_ ? area_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return area_ ? QAccessible::queryAccessibleInterface(area_) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return {};
    if (gone_) return lastName_;
    return Live() ? area_->AccessibleModel()->PlaceName(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!Live()) return {};
    return area_->TableToGlobal(area_->AccessibleModel()->PlaceRect(index_));
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.focusable = true;
    s.selectable = true;
    if (!Live()) {
      s.invisible = true;
      return s;
    }
    const AccessibleTableModel* model = area_->AccessibleModel();
    s.focused = model->FocusedPlace() == index_ && area_->hasFocus();
    s.selected = model->SelectedPlace() == index_;
    return s;
  }

 private:
  bool Live() const { return isValid() && !gone_ && index_ < area_->AccessibleModel()->PlaceCount(); }

  QPointer<ClientArea> area_;
  int index_;
  bool gone_ = false;
  QString lastName_;
};

// The table: a list of its places. The focus is on the place the keyboard
// cursor stands on while it is shown, else on the table itself.
class TableAccessible final : public QAccessibleWidget {
 public:
  explicit TableAccessible(ClientArea* area) : QAccessibleWidget(area, QAccessible::List) {}

  int childCount() const override {
    const AccessibleTableModel* model = Area()->AccessibleModel();
    return model ? model->PlaceCount() : 0;
  }
  QAccessibleInterface* child(int index) const override {
    return index >= 0 && index < childCount() ? Area()->PlaceInterface(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int index = Area()->IndexOfPlace(child);
    return index >= 0 ? index : QAccessibleWidget::indexOfChild(child);
  }
  QAccessibleInterface* focusChild() const override {
    const AccessibleTableModel* model = Area()->AccessibleModel();
    if (model && model->FocusedPlace() >= 0 && Area()->hasFocus()) return child(model->FocusedPlace());
    return QAccessibleWidget::focusChild();
  }
  // The table's long description (how to play it) is for the table
  // itself: while a place has the focus, a reader that comes back to the
  // table on its way to the place (after a menu or a dialog) says no more
  // than the table's name.
  QString text(QAccessible::Text t) const override {
    const AccessibleTableModel* model = Area()->AccessibleModel();
    if (t == QAccessible::Description && model && model->FocusedPlace() >= 0) return {};
    return QAccessibleWidget::text(t);
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
  }

 private:
  ClientArea* Area() const { return static_cast<ClientArea*>(widget()); }
};

// A panel, in the role it was given (a status bar, say).
class PanelAccessible final : public QAccessibleWidget {
 public:
  explicit PanelAccessible(TPanel* panel) : QAccessibleWidget(panel) {}
  QAccessible::Role role() const override { return Panel()->AccessibleRole(); }
  int childCount() const override { return QAccessibleWidget::childCount() + (Panel()->AccessibleExtra() ? 1 : 0); }
  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index == widgets) return Panel()->AccessibleExtra();
    return QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child && child == Panel()->AccessibleExtra()) return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  TPanel* Panel() const { return static_cast<TPanel*>(widget()); }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* area = qobject_cast<ClientArea*>(object)) return new TableAccessible(area);
  if (auto* panel = qobject_cast<TPanel*>(object)) return new PanelAccessible(panel);
  return MenuAccessibleFor(object);
}

}  // namespace

void InstallTableAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

// ---- the client area's side -----------------------------------------------------

void ClientArea::SetAccessibleModel(const AccessibleTableModel* model) { model_ = model; }

QAccessibleInterface* ClientArea::PlaceInterface(int index) {
  while (static_cast<int>(placeIds_.size()) <= index)
    placeIds_.push_back(QAccessible::registerAccessibleInterface(
        new PlaceAccessible(this, static_cast<int>(placeIds_.size()))));
  return QAccessible::accessibleInterface(placeIds_[static_cast<std::size_t>(index)]);
}

int ClientArea::IndexOfPlace(const QAccessibleInterface* iface) const {
  for (std::size_t i = 0; i < placeIds_.size(); ++i)
    if (QAccessible::accessibleInterface(placeIds_[i]) == iface) return static_cast<int>(i);
  return -1;
}

void ClientArea::DropPlaceInterfaces() {
  for (QAccessible::Id id : placeIds_) QAccessible::deleteAccessibleInterface(id);
  for (QAccessible::Id id : departed_) QAccessible::deleteAccessibleInterface(id);
  placeIds_.clear();
  departed_.clear();
}

QRect ClientArea::TableToGlobal(const QRect& table) const {
  const QRect widget = ToWidget(table);
  return QRect(mapToGlobal(widget.topLeft()), widget.size());
}

void ClientArea::Tell(QAccessibleEvent& event, int index) {
  if (accessibleListener_) accessibleListener_(event.type(), index);
  QAccessible::updateAccessibility(&event);
}

void ClientArea::AccessiblePlacesChanged(int from, const std::vector<QString>& removed, int inserted) {
  const auto reindex = [this] {
    for (std::size_t i = 0; i < placeIds_.size(); ++i)
      static_cast<PlaceAccessible*>(QAccessible::accessibleInterface(placeIds_[i]))->SetIndex(static_cast<int>(i));
  };
  // The places that went, each its own object, told by the name it had...
  const int count = static_cast<int>(removed.size());
  if (count > 0) PlaceInterface(from + count - 1);
  for (int k = count - 1; k >= 0; --k) {
    const int index = from + k;
    auto* gone = static_cast<PlaceAccessible*>(PlaceInterface(index));
    gone->Remove(removed[static_cast<std::size_t>(k)]);
    QAccessibleEvent event(gone, QAccessible::ObjectDestroyed);
    Tell(event, index);
    // Kept a while by the name it had: a reader asks an object's name
    // after it hears that the object went.
    departed_.push_back(placeIds_[static_cast<std::size_t>(index)]);
    placeIds_.erase(placeIds_.begin() + index);
  }
  reindex();
  if (count > 0)
    QTimer::singleShot(kDepartedMs, this, [this, ids = std::vector<QAccessible::Id>(departed_.end() - count, departed_.end())] {
      for (QAccessible::Id id : ids) {
        departed_.erase(std::find(departed_.begin(), departed_.end(), id));
        QAccessible::deleteAccessibleInterface(id);
      }
    });
  // ...and those that came, where they came.
  if (from > 0) PlaceInterface(from - 1);
  for (int k = 0; k < inserted; ++k) {
    const int index = from + k;
    placeIds_.insert(placeIds_.begin() + index, QAccessible::registerAccessibleInterface(new PlaceAccessible(this, index)));
  }
  reindex();
  for (int k = 0; k < inserted; ++k) {
    QAccessibleEvent event(PlaceInterface(from + k), QAccessible::ObjectCreated);
    Tell(event, from + k);
  }
}

void ClientArea::AccessibleNameChanged(int index) {
  QAccessibleEvent event(PlaceInterface(index), QAccessible::NameChanged);
  Tell(event, index);
}

void ClientArea::AccessibleSelectionChanged(int index, bool selected) {
  QAccessible::State changed;
  changed.selected = true;
  QAccessibleStateChangeEvent event(PlaceInterface(index), changed);
  Tell(event, index);
  QAccessibleEvent added(PlaceInterface(index), selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
  Tell(added, index);
}

// The table takes the keyboard focus back (after a menu or a dialog): a
// screen reader is told of the place the cursor stands on, not of the
// table, whose long description is for when the player asks.
void ClientArea::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // After the event Qt sends for the table itself, so that the place's
  // comes last and is the one a reader keeps.
  QMetaObject::invokeMethod(this, [this] {
    if (hasFocus() && model_ && model_->FocusedPlace() >= 0) AccessibleFocusChanged();
  }, Qt::QueuedConnection);
}

void ClientArea::AccessibleFocusChanged() {
  if (!hasFocus()) return;
  const int focused = model_ ? model_->FocusedPlace() : -1;
  if (focused >= 0) {
    QAccessibleEvent event(PlaceInterface(focused), QAccessible::Focus);
    Tell(event, focused);
  } else {
    QAccessibleEvent event(this, QAccessible::Focus);
    Tell(event, -1);
  }
}

}  // namespace corvale
