/*
 * Sends subtitle lines to the TranslationService one at a time and caches successful results by
 * text, provider and language pair. m_requestCounter acts as the cancellation token: callers pass
 * its current value as requestId, and any later increment makes that request give up while waiting
 * or discard its result afterwards. m_busy and the idle signal wake waiting calls when the request
 * in flight finishes.
 */
#include "subtitle_translation_service.h"

#include <QCoroSignal>

SubtitleTranslationService::SubtitleTranslationService(TranslatorHosts hosts, QObject* parent)
    : QObject(parent)
    , m_translationService(std::move(hosts)) {}

void SubtitleTranslationService::initialize() {
    m_translationService.initialize();
}

void SubtitleTranslationService::cancelOngoingRequests() {
    // Only bumps the counter. Each request compares its id against it at the points where it
    // resumes.
    ++m_requestCounter;
}

QString SubtitleTranslationService::_getCacheKey(const QString& text, TranslationProvider provider,
                                                 const QString& from, const QString& to) {
    // Joins text, provider name, source and target with '|'. A change of any part, including
    // "auto" versus an explicit source, misses the cache.
    return text + QLatin1Char('|') + toName(provider) + QLatin1Char('|') + from + QLatin1Char('|') + to;
}

QCoro::Task<SubtitleTranslationService::Answer>
SubtitleTranslationService::translateSubtitle(TranslationProvider provider, int requestId, QString from,
                                              QString to, QString text) {
    if (text.trimmed().isEmpty())
        co_return Answer{};
    const QString key = _getCacheKey(text, provider, from, to);
    const auto cached = [&]() -> std::optional<QString> {
        const auto found = m_cache.constFind(key);
        // Whole hours, rounded towards zero.
        if (found != m_cache.constEnd() && found->timestamp.msecsTo(m_clock()) / 3600000 < 1)
            return found->text;
        return std::nullopt;
    };
    if (std::optional<QString> hit = cached())
        co_return Answer{hit, std::nullopt};

    // One request at a time: superseded lines give up while they wait.
    while (m_busy) {
        // idle wakes every waiter at once. The loop checks m_busy again, so a waiter that lost the
        // race waits for the next idle.
        auto waiting = qCoro(this, &SubtitleTranslationService::idle);
        co_await waiting;
        if (requestId != m_requestCounter)
            co_return Answer{};
    }
    // Checked again because the request that just finished may have been for the same line.
    if (std::optional<QString> hit = cached())
        co_return Answer{hit, std::nullopt};

    m_busy = true;
    ++m_requestsSent;
    std::optional<TranslationResult> result;
    try {
        // Any exception is swallowed and leaves result empty, which yields the same empty Answer
        // as a superseded request.
        QCoro::Task<TranslationResult> translating = m_translationService.translate(provider, from, to, text);
        result.emplace(co_await translating);
    } catch (...) {
    }
    // The flag is cleared and idle emitted before the supersession check, so waiters wake even
    // when this result is discarded.
    m_busy = false;
    emit idle();

    if (requestId != m_requestCounter || !result)
        co_return Answer{};
    // Only non-empty successes are cached. An error or an empty translation returns null text with
    // the result's error.
    if (!result->isError() && !result->translatedText().isEmpty()) {
        m_cache.insert(key, {result->translatedText(), m_clock()});
        co_return Answer{result->translatedText(), std::nullopt};
    }
    co_return Answer{std::nullopt, result->error()};
}
