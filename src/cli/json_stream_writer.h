#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

// Writes JSON to a stdio stream as it goes, so output of any size needs
// only a small buffer. Strings are written as UTF-8; an unpaired surrogate
// is written as a \u escape. The caller keeps the structure valid.
class JsonStreamWriter {
public:
    explicit JsonStreamWriter(std::FILE* out);
    ~JsonStreamWriter();

    JsonStreamWriter(const JsonStreamWriter&) = delete;
    JsonStreamWriter& operator=(const JsonStreamWriter&) = delete;

    // Inline, as are the other small steps: a large output makes millions.
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // An object member's name; the next value is its value. A Latin-1 name
    // is written as it is: it must need no escaping.
    void key(QLatin1StringView name) {
        beforeValue();
        reserve(size_t(name.size()) + 3);
        char* out = m_data.get() + m_size;
        *out++ = '"';
        // Names are short: a plain loop beats a call to memcpy.
        for (const char c : name)
            *out++ = c;
        *out++ = '"';
        *out++ = ':';
        m_size = size_t(out - m_data.get());
        m_afterKey = true;
    }
    void key(QStringView name);

    void value(QStringView text);
    void value(const std::optional<QString>& text); // null when absent
    // Text given as UTF-8, written without a trip through UTF-16; false (and
    // nothing written) when it is not well-formed UTF-8.
    [[nodiscard]] bool utf8Value(QByteArrayView text);
    // utf8Value() for text already known to be well-formed UTF-8: not checked
    // again, and written many bytes at a time whatever the script.
    void wellFormedUtf8Value(QByteArrayView text);
    // wellFormedUtf8Value() for text followed by kReadAhead readable bytes
    // (of any value): reads past its end rather than byte by byte.
    static constexpr qsizetype kReadAhead = 16;
    void paddedUtf8Value(QByteArrayView text);
    void value(qint64 number);
    void value(bool flag);
    void null();

    // A line break before the next element or closing bracket (after the
    // comma), for output that reads line by line.
    void lineBreak();

    // Writes out what is buffered; false when the stream reported an error.
    bool flush();

private:
    static constexpr size_t kSpill = 1 << 16; // written out once this full
    static constexpr qsizetype kSlice = 4096; // string units escaped at a time
    static constexpr size_t kRoom = kSpill + 6 * kSlice + 64;

    void beforeValue() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        reserve(2);
        if (!m_hasElements.empty()) {
            if (m_hasElements.back())
                m_data[m_size++] = ',';
            m_hasElements.back() = 1;
        }
        if (m_breakPending) {
            m_data[m_size++] = '\n';
            m_breakPending = false;
        }
    }
    void open(char bracket) {
        beforeValue();
        reserve(1);
        m_data[m_size++] = bracket;
        m_hasElements.push_back(0);
    }
    void close(char bracket) {
        m_hasElements.pop_back();
        punctuation(bracket);
    }
    void punctuation(char c) {
        reserve(2);
        if (m_breakPending) {
            m_data[m_size++] = '\n';
            m_breakPending = false;
        }
        m_data[m_size++] = c;
    }
    void raw(const char* text, size_t size);
    void string(QStringView text);
    static char* escape(QStringView text, char* out);
    static char* escapeUtf8(const unsigned char* p, const unsigned char* end, char* out);
    static char* escapeWellFormedUtf8(const unsigned char* p, const unsigned char* end, char* out);
    static char* escapePaddedUtf8(const unsigned char* p, const unsigned char* end, char* out);
    void reserve(size_t bytes) {
        if (m_size + bytes > kRoom || m_size >= kSpill)
            spill();
    }
    void spill();

    std::FILE* m_out;
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    std::vector<char> m_hasElements; // per open container: 1 once it has one
    bool m_afterKey = false;
    bool m_breakPending = false;
    bool m_failed = false;
};
