/*
 * Keeps one QSettings INI store in a file-scope pointer that initialize() fills; every accessor
 * goes through checkedStore(), so nothing reads or writes before that call. Values are stored as
 * text: enums by their table name, and header maps and the EPG mapping as JSON through JsonMaps.
 * Each write or removal is synced to disk at once and then reported to SettingsProvider, which
 * passes it on to listeners. Unchanged writes and removals of absent keys stay silent.
 */
#include "settings_service.h"

#include "app_error.h"
#include "json_maps.h"
#include "logger_service.h"
#include "path_service.h"
#include "settings_provider.h"

#include <QSettings>
#include <QStringList>
#include <memory>

namespace {

namespace Keys {
// These strings are the key names in the file and must match the keys SettingsProvider maps to
// signals.
const QString themeMode = QStringLiteral("theme_mode");
const QString locale = QStringLiteral("locale");
const QString playerEngine = QStringLiteral("player_engine");
const QString globalUserAgent = QStringLiteral("global_user_agent");
const QString globalHeaders = QStringLiteral("global_headers");
const QString globalEpgUrl = QStringLiteral("global_epg_url");
const QString globalEpgHeaders = QStringLiteral("global_epg_headers");
const QString globalEpgUserAgent = QStringLiteral("global_epg_user_agent");
const QString customEpgMapping = QStringLiteral("custom_epg_mapping");
const QString renderMode = QStringLiteral("subtitle_translation_render_mode");
const QString provider = QStringLiteral("subtitle_translation_provider");
const QString targetLanguage = QStringLiteral("subtitle_translation_target_language");
} // namespace Keys

// Owns the store; null before initialize() and after resetForTesting().
std::unique_ptr<QSettings> g_store;

QSettings& checkedStore() {
    if (!g_store)
        throw AppError(QStringLiteral("SettingsService not initialized. Call initialize() first."));
    return *g_store;
}

std::optional<QString> read(const QString& key) {
    QSettings& s = checkedStore();
    if (!s.contains(key))
        return std::nullopt;
    const QVariant v = s.value(key);
    // A hand-edited INI value with unquoted commas reads back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

// Listeners hear of a key only when its stored value really changed.
void write(const QString& key, const QString& value) {
    QSettings& s = checkedStore();
    // The comparison uses the same list-joining read, so a hand-edited list value equal to the
    // joined text counts as unchanged.
    if (s.contains(key) && read(key) == value)
        return;
    s.setValue(key, value);
    // sync() runs before announce(), so the file already holds the value when listeners run.
    s.sync();
    SettingsProvider::announce(key);
}

// Removing a key that is not stored neither touches the file nor announces.
void remove(const QString& key) {
    QSettings& s = checkedStore();
    if (!s.contains(key))
        return;
    s.remove(key);
    s.sync();
    SettingsProvider::announce(key);
}

HeaderMap readHeaderMap(const QString& key, const QString& failureMessage) {
    const auto json = read(key);
    if (!json)
        return {};
    // A value that fails to decode is logged and read as an empty map; the stored text stays as it
    // is until the next write.
    try {
        return JsonMaps::readStringMap(*json);
    } catch (const AppError& error) {
        LoggerService::e(failureMessage, error.message());
        return {};
    }
}

} // namespace

void SettingsService::initialize() {
    const QString file = PathService::getSettingsDirectory() + QStringLiteral("/quorvel_player.ini");
    auto store = std::make_unique<QSettings>(file, QSettings::IniFormat);
    // The new store replaces g_store only after its status check, so a failed open throws and
    // leaves the previous state untouched.
    if (store->status() != QSettings::NoError)
        throw AppError(QStringLiteral("Cannot open settings store: ") + file);
    g_store = std::move(store);
    LoggerService::i(QStringLiteral("SettingsService initialized. Root directory: ") +
                     PathService::getSettingsDirectory());
}

bool SettingsService::isInitialized() {
    return g_store != nullptr;
}

QSettings& SettingsService::store() {
    return checkedStore();
}

void SettingsService::resetForTesting() {
    g_store.reset();
}

ThemeMode SettingsService::getThemeMode() {
    // A missing key reads as "", which themeModeFromName maps to system; each enum getter gets its
    // default the same way.
    return themeModeFromName(read(Keys::themeMode).value_or(QString()));
}

std::optional<QString> SettingsService::getLocale() {
    return read(Keys::locale);
}

PlayerEngine SettingsService::getPlayerEngine() {
    return playerEngineFromName(read(Keys::playerEngine).value_or(QString()));
}

HeaderMap SettingsService::getGlobalHeaders() {
    return readHeaderMap(Keys::globalHeaders, QStringLiteral("Failed to decode global headers"));
}

std::optional<QString> SettingsService::getGlobalUserAgent() {
    return read(Keys::globalUserAgent);
}
std::optional<QString> SettingsService::getGlobalEPGUrl() {
    return read(Keys::globalEpgUrl);
}

HeaderMap SettingsService::getGlobalEPGHeaders() {
    return readHeaderMap(Keys::globalEpgHeaders, QStringLiteral("Failed to decode global EPG headers"));
}

std::optional<QString> SettingsService::getGlobalEPGUserAgent() {
    return read(Keys::globalEpgUserAgent);
}

StringListMap SettingsService::getCustomEPGMapping() {
    const auto json = read(Keys::customEpgMapping);
    if (!json)
        return {};
    try {
        return JsonMaps::readStringListMap(*json);
    } catch (const AppError& error) {
        LoggerService::e(QStringLiteral("Failed to decode custom EPG mapping"), error.message());
        return {};
    }
}

SubtitleTranslationRenderMode SettingsService::getSubtitleTranslationRenderMode() {
    return renderModeFromName(read(Keys::renderMode).value_or(QString()));
}

TranslationProvider SettingsService::getSubtitleTranslationProvider() {
    return translationProviderFromName(read(Keys::provider).value_or(QString()));
}

QString SettingsService::getSubtitleTranslationTargetLanguage() {
    return read(Keys::targetLanguage).value_or(QStringLiteral("en"));
}

std::optional<QString> SettingsService::getString(const QString& key) {
    return read(key);
}

void SettingsService::setThemeMode(ThemeMode mode) {
    write(Keys::themeMode, toName(mode));
}

// Unlike the EPG setters, an empty locale string is stored as it is; only nullopt removes the key.
void SettingsService::setLocale(const std::optional<QString>& value) {
    if (value)
        write(Keys::locale, *value);
    else
        remove(Keys::locale);
}

void SettingsService::setPlayerEngine(PlayerEngine engine) {
    write(Keys::playerEngine, toName(engine));
}

void SettingsService::setGlobalEPGUrl(const std::optional<QString>& value) {
    // Both nullopt and "" remove the key, so no empty URL is ever written here.
    if (value && !value->isEmpty())
        write(Keys::globalEpgUrl, *value);
    else
        remove(Keys::globalEpgUrl);
}

void SettingsService::setGlobalEPGUserAgent(const std::optional<QString>& value) {
    if (value && !value->isEmpty())
        write(Keys::globalEpgUserAgent, *value);
    else
        remove(Keys::globalEpgUserAgent);
}

void SettingsService::setGlobalEPGHeaders(const std::optional<HeaderMap>& map) {
    if (map && !map->isEmpty())
        write(Keys::globalEpgHeaders, JsonMaps::write(*map));
    else
        remove(Keys::globalEpgHeaders);
}

// Always writes, even for an empty map, so an empty mapping is stored as whatever JsonMaps::write
// produces rather than removed.
void SettingsService::setCustomEPGMapping(const StringListMap& map) {
    write(Keys::customEpgMapping, JsonMaps::write(map));
}

// Read-modify-write of the whole mapping: an existing key keeps its position with the new list. If
// the stored text fails to decode, the read gives an empty map, so the write replaces it with this
// single entry.
void SettingsService::addEPGMapping(const QString& key, const QStringList& list) {
    StringListMap mapping = getCustomEPGMapping();
    mapping.insert(key, list);
    setCustomEPGMapping(mapping);
}

// Removing an absent key still rewrites, but write() stays silent when the encoded text is
// unchanged.
void SettingsService::removeEPGMapping(const QString& key) {
    StringListMap mapping = getCustomEPGMapping();
    mapping.remove(key);
    setCustomEPGMapping(mapping);
}

void SettingsService::setSubtitleTranslationRenderMode(SubtitleTranslationRenderMode mode) {
    write(Keys::renderMode, toName(mode));
}

void SettingsService::setSubtitleTranslationProvider(TranslationProvider provider) {
    write(Keys::provider, toName(provider));
}

void SettingsService::setSubtitleTranslationTargetLanguage(const QString& code) {
    write(Keys::targetLanguage, code);
}

void SettingsService::setString(const QString& key, const QString& value) {
    write(key, value);
}
