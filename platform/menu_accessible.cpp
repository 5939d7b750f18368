/*
 * Tells Qt's accessibility layer what a drop-down menu and its commands are, so that a screen
 * reader can list, name and trigger them. MenuAccessibleFor chooses between two interfaces by the
 * object's type. The menu answers for its children from its current action list, and a command
 * finds its menu through the objects its action was added to. Neither keeps a pointer to the
 * other's interface, so a change to the menu shows in the next answer.
 */
#include "platform/menu_accessible.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace corvale {
namespace {

// The menu an action is a command of, if it is one of a drop-down menu's.
QMenu* MenuOf(const QAction* action) {
  if (!action) return nullptr;
  // An action can also belong to a menu bar or another widget; those owners are passed over and
  // the first menu found wins.
  for (QObject* owner : action->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(owner)) return menu;
  return nullptr;
}

// The caption as a reader says it: without its mnemonic marks ("&&" is a
// plain ampersand).
QString WithoutMarks(const QString& caption) {
  QString text;
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&')) {
      // Taking the second ampersand here keeps it from being read as a mark of its own: "&Save &&
      // E&xit" gives "Save & Exit". A lone one at the very end is dropped.
      if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) text += caption[++i];
      continue;
    }
    text += caption[i];
  }
  return text;
}

class CommandAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit CommandAccessible(QAction* action) : action_(action) {}

  // Stops being valid when the action is deleted or taken out of its last menu.
  bool isValid() const override { return action_ && MenuOf(action_); }
  QObject* object() const override { return action_; }
  QWindow* window() const override {
    QMenu* menu = MenuOf(action_);
    return menu ? menu->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(MenuOf(action_)); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!action_ || action_->isSeparator()) return {};
    if (t == QAccessible::Name) return WithoutMarks(action_->text());
    if (t == QAccessible::Accelerator) return action_->shortcut().toString(QKeySequence::NativeText);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    QMenu* menu = MenuOf(action_);
    if (!menu) return {};
    return menu->actionGeometry(action_).translated(menu->mapToGlobal(QPoint(0, 0)));
  }
  // A choice of one of several (an exclusive group, as View > Card Faces)
  // is a radio button; a choice on or off a check box.
  QAccessible::Role role() const override {
    if (!action_) return QAccessible::MenuItem;
    if (action_->isSeparator()) return QAccessible::Separator;
    if (!action_->isCheckable()) return QAccessible::MenuItem;
    const QActionGroup* group = action_->actionGroup();
    return group && group->isExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    QMenu* menu = MenuOf(action_);
    // Set before the early return below, so a command without a menu still reports itself
    // invisible, as does one whose menu is closed.
    if (!action_ || !menu || !menu->isVisible() || !action_->isVisible()) s.invisible = true;
    if (!action_ || !menu) return s;
    if (menu->activeAction() == action_) s.focused = true;
    if (action_->isSeparator() || !action_->isEnabled()) s.disabled = true;
    if (action_->isCheckable()) s.checkable = true;
    if (action_->isChecked()) s.checked = true;
    if (action_->menu()) s.hasPopup = true;  // it opens a menu of its own
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: the action interface is the second base, and its address is lost once the
    // pointer becomes a void*.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  // QAccessibleActionInterface: a command is chosen as a click would.
  QStringList actionNames() const override {
    if (!action_ || action_->isSeparator() || !action_->isEnabled()) return {};
    return action_->isCheckable() ? QStringList{toggleAction()} : QStringList{pressAction()};
  }
  void doAction(const QString& name) override {
    // The list is empty for a deleted action, a separator or a disabled command, so this one test
    // turns those away along with unknown names.
    if (!actionNames().contains(name)) return;
    // The menu closes first, so a command that opens a modal window does not run with the popup
    // still up.
    if (QMenu* menu = MenuOf(action_)) menu->hide();
    action_->trigger();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // Becomes null by itself when the action is deleted, which the methods above check for.
  QPointer<QAction> action_;
};

// A drop-down menu: its commands, in order.
class DropDownAccessible final : public QAccessibleWidget {
 public:
  explicit DropDownAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

  // Separators and hidden actions count too, so that the count, child() and indexOfChild() share
  // one numbering.
  int childCount() const override { return static_cast<int>(Menu()->actions().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAction*> actions = Menu()->actions();
    return index >= 0 && index < actions.size() ? QAccessible::queryAccessibleInterface(actions.at(index)) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // A child that stands for something other than an action casts to null, which is not in the
    // list, and so gives -1.
    return child ? static_cast<int>(Menu()->actions().indexOf(qobject_cast<QAction*>(child->object()))) : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAction* action = Menu()->actionAt(Menu()->mapFromGlobal(QPoint(x, y)));
    return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    QAction* active = Menu()->activeAction();
    return active ? QAccessible::queryAccessibleInterface(active) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return WithoutMarks(Menu()->title());
    return QAccessibleWidget::text(t);
  }
  // The menu bar's entry that opens it, as in Qt's own menus.
  QAccessibleInterface* parent() const override {
    QAction* opener = Menu()->menuAction();
    for (QObject* owner : opener->associatedObjects()) {
      auto* bar = qobject_cast<QMenuBar*>(owner);
      QAccessibleInterface* barIface = bar ? QAccessible::queryAccessibleInterface(bar) : nullptr;
      // The entry's place among the bar's actions serves as its child index: the third menu is
      // child 2.
      if (barIface) return barIface->child(static_cast<int>(bar->actions().indexOf(opener)));
    }
    // Reached when no menu bar holds the opener, as for a submenu.
    return QAccessibleWidget::parent();
  }

 private:
  // The constructor takes nothing but a QMenu, so the static cast holds.
  QMenu* Menu() const { return static_cast<QMenu*>(widget()); }
};

}  // namespace

QAccessibleInterface* MenuAccessibleFor(QObject* object) {
  if (auto* menu = qobject_cast<QMenu*>(object)) return new DropDownAccessible(menu);
  // An action that is in no menu, such as a menu bar's own entry, falls through to null. The
  // interfaces made here are new objects that the caller takes over.
  if (auto* action = qobject_cast<QAction*>(object); action && MenuOf(action)) return new CommandAccessible(action);
  return nullptr;
}

}  // namespace corvale
