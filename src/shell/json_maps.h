#pragma once

#include "ordered_map.h"

#include <QString>

// JSON text <-> ordered maps. Reading is lenient about member values (see
// each function) but strict about the document: anything that is not a JSON
// object throws AppError with the parser's message.
namespace JsonMaps {

// Every member's value becomes text whatever its JSON type
// (numbers in shortest form, true/false/null as words, objects and arrays as compact JSON).
HeaderMap readStringMap(const QString& json);

// Every member's value must be a JSON string; anything else throws AppError.
HeaderMap readStrictStringMap(const QString& json);

// Members whose value is an array become the array items as text; others are dropped.
StringListMap readStringListMap(const QString& json);

QString write(const HeaderMap& map);
QString write(const StringListMap& map);

// Escaped and quoted JSON string literal.
QString quote(const QString& text);

} // namespace JsonMaps
