/*
 * Connects the guide matching page to the stored custom aliases and to the matcher's built-in
 * table. Every write goes to the settings store first, then makes the shared matcher reload its
 * custom mapping, then reloads both lists so the page shows what the matcher now uses.
 * parseSubmission only checks the dialog's text and writes nothing.
 */
#include "epg_mapping_settings.h"

#include "guide/epg_channel_matcher.h"
#include "shell/settings_service.h"

namespace {

// Turns a table into page rows in the table's own order: each entry's first part is the guide name
// and its second part the list of playlist names.
QVariantList toList(const StringListMap& table) {
    QVariantList out;
    out.reserve(table.size());
    for (const auto& entry : table)
        out.append(QVariantMap{{QStringLiteral("epgName"), entry.first},
                               {QStringLiteral("m3uNames"), entry.second}});
    return out;
}

} // namespace

EPGMappingSettings::EPGMappingSettings(QObject* parent)
    : QObject(parent) {
    reload();
}

void EPGMappingSettings::reload() {
    m_custom = toList(SettingsService::getCustomEPGMapping());
    m_builtIn = toList(EPGChannelMatcher::instance().builtInMapping());
    Q_EMIT mappingsChanged();
}

void EPGMappingSettings::add(const QString& epgName, const QStringList& m3uNames) {
    SettingsService::addEPGMapping(epgName, m3uNames);
    EPGChannelMatcher::instance().loadCustomMapping();
    reload();
}

void EPGMappingSettings::edit(const QString& oldEpgName, const QString& epgName,
                              const QStringList& m3uNames) {
    // With an unchanged name nothing is removed, and add is left to update the existing entry.
    if (oldEpgName != epgName)
        SettingsService::removeEPGMapping(oldEpgName);
    add(epgName, m3uNames);
}

void EPGMappingSettings::remove(const QString& epgName) {
    SettingsService::removeEPGMapping(epgName);
    EPGChannelMatcher::instance().loadCustomMapping();
    reload();
}

QVariantMap EPGMappingSettings::parseSubmission(const QString& epgName, const QString& m3uNames) const {
    const QString name = epgName.trimmed();
    const QString names = m3uNames.trimmed();
    if (name.isEmpty() || names.isEmpty())
        return {{QStringLiteral("error"), QStringLiteral("incomplete")}};
    QStringList parts;
    // Example: " A , ,B" gives ["A", "B"]. Empty pieces are dropped, so ",," passes the emptiness
    // check above but ends in noNames.
    for (const QString& part : names.split(u','))
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty())
            parts.append(trimmed);
    if (parts.isEmpty())
        return {{QStringLiteral("error"), QStringLiteral("noNames")}};
    return {{QStringLiteral("epgName"), name}, {QStringLiteral("m3uNames"), parts}};
}
