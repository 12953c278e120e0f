#pragma once

#include <QString>

// Enumerations stored in the settings by their value name.

enum class ThemeMode { system, light, dark };
enum class PlayerEngine { mediaKit, vlc };
enum class SubtitleTranslationRenderMode { bilingual, replace };
enum class TranslationProvider { none, google, bing, baidu, youdao, yandex, deepl, libretranslate };

QString toName(ThemeMode mode);
QString toName(PlayerEngine engine);
QString toName(SubtitleTranslationRenderMode mode);
QString toName(TranslationProvider provider);

// Lenient readers: unknown text falls back to the default the settings table gives.
ThemeMode themeModeFromName(const QString& name);
PlayerEngine playerEngineFromName(const QString& name);
SubtitleTranslationRenderMode renderModeFromName(const QString& name);
TranslationProvider translationProviderFromName(const QString& name);
