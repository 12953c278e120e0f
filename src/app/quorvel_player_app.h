#pragma once

#include <QObject>
#include <QTranslator>

class QQmlEngine;
class QQuickWindow;
class ThemeProvider;
class LocaleProvider;
class EPGProvider;
class SubtitleStyleProvider;
class SubtitleTranslationProvider;

// The application root: owns the shared state holders (each created the
// first time a screen asks for it), applies theme and language, and shows
// the home page in the window.
class QuorvelPlayerApp : public QObject {
    Q_OBJECT

public:
    explicit QuorvelPlayerApp(QQmlEngine& engine, QObject* parent = nullptr);
    ~QuorvelPlayerApp() override;

    ThemeProvider* themeProvider();
    LocaleProvider* localeProvider();
    EPGProvider* epgProvider();
    SubtitleStyleProvider* subtitleStyleProvider();
    SubtitleTranslationProvider* subtitleTranslationProvider();

    // Builds the screens inside the window.
    void start(QQuickWindow* window);

private:
    // QML's singletons of Quorvel.Providers are this root's holders.
    void supplyHolders();
    void applyLocale();

    QQmlEngine& m_engine;
    ThemeProvider* m_themeProvider = nullptr;
    LocaleProvider* m_localeProvider = nullptr;
    EPGProvider* m_epgProvider = nullptr;
    SubtitleStyleProvider* m_subtitleStyleProvider = nullptr;
    SubtitleTranslationProvider* m_subtitleTranslationProvider = nullptr;
    QTranslator m_appTranslator;
    QTranslator m_qtTranslator;
};
