#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class QObject;
class QQuickItem;
class QQuickWindow;

// Finds items of a real Qt Quick window by object name and drives them with
// the mouse and keyboard through the window system, as a user would.
class QuickWindowDriver {
public:
    explicit QuickWindowDriver(QQuickWindow* window = nullptr)
        : m_window(window) {}
    void setWindow(QQuickWindow* window) { m_window = window; }
    QQuickWindow* window() const { return m_window; }

    // Walks the visual tree: items made by repeaters and views have no
    // QObject parent, and popups live in the window's overlay.
    QList<QQuickItem*> items(const QString& name) const;
    QQuickItem* item(const QString& name) const;
    QList<QQuickItem*> visibleItems(const QString& name) const;
    // Dialogs and menus are popups: objects, not items.
    QObject* popup(const QString& name) const;

    // Scrolls the nearest flickable so the item is in view.
    static void scrollIntoView(QQuickItem* target);
    static QPoint centreOf(QQuickItem* target);
    // Clicks the item's centre; false when it is missing or not shown.
    bool click(QQuickItem* target) const;
    bool longPress(QQuickItem* target) const;
    void moveMouseTo(QQuickItem* target) const;
    void typeText(const QString& text) const;

private:
    static void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& out);
    QQuickWindow* m_window;
};
