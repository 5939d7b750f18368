#include "platform/table_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include "platform/client_area.h"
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
  int Index() const { return index_; }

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
  QAccessible::Role role() const override { return static_cast<TPanel*>(widget())->AccessibleRole(); }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* area = qobject_cast<ClientArea*>(object)) return new TableAccessible(area);
  if (auto* panel = qobject_cast<TPanel*>(object)) return new PanelAccessible(panel);
  return nullptr;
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
  placeIds_.clear();
}

QRect ClientArea::TableToGlobal(const QRect& table) const {
  const QRect widget = ToWidget(table);
  return QRect(mapToGlobal(widget.topLeft()), widget.size());
}

void ClientArea::Tell(QAccessibleEvent& event, int index) {
  if (accessibleListener_) accessibleListener_(event.type(), index);
  QAccessible::updateAccessibility(&event);
}

void ClientArea::AccessiblePlacesChanged(const std::vector<QString>& before, int now) {
  // The places that went, last first, by the names they had...
  for (int i = static_cast<int>(before.size()) - 1; i >= now; --i) {
    auto* gone = static_cast<PlaceAccessible*>(PlaceInterface(i));
    gone->Remove(before[static_cast<std::size_t>(i)]);
    QAccessibleEvent event(gone, QAccessible::ObjectDestroyed);
    Tell(event, i);
    QAccessible::deleteAccessibleInterface(placeIds_.back());
    placeIds_.pop_back();
  }
  // ...and those that came.
  for (int i = static_cast<int>(before.size()); i < now; ++i) {
    QAccessibleEvent event(PlaceInterface(i), QAccessible::ObjectCreated);
    Tell(event, i);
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
