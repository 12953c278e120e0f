#pragma once

#include <QString>
#include <QUrl>

// Where each service is reached. The defaults are the services' own hosts;
// tests point them at loopback fakes.
struct TranslatorHosts {
    // Google: the translation web endpoint ("/translate_a/single").
    QUrl googleApi{QStringLiteral("https://translate.googleapis.com")};
    // Bing: the China home page used to discover the host, the global host
    // used otherwise, and the scheme of the translator pages.
    QUrl bingChinaHomePage{QStringLiteral("http://cn.bing.com/")};
    QString bingGlobalHost{QStringLiteral("www.bing.com")};
    QString bingScheme{QStringLiteral("https")};
    // Baidu: the web translation site's root.
    QUrl baiduSite{QStringLiteral("https://fanyi.baidu.com")};
    // Youdao: the dictionary host that serves keys and translations, and the
    // web translation site named as the referrer.
    QUrl youdaoDictionary{QStringLiteral("https://dict.youdao.com")};
    QUrl youdaoWebSite{QStringLiteral("https://fanyi.youdao.com")};

    // The defaults with any host the settings name instead ("translator_google_api",
    // "translator_bing_china_home", "translator_bing_global_host", "translator_bing_scheme",
    // "translator_baidu_site", "translator_youdao_dictionary", "translator_youdao_web"), for
    // a mirror or a stand-in. Needs SettingsService initialised.
    static TranslatorHosts fromSettings();
};
