#pragma once

#include "translator_hosts.h"
#include "translator_interface.h"

#include <QObject>
#include <map>
#include <memory>

class QNetworkAccessManager;

// Picks the translator of a provider and refuses what it cannot serve.
class TranslationService : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kTimeout{10};

    explicit TranslationService(TranslatorHosts hosts = {}, QObject* parent = nullptr);
    ~TranslationService() override;

    // Fresh translators for google, bing, baidu and youdao.
    void initialize();
    QCoro::Task<TranslationResult> translate(TranslationProvider provider, QString from, QString to,
                                             QString text);

    // Replaces the translator of its provider (tests).
    void setTranslatorForTesting(std::unique_ptr<TranslatorInterface> translator);

private:
    TranslatorHosts m_hosts;
    QNetworkAccessManager* m_client;
    std::map<TranslationProvider, std::unique_ptr<TranslatorInterface>> m_translators;
};
