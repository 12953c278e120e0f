/*
 * Owns one network client shared by all translators, with cookies disabled and the proxy taken
 * from the environment, and a map from provider to translator. initialize fills the map and tests
 * may overwrite entries. translate checks the provider and the language pair, then calls the
 * translator's own translate with a ten-second limit, logs only the size of the text, and passes
 * the result on unchanged. Every refusal comes back as an error result, not an exception.
 * initialize has to run before translate; otherwise every real provider reports as not available.
 */
#include "translation_service.h"

#include "baidu_translator.h"
#include "bing_translator.h"
#include "google_translator.h"
#include "playlist/http_proxy_factory.h"
#include "shell/logger_service.h"
#include "youdao_translator.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace {

// The services get no cookies but the ones a translator sends itself.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Returning nothing here, and storing no cookie below, keeps the jar empty; a Cookie header a
    // translator sets on its own request is not touched.
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

const QString kTag = QStringLiteral("[Translation] ");

} // namespace

TranslationService::TranslationService(TranslatorHosts hosts, QObject* parent)
    : QObject(parent)
    , m_hosts(std::move(hosts))
    , m_client(new QNetworkAccessManager(this)) {
    // The jar is parented to the client, so it is freed with it.
    m_client->setCookieJar(new NoCookies(m_client));
    // The environment's proxy rule, as the other clients of the program use.
    m_client->setProxyFactory(new HttpProxyFactory(std::nullopt));
}

TranslationService::~TranslationService() = default;

void TranslationService::initialize() {
    // Clearing first means a second call replaces every translator, including any put in by
    // setTranslatorForTesting.
    m_translators.clear();
    m_translators[TranslationProvider::google] =
        std::make_unique<GoogleTranslator>(m_client, m_hosts.googleApi);
    m_translators[TranslationProvider::bing] = std::make_unique<BingTranslator>(
        m_client, m_hosts.bingChinaHomePage, m_hosts.bingGlobalHost, m_hosts.bingScheme);
    m_translators[TranslationProvider::baidu] =
        std::make_unique<BaiduTranslator>(m_client, m_hosts.baiduSite);
    m_translators[TranslationProvider::youdao] =
        std::make_unique<YoudaoTranslator>(m_client, m_hosts.youdaoDictionary, m_hosts.youdaoWebSite);
}

// The translator's own provider() picks the slot, so a fake reporting bing replaces the Bing
// translator; the pointer must not be null.
void TranslationService::setTranslatorForTesting(std::unique_ptr<TranslatorInterface> translator) {
    const TranslationProvider provider = translator->provider();
    m_translators[provider] = std::move(translator);
}

QCoro::Task<TranslationResult> TranslationService::translate(TranslationProvider provider, QString from,
                                                             QString to, QString text) {
    // none is refused before the map is consulted, even if a translator reporting none had been
    // inserted.
    if (provider == TranslationProvider::none)
        co_return TranslationResult::fromError(QStringLiteral("Translation is disabled"), provider);
    const auto found = m_translators.find(provider);
    if (found == m_translators.end())
        co_return TranslationResult::fromError(QStringLiteral("Provider not available: ") + toName(provider),
                                               provider);
    TranslatorInterface* translator = found->second.get();
    // Each translator checks the codes after its own mapping, e.g. Youdao accepts "zh" because it
    // maps it to "zh-CHS".
    if (!translator->supportsLanguagePair(from, to))
        co_return TranslationResult::fromError(
            QStringLiteral("Language pair not supported: %1 -> %2").arg(from, to), provider);
    // Subtitles can be personal: only their size reaches the log.
    LoggerService::d(
        kTag +
        QStringLiteral("%1: %2 characters, %3 -> %4").arg(toName(provider)).arg(text.size()).arg(from, to));
    // kTimeout converts to milliseconds on the way in: 10 s becomes 10000 ms.
    QCoro::Task<TranslationResult> translating = translator->translate(from, to, text, kTimeout);
    TranslationResult result = co_await translating;
    if (result.isError())
        LoggerService::w(kTag + toName(provider) + QStringLiteral(" failed: ") + *result.error());
    co_return result;
}
