#pragma once

#include "translation_result.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>

// One online translation service. translate() never throws: every failure
// comes back as an error result.
class TranslatorInterface {
public:
    virtual ~TranslatorInterface() = default;

    virtual TranslationProvider provider() const = 0;
    virtual QCoro::Task<TranslationResult> translate(QString from, QString to, QString text,
                                                     std::chrono::milliseconds timeout) = 0;
    virtual bool supportsLanguagePair(const QString& from, const QString& to) const = 0;
    virtual QStringList getSupportedLanguages() const = 0;

    bool isValidLanguageCode(const QString& code) const {
        return code == QLatin1String("auto") || getSupportedLanguages().contains(code);
    }

protected:
    // The same check for every service, on the codes after its own mapping.
    bool supportsNormalisedPair(const QString& from, const QString& to, QLatin1StringView autoCode) const {
        return (from == autoCode || isValidLanguageCode(from)) && isValidLanguageCode(to);
    }
};
