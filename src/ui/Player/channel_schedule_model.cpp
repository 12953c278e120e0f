/*
 * Exposes one channel's guide schedule to QML as a list of programme rows for one selected day.
 * Setting the guide or the channel key rereads the available days and selects today, or the first
 * day when today is absent. Every reload or change of selection ends in rebuild, which refills the
 * rows from the guide and finds the first live row. The guide's changed signal calls only rebuild,
 * so the list of days is not reread then.
 */
#include "channel_schedule_model.h"

#include "guide/epg_provider.h"
#include "guide/guide_clock.h"

namespace {

// Today is found only when a date from the guide equals this local midnight exactly, because
// loadDates uses indexOf and dates uses ==.
QDateTime midnightOf(const QDate& day) {
    return QDateTime(day, QTime(0, 0), Qt::LocalTime);
}

} // namespace

ChannelScheduleModel::ChannelScheduleModel(QObject* parent)
    : QAbstractListModel(parent) {}

void ChannelScheduleModel::setGuide(EPGProvider* guide) {
    // The old guide is disconnected first, so its changed signal stops rebuilding this model.
    // m_guide is a QPointer, so a destroyed guide reads as null and rebuild then yields no rows.
    if (guide == m_guide)
        return;
    if (m_guide)
        disconnect(m_guide, nullptr, this, nullptr);
    m_guide = guide;
    if (guide)
        connect(guide, &EPGProvider::changed, this, &ChannelScheduleModel::rebuild);
    Q_EMIT guideChanged();
    loadDates();
}

void ChannelScheduleModel::setChannelKey(const QString& key) {
    if (key == m_channelKey)
        return;
    m_channelKey = key;
    Q_EMIT channelKeyChanged();
    loadDates();
}

void ChannelScheduleModel::loadDates() {
    // With no guide or an empty key there are no days: the selection becomes -1 and rebuild leaves
    // zero rows.
    m_dates =
        m_guide && !m_channelKey.isEmpty() ? m_guide->getAvailableDates(m_channelKey) : QList<QDateTime>();
    const QDateTime today = midnightOf(GuideClock::now().date());
    // For days [Mon, Tue, Wed] with today Tue, the index is 1. If today is absent, indexOf gives
    // -1 and qMax turns it into 0, the first day.
    m_selected = m_dates.isEmpty() ? -1 : qMax(0, int(m_dates.indexOf(today)));
    // Both signals are emitted even when the values did not change.
    Q_EMIT datesChanged();
    Q_EMIT selectedIndexChanged();
    rebuild();
}

QVariantList ChannelScheduleModel::dates() const {
    const QDateTime today = midnightOf(GuideClock::now().date());
    // By the clock, not the calendar: near a daylight-saving change the
    // next midnight is not 24 hours away and the tab shows its date.
    const QDateTime tomorrow = today.addSecs(86'400);
    QVariantList out;
    for (const QDateTime& day : m_dates) {
        QString kind = QStringLiteral("date");
        // Today is matched by QDateTime equality and tomorrow by milliseconds since the epoch.
        // Every other day keeps the kind "date".
        if (day == today)
            kind = QStringLiteral("today");
        else if (day.toMSecsSinceEpoch() == tomorrow.toMSecsSinceEpoch())
            kind = QStringLiteral("tomorrow");
        out.append(QVariantMap{{QStringLiteral("kind"), kind},
                               {QStringLiteral("text"), day.toString(QStringLiteral("M/d"))}});
    }
    return out;
}

void ChannelScheduleModel::setSelectedIndex(int index) {
    // An out-of-range or repeated index is ignored, so -1 can only come from loadDates.
    if (index < 0 || index >= m_dates.size() || index == m_selected)
        return;
    m_selected = index;
    Q_EMIT selectedIndexChanged();
    rebuild();
}

void ChannelScheduleModel::rebuild() {
    beginResetModel();
    // m_selected >= 0 only when m_dates is non-empty, so m_dates[m_selected] is in range.
    m_programmes = m_guide && m_selected >= 0
                       ? m_guide->getProgrammesForDate(m_channelKey, m_dates[m_selected])
                       : QList<EPGProgram>();
    m_liveRow = -1;
    // The loop stops at the first live programme, so any later live rows are not reported.
    for (qsizetype i = 0; i < m_programmes.size(); ++i)
        if (m_programmes[i].isLive()) {
            m_liveRow = int(i);
            break;
        }
    endResetModel();
    Q_EMIT programmesChanged();
}

int ChannelScheduleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_programmes.size());
}

QVariant ChannelScheduleModel::data(const QModelIndex& index, int role) const {
    // isValid already excludes negative rows, so only the upper bound needs a check.
    if (!index.isValid() || index.row() >= m_programmes.size())
        return {};
    const EPGProgram& p = m_programmes[index.row()];
    switch (role) {
    case TitleRole:
        return p.title();
    case DescriptionRole:
        // A missing description becomes an empty string instead of an undefined value in QML.
        return p.description().value_or(QString());
    case TimeRangeRole:
        return p.startTime().toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ") +
               p.endTime().toString(QStringLiteral("HH:mm"));
    case DurationRole:
        return qlonglong(p.durationInMinutes());
    case LiveRole:
        return p.isLive();
    case ProgressRole:
        return p.progress();
    }
    return {};
}

QHash<int, QByteArray> ChannelScheduleModel::roleNames() const {
    return {{TitleRole, "title"},         {DescriptionRole, "description"},
            {TimeRangeRole, "timeRange"}, {DurationRole, "duration"},
            {LiveRole, "live"},           {ProgressRole, "progress"}};
}
