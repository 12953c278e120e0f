/*
 * Holds one process-wide function that supplies on-air titles and calls it on demand. With no
 * function set, snapshot is empty.
 */
#include "on_air_titles.h"

OnAirTitles& OnAirTitles::instance() {
    static OnAirTitles titles;
    return titles;
}

void OnAirTitles::setSource(Source source) {
    instance().m_source = std::move(source);
    notifyChanged();
}

QHash<QString, QString> OnAirTitles::snapshot() {
    const Source& source = instance().m_source;
    return source ? source() : QHash<QString, QString>();
}
