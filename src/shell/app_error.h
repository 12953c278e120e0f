#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one error type raised across the application: a message text that is
// shown to the user or logged at the boundary of the user's action.
class AppError : public std::exception {
public:
    explicit AppError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8()) {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
