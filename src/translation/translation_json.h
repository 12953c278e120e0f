#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reading the services' JSON: a value of an unexpected type throws AppError,
// which the translators turn into their error result.
namespace TranslationJson {

class Value {
public:
    explicit Value(QJsonValue value)
        : m_value(std::move(value)) {}
    QJsonArray toArray(const char* what) const;
    QJsonObject toObject(const char* what) const;
    bool isArray() const { return m_value.isArray(); }
    bool isObject() const { return m_value.isObject(); }
    const QJsonValue& raw() const { return m_value; }

private:
    QJsonValue m_value;
};

// Throws AppError for text that is not JSON.
Value parse(const QByteArray& body);

// A string as is, a number or boolean as its text; anything else throws.
QString text(const QJsonValue& value);

// The value as the service wrote it ("null" for null), for error messages.
QString display(const QJsonValue& value);

} // namespace TranslationJson
