#pragma once

#include <QQmlNetworkAccessManagerFactory>

// Gives QML's network access (channel logos) a disk cache below the cache
// directory, so logos load once and then come from disk.
class NetworkImageCache : public QQmlNetworkAccessManagerFactory {
public:
    explicit NetworkImageCache(QString directory)
        : m_directory(std::move(directory)) {}
    QNetworkAccessManager* create(QObject* parent) override;

private:
    QString m_directory;
};
