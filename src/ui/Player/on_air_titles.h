#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

// The titles of the programmes on air, by the guide's channel key, for the
// channel browser's search. The guide registers where they come from and
// says when they change; until it does there are none.
class OnAirTitles : public QObject {
    Q_OBJECT

public:
    using Source = std::function<QHash<QString, QString>()>;

    static OnAirTitles& instance();
    static void setSource(Source source);
    // A copy the search can take to another thread.
    static QHash<QString, QString> snapshot();
    static void notifyChanged() { Q_EMIT instance().changed(); }

Q_SIGNALS:
    void changed();

private:
    OnAirTitles() = default;
    Source m_source;
};
