/*
 * Builds the service addresses from the defaults, replacing each one for which the settings give a
 * usable value. A setting that is missing, empty or rejected keeps the default without any
 * message.
 */
#include "translator_hosts.h"

#include "shell/settings_service.h"

namespace {

void readUrl(const char* key, QUrl& into) {
    if (const auto value = SettingsService::getString(QString::fromLatin1(key)); value && !value->isEmpty()) {
        const QUrl url(*value);
        // Only a full web address may stand in for a service.
        if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty())
            into = url;
    }
}

void readText(const char* key, QString& into) {
    if (const auto value = SettingsService::getString(QString::fromLatin1(key)); value && !value->isEmpty())
        into = *value;
}

} // namespace

TranslatorHosts TranslatorHosts::fromSettings() {
    TranslatorHosts hosts;
    readUrl("translator_google_api", hosts.googleApi);
    readUrl("translator_bing_china_home", hosts.bingChinaHomePage);
    readText("translator_bing_global_host", hosts.bingGlobalHost);
    // The scheme must be exactly "http" or "https"; an absent setting compares unequal to both and
    // leaves "https".
    if (const auto scheme = SettingsService::getString(QStringLiteral("translator_bing_scheme"));
        scheme == u"http" || scheme == u"https")
        hosts.bingScheme = *scheme;
    readUrl("translator_baidu_site", hosts.baiduSite);
    readUrl("translator_youdao_dictionary", hosts.youdaoDictionary);
    readUrl("translator_youdao_web", hosts.youdaoWebSite);
    return hosts;
}
