#pragma once

#include "guide/epg_provider.h"
#include "provider_instance.h"
#include "shell/locale_provider.h"
#include "shell/settings_provider.h"
#include "shell/theme_provider.h"
#include "subtitles/subtitle_style_provider.h"
#include "translation/subtitle_translation_provider.h"

#include <QtQml/qqmlregistration.h>

// The shared state holders live in libraries without QML; they are made
// known to QML here, in the Quorvel.Providers module, as singletons whose
// instance comes from ProviderInstance.
//
// Another holder: its library runs qt_extract_metatypes and is linked by
// quorvel_ui_providers; the holder is default-constructible (the instance of
// a screen tested on its own); add a struct like the ones below; its owner
// calls ProviderInstance<Holder>::supply before QML first reads it.

struct ThemeProviderForeign {
    Q_GADGET
    QML_FOREIGN(ThemeProvider)
    QML_NAMED_ELEMENT(ThemeProvider)
    QML_SINGLETON

public:
    static ThemeProvider* create(QQmlEngine* qml, QJSEngine* js) {
        return ProviderInstance<ThemeProvider>::create(qml, js);
    }
};

struct LocaleProviderForeign {
    Q_GADGET
    QML_FOREIGN(LocaleProvider)
    QML_NAMED_ELEMENT(LocaleProvider)
    QML_SINGLETON

public:
    static LocaleProvider* create(QQmlEngine* qml, QJSEngine* js) {
        return ProviderInstance<LocaleProvider>::create(qml, js);
    }
};

struct EPGProviderForeign {
    Q_GADGET
    QML_FOREIGN(EPGProvider)
    QML_NAMED_ELEMENT(EPGProvider)
    QML_SINGLETON

public:
    static EPGProvider* create(QQmlEngine* qml, QJSEngine* js) {
        return ProviderInstance<EPGProvider>::create(qml, js);
    }
};

struct SubtitleStyleProviderForeign {
    Q_GADGET
    QML_FOREIGN(SubtitleStyleProvider)
    QML_NAMED_ELEMENT(SubtitleStyleProvider)
    QML_SINGLETON

public:
    static SubtitleStyleProvider* create(QQmlEngine* qml, QJSEngine* js) {
        return ProviderInstance<SubtitleStyleProvider>::create(qml, js);
    }
};

struct SubtitleTranslationProviderForeign {
    Q_GADGET
    QML_FOREIGN(SubtitleTranslationProvider)
    QML_NAMED_ELEMENT(SubtitleTranslationProvider)
    QML_SINGLETON

public:
    static SubtitleTranslationProvider* create(QQmlEngine* qml, QJSEngine* js) {
        return ProviderInstance<SubtitleTranslationProvider>::create(qml, js);
    }
};

// The settings are one store for the whole process, so their holder is too.
struct SettingsProviderForeign {
    Q_GADGET
    QML_FOREIGN(SettingsProvider)
    QML_NAMED_ELEMENT(SettingsProvider)
    QML_SINGLETON

public:
    static SettingsProvider* create(QQmlEngine*, QJSEngine*) {
        SettingsProvider* holder = &SettingsProvider::instance();
        QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
        return holder;
    }
};
