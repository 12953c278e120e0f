#pragma once

#include "translation_service.h"

#include <QDateTime>
#include <QHash>
#include <functional>

// Subtitle lines through the translation service, with a one-hour cache and
// cancellation of superseded requests. At most one request is on the wire:
// a line that arrives meanwhile waits, and is never sent when a newer line
// (or a cancellation) supersedes it while it waits.
class SubtitleTranslationService : public QObject {
    Q_OBJECT

public:
    struct _CachedTranslation {
        QString text;
        QDateTime timestamp;
    };

    // The outcome of one line: the text, or null with the service's message
    // when the translator answered with an error (null without one when the
    // request was superseded or the line was empty).
    struct Answer {
        std::optional<QString> text;
        std::optional<QString> error;
    };

    explicit SubtitleTranslationService(TranslatorHosts hosts = {}, QObject* parent = nullptr);

    void initialize();
    QCoro::Task<Answer> translateSubtitle(TranslationProvider provider, int requestId, QString from,
                                          QString to, QString text);
    void cancelOngoingRequests();
    int requestCounter() const { return m_requestCounter; }

    static QString _getCacheKey(const QString& text, TranslationProvider provider, const QString& from,
                                const QString& to);

    TranslationService& translationService() { return m_translationService; }
    // Requests sent to a translator so far (benchmarks).
    int requestsSent() const { return m_requestsSent; }
    void setClockForTesting(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    void idle();

private:
    TranslationService m_translationService;
    QHash<QString, _CachedTranslation> m_cache;
    int m_requestCounter = 0;
    bool m_busy = false;
    int m_requestsSent = 0;
    std::function<QDateTime()> m_clock = [] {
        return QDateTime::currentDateTime();
    };
};
