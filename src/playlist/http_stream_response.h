#pragma once

#include "shell/ordered_map.h"

#include <QNetworkReply>
#include <memory>

// An HTTP response whose status and headers have arrived and whose body is
// read from the reply as it comes (readyRead, then finished). The headers
// follow the same rule as HttpResponse.
struct HttpStreamResponse {
    struct DeleteLater {
        void operator()(QNetworkReply* reply) const {
            if (reply)
                reply->deleteLater();
        }
    };

    int statusCode = 0;
    HeaderMap headers;
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
};
