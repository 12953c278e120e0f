/*
 * Renders the bundled SVG line icons into images for QML, recoloured and sized per request.
 * requestImage splits the id into an icon name and a query, reads the SVG text through a
 * process-wide cache, substitutes the requested colour into it and paints it onto a transparent
 * image. registerEngine installs this provider under the "icon" scheme and adds the resource root
 * as an import path. It has to run on an engine before that engine loads any screen that uses the
 * controls.
 */
#include "icon_image_provider.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace {

// Icon sources are tiny and requested over and over; read each once.
QByteArray iconSource(const QString& name) {
    // Both statics are shared by every request. The lock keeps requests that arrive together from
    // reading and inserting into the hash at the same time.
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(name);
    if (it == cache.constEnd()) {
        QFile file(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
        // A file that cannot be opened is cached as an empty array. It is not looked up again, and
        // requestImage treats it as absent.
        it = cache.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *it;
}

} // namespace

IconImageProvider::IconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // For "star?color=#ff0000&fill" the name is "star" and the query is "color=#ff0000&fill". With
    // no '?' the query is empty and black is used.
    const QString name = id.section(u'?', 0, 0);
    const QUrlQuery query(id.section(u'?', 1));
    const QColor color(query.queryItemValue(QStringLiteral("color")).isEmpty()
                           ? QStringLiteral("#000000")
                           : query.queryItemValue(QStringLiteral("color")));

    // The requested size is used only when both sides are positive; otherwise the image is 24×24.
    // The chosen size is reported back through size.
    const QSize out = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(24, 24);
    if (size)
        *size = out;

    QByteArray svg = iconSource(name);
    if (svg.isEmpty())
        return {}; // an icon that is not bundled fails loudly instead of drawing nothing
    QImage image(out, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // HexRgb drops the alpha, so "#80ff0000" is written into the SVG as "#ff0000". Its alpha of
    // about 0.5 is applied through the painter's opacity below instead.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    // A filled outline (a set star) paints its inside in the same colour.
    if (query.hasQueryItem(QStringLiteral("fill")))
        svg.replace("fill=\"none\"", "fill=\"" + color.name(QColor::HexRgb).toLatin1() + '"');
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity applies the colour's alpha to the whole drawing, including any filled inside.
    painter.setOpacity(color.alphaF());
    renderer.render(&painter);
    return image;
}

void QuorvelControls::registerEngine(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImageProvider(QStringLiteral("icon"), new IconImageProvider);
}
