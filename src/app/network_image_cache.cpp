/*
 * Builds each network manager that QML asks for with its own disk cache in the given directory,
 * capped at 200 MiB.
 */
#include "network_image_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

QNetworkAccessManager* NetworkImageCache::create(QObject* parent) {
    auto* manager = new QNetworkAccessManager(parent);
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(200 * 1024 * 1024);
    manager->setCache(cache);
    return manager;
}
