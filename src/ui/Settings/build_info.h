#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the about page and the libraries section show of this build: the
// application's version and build number, and the libraries and packages
// it is made with, with the versions found when it was configured.
class BuildInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "" when unknown.
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT)
    // [{ name, version, license }] in display order; descriptions are the screen's.
    Q_PROPERTY(QVariantList libraries READ libraries CONSTANT)

public:
    using QObject::QObject;

    QString version() const;
    QString buildNumber() const;
    QVariantList libraries() const;
};
