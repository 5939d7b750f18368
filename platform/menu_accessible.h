#pragma once

class QAccessibleInterface;
class QObject;

namespace corvale {

// The accessible interface the game gives a drop-down menu or one of its
// commands, or none for any other object (Qt's own then serves).
//
// Qt 6.4 tells a reader that a checkable command is checked only while it
// is, and never that it can be checked: its AT-SPI bridge has neither the
// checkable state nor the check menu item role. So an unchecked Winnable
// Deals Only sounded like a plain command. Here a checkable command is a
// check box, heard "checked" or "not checked"; every other command is a
// menu item as in Qt's own menus. The menu is the game's too, because
// Qt's own finds the index of a child only for menu items, and a reader
// takes an object without an index in its parent for one that has gone.
QAccessibleInterface* MenuAccessibleFor(QObject* object);

}  // namespace corvale
