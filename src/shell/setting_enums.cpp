/*
 * Converts each settings enumeration to and from its stored text through a small value/name table,
 * one per enumeration. Writers take the table's name, and readers search the table and take a
 * per-enumeration default for any text not found.
 */
#include "setting_enums.h"

#include <array>
#include <utility>

namespace {

// Linear scan; a value missing from the table, such as an out-of-range cast, yields an empty
// string.
template <typename E, std::size_t N>
QString nameOf(const std::array<std::pair<E, const char*>, N>& table, E value) {
    for (const auto& [v, name] : table)
        if (v == value)
            return QString::fromLatin1(name);
    return {};
}

// Matching is exact and case-sensitive, so "Dark" or an empty string gives the fallback, not
// ThemeMode::dark.
template <typename E, std::size_t N>
E valueOf(const std::array<std::pair<E, const char*>, N>& table, const QString& name, E fallback) {
    for (const auto& [v, n] : table)
        if (name == QLatin1String(n))
            return v;
    return fallback;
}

// These names are the stored text, so renaming one leaves values already saved under the old name
// reading as the fallback.
constexpr std::array<std::pair<ThemeMode, const char*>, 3> kThemes{
    {{ThemeMode::system, "system"}, {ThemeMode::light, "light"}, {ThemeMode::dark, "dark"}}};
constexpr std::array<std::pair<PlayerEngine, const char*>, 2> kEngines{
    {{PlayerEngine::mediaKit, "mediaKit"}, {PlayerEngine::vlc, "vlc"}}};
constexpr std::array<std::pair<SubtitleTranslationRenderMode, const char*>, 2> kRenderModes{
    {{SubtitleTranslationRenderMode::bilingual, "bilingual"},
     {SubtitleTranslationRenderMode::replace, "replace"}}};
constexpr std::array<std::pair<TranslationProvider, const char*>, 8> kProviders{{
    {TranslationProvider::none, "none"},
    {TranslationProvider::google, "google"},
    {TranslationProvider::bing, "bing"},
    {TranslationProvider::baidu, "baidu"},
    {TranslationProvider::youdao, "youdao"},
    {TranslationProvider::yandex, "yandex"},
    {TranslationProvider::deepl, "deepl"},
    {TranslationProvider::libretranslate, "libretranslate"},
}};

} // namespace

QString toName(ThemeMode mode) {
    return nameOf(kThemes, mode);
}
QString toName(PlayerEngine engine) {
    return nameOf(kEngines, engine);
}
QString toName(SubtitleTranslationRenderMode mode) {
    return nameOf(kRenderModes, mode);
}
QString toName(TranslationProvider provider) {
    return nameOf(kProviders, provider);
}

ThemeMode themeModeFromName(const QString& name) {
    return valueOf(kThemes, name, ThemeMode::system);
}
PlayerEngine playerEngineFromName(const QString& name) {
    return valueOf(kEngines, name, PlayerEngine::mediaKit);
}
SubtitleTranslationRenderMode renderModeFromName(const QString& name) {
    return valueOf(kRenderModes, name, SubtitleTranslationRenderMode::bilingual);
}
// The fallback is google, not none, so a missing or unknown provider name reads as google; only
// the exact text "none" gives TranslationProvider::none.
TranslationProvider translationProviderFromName(const QString& name) {
    return valueOf(kProviders, name, TranslationProvider::google);
}
