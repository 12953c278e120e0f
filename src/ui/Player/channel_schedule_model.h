#pragma once

#include "guide/epg_program.h"
#include "guide/epg_provider.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One channel's schedule, a day at a time: the days the guide has for the
// channel (read when the channel is set) and the programmes of the selected
// day (read again whenever the guide changes).
class ChannelScheduleModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EPGProvider* guide READ guide WRITE setGuide NOTIFY guideChanged)
    Q_PROPERTY(QString channelKey READ channelKey WRITE setChannelKey NOTIFY channelKeyChanged)
    // [{ kind: "today" | "tomorrow" | "date", text: "M/d" }], in date order.
    Q_PROPERTY(QVariantList dates READ dates NOTIFY datesChanged)
    // Index into dates; -1 when there is no day to show.
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    // Row of the first programme on air, -1 when none is.
    Q_PROPERTY(int liveRow READ liveRow NOTIFY programmesChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        DescriptionRole,
        TimeRangeRole,
        DurationRole,
        LiveRole,
        ProgressRole
    };

    explicit ChannelScheduleModel(QObject* parent = nullptr);

    EPGProvider* guide() const { return m_guide; }
    void setGuide(EPGProvider* guide);
    QString channelKey() const { return m_channelKey; }
    void setChannelKey(const QString& key);
    QVariantList dates() const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    int liveRow() const { return m_liveRow; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void guideChanged();
    void channelKeyChanged();
    void datesChanged();
    void selectedIndexChanged();
    // After every rebuild of the programme rows.
    void programmesChanged();

private:
    void loadDates();
    void rebuild();

    QPointer<EPGProvider> m_guide;
    QString m_channelKey;
    QList<QDateTime> m_dates;
    int m_selected = -1;
    QList<EPGProgram> m_programmes;
    int m_liveRow = -1;
};
