#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The alias tables of the guide matching page: the user's own, stored under
// "custom_epg_mapping", and the matcher's built-in ones, read-only. Every
// change reloads the process-wide matcher, so the next guide load uses it.
class EPGMappingSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{ epgName, m3uNames }] in table order.
    Q_PROPERTY(QVariantList customMappings READ customMappings NOTIFY mappingsChanged)
    Q_PROPERTY(QVariantList builtInMappings READ builtInMappings NOTIFY mappingsChanged)

public:
    explicit EPGMappingSettings(QObject* parent = nullptr);

    QVariantList customMappings() const { return m_custom; }
    QVariantList builtInMappings() const { return m_builtIn; }

    Q_INVOKABLE void reload();
    // An existing guide name gets the new aliases.
    Q_INVOKABLE void add(const QString& epgName, const QStringList& m3uNames);
    // A changed guide name drops the old entry first.
    Q_INVOKABLE void edit(const QString& oldEpgName, const QString& epgName, const QStringList& m3uNames);
    Q_INVOKABLE void remove(const QString& epgName);

    // The dialog's fields checked: { epgName, m3uNames } or { error: "incomplete" | "noNames" }.
    // Names are split at the ASCII comma only.
    Q_INVOKABLE QVariantMap parseSubmission(const QString& epgName, const QString& m3uNames) const;

Q_SIGNALS:
    void mappingsChanged();

private:
    QVariantList m_custom;
    QVariantList m_builtIn;
};
