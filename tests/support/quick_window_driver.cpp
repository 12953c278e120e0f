/*
 * Looks up items by walking the visual tree below the window's content item. item and visibleItems
 * narrow that list. click and longPress first scroll the nearest flickable ancestor so the target
 * is in view, then send mouse events through QTest at the target's centre in scene coordinates.
 * All event methods act on m_window, so a window must be set first.
 */
#include "quick_window_driver.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Pre-order walk: a parent is listed before its children, so item() returns the first match in
// that order.
void QuickWindowDriver::collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& out) {
    if (root->objectName() == name)
        out.append(root);
    for (QQuickItem* child : root->childItems())
        collect(child, name, out);
}

QList<QQuickItem*> QuickWindowDriver::items(const QString& name) const {
    QList<QQuickItem*> out;
    if (m_window)
        collect(m_window->contentItem(), name, out);
    return out;
}

QQuickItem* QuickWindowDriver::item(const QString& name) const {
    return items(name).value(0);
}

QList<QQuickItem*> QuickWindowDriver::visibleItems(const QString& name) const {
    QList<QQuickItem*> out;
    // An item that is visible but fully transparent is treated as not shown.
    for (QQuickItem* i : items(name))
        if (i->isVisible() && i->opacity() > 0)
            out.append(i);
    return out;
}

// Looks among the window's QObject children first, then among those of its content item.
QObject* QuickWindowDriver::popup(const QString& name) const {
    QObject* found = m_window->findChild<QObject*>(name);
    return found ? found : m_window->contentItem()->findChild<QObject*>(name);
}

// Only the nearest Flickable ancestor is adjusted, and only vertically, by the smallest change
// that brings the item fully in view. An item whose top is 40 px above the view lowers contentY by
// 40; one whose bottom is 30 px past the height raises it by 30.
void QuickWindowDriver::scrollIntoView(QQuickItem* target) {
    for (QQuickItem* p = target->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        const QRectF r = target->mapRectToItem(p, QRectF(0, 0, target->width(), target->height()));
        const qreal y = p->property("contentY").toReal();
        if (r.top() < 0)
            p->setProperty("contentY", y + r.top());
        else if (r.bottom() > p->height())
            p->setProperty("contentY", y + r.bottom() - p->height());
        return;
    }
}

QPoint QuickWindowDriver::centreOf(QQuickItem* target) {
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
}

bool QuickWindowDriver::click(QQuickItem* target) const {
    // qWaitFor polls up to its default five seconds for the item to become visible. longPress does
    // not wait.
    if (!target || !QTest::qWaitFor([&] { return target->isVisible(); }))
        return false;
    scrollIntoView(target);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(target));
    return true;
}

bool QuickWindowDriver::longPress(QQuickItem* target) const {
    if (!target || !target->isVisible())
        return false;
    scrollIntoView(target);
    const QPoint at = centreOf(target);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, at);
    // Holds the button for 1.2 s before release, long enough to register as a press-and-hold.
    QTest::qWait(1200);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

void QuickWindowDriver::moveMouseTo(QQuickItem* target) const {
    QTest::mouseMove(m_window, centreOf(target));
}

void QuickWindowDriver::typeText(const QString& text) const {
    // Each character is sent as a single key click of its Latin-1 value.
    for (const QChar ch : text)
        QTest::keyClick(m_window, ch.toLatin1());
}
