/*
 * Creates each shared state holder the first time it is asked for, parented to this root, and
 * publishes the getters through ProviderInstance so that QML singletons resolve to these holders.
 * start() publishes the getters, applies the stored language, and then asks the window to load the
 * root page. Applying the language creates the locale holder and connects its change signal back
 * to applyLocale. Destruction clears every published getter first, then disposes the guide and
 * subtitle holders that exist, and finally removes both translators from the application.
 */
#include "quorvel_player_app.h"

#include "guide/epg_provider.h"
#include "on_air_titles.h"
#include "provider_instance.h"
#include "shell/locale_provider.h"
#include "shell/logger_service.h"
#include "shell/theme_provider.h"
#include "subtitles/subtitle_style_provider.h"
#include "translation/subtitle_translation_provider.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QQmlEngine>
#include <QQuickWindow>

QuorvelPlayerApp::QuorvelPlayerApp(QQmlEngine& engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine) {}

QuorvelPlayerApp::~QuorvelPlayerApp() {
    // The getters capture this root, so they are cleared before anything is disposed; a later
    // lookup can then no longer call into an object that is being destroyed.
    ProviderInstance<ThemeProvider>::supply({});
    ProviderInstance<LocaleProvider>::supply({});
    ProviderInstance<EPGProvider>::supply({});
    ProviderInstance<SubtitleStyleProvider>::supply({});
    ProviderInstance<SubtitleTranslationProvider>::supply({});
    // Only holders that were actually created are disposed; the theme and locale holders have no
    // dispose step here.
    if (m_epgProvider)
        m_epgProvider->dispose();
    if (m_subtitleStyleProvider)
        m_subtitleStyleProvider->dispose();
    if (m_subtitleTranslationProvider)
        m_subtitleTranslationProvider->dispose();
    // The translators are members of this object, so they must leave the application before it is
    // gone.
    QCoreApplication::removeTranslator(&m_appTranslator);
    QCoreApplication::removeTranslator(&m_qtTranslator);
}

ThemeProvider* QuorvelPlayerApp::themeProvider() {
    if (!m_themeProvider) {
        m_themeProvider = new ThemeProvider(this);
        m_themeProvider->initialize();
    }
    return m_themeProvider;
}

LocaleProvider* QuorvelPlayerApp::localeProvider() {
    if (!m_localeProvider) {
        m_localeProvider = new LocaleProvider(this);
        m_localeProvider->loadStored();
        // The connection is made after loadStored, so a signal raised while loading does not reach
        // applyLocale; start() applies the locale once explicitly.
        connect(m_localeProvider, &LocaleProvider::localeChanged, this, &QuorvelPlayerApp::applyLocale);
    }
    return m_localeProvider;
}

EPGProvider* QuorvelPlayerApp::epgProvider() {
    if (!m_epgProvider) {
        m_epgProvider = new EPGProvider(this);
        // The channel search also finds channels by the programme on air.
        connect(m_epgProvider, &EPGProvider::changed, this, [] { OnAirTitles::notifyChanged(); });
    }
    return m_epgProvider;
}

SubtitleStyleProvider* QuorvelPlayerApp::subtitleStyleProvider() {
    if (!m_subtitleStyleProvider) {
        m_subtitleStyleProvider = new SubtitleStyleProvider(this);
        // Not awaited: the overlay draws with the default style until it is loaded.
        QCoro::Task<> loading = m_subtitleStyleProvider->initialize();
    }
    return m_subtitleStyleProvider;
}

SubtitleTranslationProvider* QuorvelPlayerApp::subtitleTranslationProvider() {
    if (!m_subtitleTranslationProvider) {
        // The hosts are read from settings only once, when this holder is first created.
        m_subtitleTranslationProvider =
            new SubtitleTranslationProvider(TranslatorHosts::fromSettings(), this);
        m_subtitleTranslationProvider->initialize();
    }
    return m_subtitleTranslationProvider;
}

void QuorvelPlayerApp::supplyHolders() {
    ProviderInstance<ThemeProvider>::supply([this] { return themeProvider(); });
    ProviderInstance<LocaleProvider>::supply([this] { return localeProvider(); });
    ProviderInstance<EPGProvider>::supply([this] { return epgProvider(); });
    ProviderInstance<SubtitleStyleProvider>::supply([this] { return subtitleStyleProvider(); });
    ProviderInstance<SubtitleTranslationProvider>::supply([this] { return subtitleTranslationProvider(); });
}

void QuorvelPlayerApp::applyLocale() {
    // With the stored name "de", the default QLocale becomes German, ":/i18n/quorvel_de" is
    // loaded, and "qt_de" is loaded from Qt's translations path.
    const QString name = localeProvider()->effectiveLocaleName();
    QLocale::setDefault(QLocale(name));

    // Both translators are removed first, so switching to English leaves no older catalogue
    // installed, and reloading never installs the same translator twice.
    QCoreApplication::removeTranslator(&m_appTranslator);
    QCoreApplication::removeTranslator(&m_qtTranslator);
    // English is the source language: it needs no catalogue.
    if (name != QLatin1String("en")) {
        // A catalogue that fails to load is not installed, and its texts stay in English.
        if (m_appTranslator.load(QStringLiteral(":/i18n/quorvel_") + name))
            QCoreApplication::installTranslator(&m_appTranslator);
        if (m_qtTranslator.load(QStringLiteral("qt_") + name,
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&m_qtTranslator);
    }
    // The engine's language changes and its translated bindings are re-evaluated, so the visible
    // text changes without rebuilding the screens.
    m_engine.setUiLanguage(name);
    m_engine.retranslate();
}

void QuorvelPlayerApp::start(QQuickWindow* window) {
    // The getters must be in place before the root page loads, because its singletons resolve
    // through them; the language is applied before the first page is built.
    supplyHolders();
    applyLocale();
    // startRoot is looked up by name at run time, so the window must offer an invokable startRoot
    // that takes one variant.
    QMetaObject::invokeMethod(window, "startRoot",
                              Q_ARG(QVariant, QStringLiteral("qrc:/Quorvel/App/AppRoot.qml")));
}
