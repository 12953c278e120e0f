#pragma once

#include "shell/ordered_map.h"

#include <QByteArray>

// A complete HTTP response. The headers never include Content-Encoding (the
// body is already decoded) nor, for a decoded body, the encoded Content-Length.
struct HttpResponse {
    int statusCode = 0;
    HeaderMap headers;
    QByteArray body;
};
