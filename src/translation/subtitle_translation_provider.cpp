/*
 * Holds the state of the on-screen subtitle translation and connects UI calls to
 * SubtitleTranslationService. translateSubtitle starts translateLine, which records the line,
 * invalidates older requests through cancelOngoingRequests and awaits the service; the answer is
 * applied only if no later line or cancellation came in meanwhile. The setters persist the target
 * language, provider and render mode through SettingsService, while the source language lives only
 * in memory. Every state change ends with the single changed signal.
 */
#include "subtitle_translation_provider.h"

#include "shell/logger_service.h"
#include "shell/settings_service.h"

#include <QVariantMap>

SubtitleTranslationProvider::SubtitleTranslationProvider(QObject* parent)
    : SubtitleTranslationProvider(TranslatorHosts{}, parent) {}

SubtitleTranslationProvider::SubtitleTranslationProvider(TranslatorHosts hosts, QObject* parent)
    : QObject(parent)
    , m_service(std::move(hosts)) {}

// Must run before translating. It restores the stored choices but leaves isEnabled and the source
// language at their defaults.
void SubtitleTranslationProvider::initialize() {
    m_service.initialize();
    m_targetLanguage = SettingsService::getSubtitleTranslationTargetLanguage();
    m_provider = SettingsService::getSubtitleTranslationProvider();
    m_renderMode = SettingsService::getSubtitleTranslationRenderMode();
    emit changed();
}

// Nothing is aborted here: requests in flight still finish, but their answers are dropped.
void SubtitleTranslationProvider::dispose() {
    m_service.cancelOngoingRequests();
}

void SubtitleTranslationProvider::translateSubtitle(const QString& text) {
    // Runs on by itself; its result is dropped if a newer line takes over.
    translateLine(text);
}

QCoro::Task<> SubtitleTranslationProvider::translateLine(QString text) {
    // While disabled, lines are dropped. Identical text is ignored, so repeated cue updates with
    // the same line don't send again.
    if (!m_isEnabled)
        co_return;
    text = text.trimmed();
    if (text.isEmpty() || text == m_currentText)
        co_return;
    m_currentText = text;
    m_translatedText.reset();
    m_isTranslating = true;
    // Cancelling first bumps the counter, so the id read next is newer than any waiting request,
    // and those waiting requests give up.
    m_service.cancelOngoingRequests();
    emit changed();

    const int requestId = m_service.requestCounter();
    m_activeRequestId = requestId;
    QCoro::Task<SubtitleTranslationService::Answer> translating =
        m_service.translateSubtitle(m_provider, requestId, m_sourceLanguage, m_targetLanguage, text);
    const SubtitleTranslationService::Answer answer = co_await translating;
    // A later line, toggle or reset bumps the counter or changes m_currentText, and then this
    // answer is discarded.
    if (m_activeRequestId != m_service.requestCounter() || m_currentText != text)
        co_return;
    // On failure this stores nullopt, so the failed line shows no translation.
    m_translatedText = answer.text;
    m_isTranslating = false;
    if (answer.text) {
        clearFailures();
    } else if (answer.error && ++m_failedLines >= kFailuresShown && m_error != *answer.error) {
        m_error = *answer.error;
        LoggerService::w(QStringLiteral("[Translation] Subtitle translation keeps failing: ") + m_error);
    }
    emit changed();
}

void SubtitleTranslationProvider::clearFailures() {
    m_failedLines = 0;
    m_error.clear();
}

void SubtitleTranslationProvider::markSubtitleRendered() {
    if (m_hasRenderedSubtitle)
        return;
    m_hasRenderedSubtitle = true;
    emit changed();
}

// Also switches translation off, so a fresh player starts with it disabled.
void SubtitleTranslationProvider::resetSubtitleRendered() {
    m_hasRenderedSubtitle = false;
    m_isEnabled = false;
    m_currentText.clear();
    m_translatedText.reset();
    m_isTranslating = false;
    clearFailures();
    m_service.cancelOngoingRequests();
    emit changed();
}

// Enabling does not translate the line already on screen; translation starts with the overlay's
// next call.
void SubtitleTranslationProvider::toggleEnabled() {
    m_isEnabled = !m_isEnabled;
    if (!m_isEnabled) {
        m_currentText.clear();
        m_translatedText.reset();
        m_isTranslating = false;
        clearFailures();
        m_service.cancelOngoingRequests();
    }
    emit changed();
}

// Not persisted. Because m_currentText is kept, the line on screen is not retranslated when the
// same text arrives again; the next different line uses the new source.
void SubtitleTranslationProvider::setSourceLanguage(const QString& code) {
    if (code == m_sourceLanguage)
        return;
    m_sourceLanguage = code;
    m_translatedText.reset();
    clearFailures();
    emit changed();
}

void SubtitleTranslationProvider::setTargetLanguage(const QString& code) {
    if (code == m_targetLanguage)
        return;
    m_targetLanguage = code;
    SettingsService::setSubtitleTranslationTargetLanguage(code);
    m_translatedText.reset();
    clearFailures();
    emit changed();
}

void SubtitleTranslationProvider::setProvider(TranslationProvider provider) {
    if (provider == m_provider)
        return;
    m_provider = provider;
    SettingsService::setSubtitleTranslationProvider(provider);
    m_translatedText.reset();
    clearFailures();
    emit changed();
}

// The render mode only changes how the translation is drawn, so the existing translation is kept.
void SubtitleTranslationProvider::setRenderMode(SubtitleTranslationRenderMode mode) {
    if (mode == m_renderMode)
        return;
    m_renderMode = mode;
    SettingsService::setSubtitleTranslationRenderMode(mode);
    emit changed();
}

QVariantList SubtitleTranslationProvider::engineChoices() {
    QVariantList out;
    // The order here is the order the dialog offers. "value" is the name that setProviderName
    // accepts back.
    for (const TranslationProvider provider :
         {TranslationProvider::google, TranslationProvider::bing, TranslationProvider::youdao})
        out.append(QVariantMap{{QStringLiteral("value"), toName(provider)},
                               {QStringLiteral("name"), translationProviderDisplayName(provider)},
                               {QStringLiteral("description"), translationProviderDescription(provider)}});
    return out;
}
