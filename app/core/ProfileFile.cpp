#include "app/core/ProfileFile.h"

#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace profile_file {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Escapes that stand for one character. The reader also takes "\?" and
// "\'"; the writer leaves those two as they are.
constexpr std::pair<char, char16_t> kNamedEscapes[] = {
    {'a', u'\a'}, {'b', u'\b'}, {'f', u'\f'},  {'n', u'\n'}, {'r', u'\r'}, {'t', u'\t'},
    {'v', u'\v'}, {'"', u'"'},  {'\\', u'\\'}, {'?', u'?'},  {'\'', u'\''}};
constexpr std::size_t kWrittenEscapes = 9;

// One entry of the text: from its first byte that is not blank to the end of
// its line. A line end inside quotes or after a backslash belongs to the
// entry; a ';' outside quotes starts a comment that runs to the line's end.
// equals is the entry's first '=' outside quotes, or -1.
bool NextEntry(QByteArrayView data, qsizetype& pos, QByteArrayView& entry, qsizetype& equals) {
    const qsizetype n = data.size();
    for (;;) {
        while (pos < n && IsBlank(data[pos]))
            ++pos;
        if (pos == n)
            return false;
        if (data[pos] != ';')
            break;
        while (pos < n && !IsLineEnd(data[pos]))
            ++pos;
    }
    const qsizetype start = pos;
    equals = -1;
    bool quoted = false;
    while (pos < n) {
        const char c = data[pos];
        if (c == '\\') {
            pos += 2;
            // "\r\n" and "\n\r" after a backslash are one line end.
            if (pos < n && IsLineEnd(data[pos - 1]) && IsLineEnd(data[pos]) &&
                data[pos] != data[pos - 1])
                ++pos;
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '=' && equals < 0)
                equals = pos - start;
            else if (IsLineEnd(c) || c == ';')
                break;
        }
        ++pos;
    }
    pos = std::min(pos, n);
    entry = data.sliced(start, pos - start);
    return true;
}

// A section or key name: '\' stands for '/', %XX for a character up to 0xFF
// and %UXXXX for any other; the rest is UTF-8.
QString UnescapedKey(QByteArrayView key) {
    QString result;
    qsizetype plain = 0;
    const auto flush = [&](qsizetype end) {
        if (end > plain)
            result += QString::fromUtf8(key.sliced(plain, end - plain));
    };
    for (qsizetype i = 0; i < key.size();) {
        const char c = key[i];
        if (c == '\\') {
            flush(i);
            result += u'/';
            plain = ++i;
            continue;
        }
        if (c == '%') {
            const bool wide = i + 1 < key.size() && key[i + 1] == 'U';
            const qsizetype first = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            int code = 0;
            bool ok = first + digits <= key.size();
            for (qsizetype d = 0; ok && d < digits; ++d) {
                const int v = HexValue(key[first + d]);
                ok = v >= 0;
                code = code * 16 + v;
            }
            if (ok) {
                flush(i);
                result += QChar(static_cast<char16_t>(code));
                i = first + digits;
                plain = i;
                continue;
            }
        }
        ++i;
    }
    flush(key.size());
    return result;
}

QByteArrayView Trimmed(QByteArrayView text) {
    while (!text.empty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.empty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

void ChopTrailingSpaces(QString& text, qsizetype limit) {
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
}

// A value's text with its quotes and escapes resolved. Returns false when
// a ',' outside quotes makes it a list.
bool UnescapedValue(QByteArrayView value, QString& result) {
    const qsizetype n = value.size();
    qsizetype i = 0;
    bool quoted = false;
    bool anyQuotes = false;
    // Spaces an escape wrote are the value's own: only those after it go.
    qsizetype keep = 0;
    const auto skipSpaces = [&] {
        while (i < n && (value[i] == ' ' || value[i] == '\t'))
            ++i;
    };
    skipSpaces();
    while (i < n) {
        const char c = value[i];
        if (c == '\\') {
            if (++i >= n)
                break;
            const char e = value[i++];
            bool named = false;
            for (const auto& [letter, code] : kNamedEscapes)
                if (e == letter) {
                    result += QChar(code);
                    named = true;
                    break;
                }
            if (!named) {
                if (e == 'x' || (e >= '0' && e <= '7')) {
                    const int base = e == 'x' ? 16 : 8;
                    std::uint32_t code = e == 'x' ? 0 : std::uint32_t(e - '0');
                    bool any = e != 'x';
                    for (; i < n; ++i) {
                        const int v =
                            base == 16 ? HexValue(value[i])
                                       : (value[i] >= '0' && value[i] <= '7' ? value[i] - '0' : -1);
                        if (v < 0)
                            break;
                        code = (code * base + std::uint32_t(v)) & 0xFFFFFFu;
                        any = true;
                    }
                    if (any)
                        result += QChar(static_cast<char16_t>(code & 0xFFFF));
                } else if (IsLineEnd(e) && i < n && IsLineEnd(value[i]) && value[i] != e) {
                    ++i; // a line continued
                }
                // Any other escaped character is dropped.
            }
            keep = result.size();
            continue;
        }
        if (c == '"') {
            ++i;
            anyQuotes = true;
            quoted = !quoted;
            if (!quoted)
                skipSpaces();
            continue;
        }
        if (c == ',' && !quoted)
            return false;
        qsizetype j = i + 1;
        while (j < n && value[j] != '\\' && value[j] != '"' && value[j] != ',')
            ++j;
        result += QString::fromUtf8(value.sliced(i, j - i));
        i = j;
    }
    if (!anyQuotes)
        ChopTrailingSpaces(result, keep);
    return true;
}

bool EnclosedIn(const QString& text, QLatin1StringView opening) {
    return text.startsWith(opening) && text.endsWith(u')');
}

// A value kept as its text is written back as it stood, so it must end
// outside quotes and escapes: otherwise it would run on into the next line.
bool Closed(QByteArrayView raw) {
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\') {
            if (i + 1 == raw.size() || (i + 2 == raw.size() && IsLineEnd(raw[i + 1])))
                return false;
            ++i;
        } else if (raw[i] == '"') {
            quoted = !quoted;
        }
    }
    return !quoted;
}

std::optional<QVariant> Kept(QByteArrayView raw) {
    if (!Closed(raw))
        return std::nullopt;
    return QVariant::fromValue(KeptText{raw.toByteArray()});
}

std::optional<QVariant> ValueOf(QByteArrayView raw) {
    QString text;
    if (!UnescapedValue(raw, text))
        return Kept(raw);
    if (!text.startsWith(u'@'))
        return QVariant(text);
    if (text.startsWith(QLatin1StringView("@@")))
        return QVariant(text.mid(1));
    if (EnclosedIn(text, QLatin1StringView("@ByteArray(")))
        return QVariant(QStringView(text).sliced(11, text.size() - 12).toLatin1());
    if (EnclosedIn(text, QLatin1StringView("@String(")))
        return QVariant(text.mid(8, text.size() - 9));
    if (text == QLatin1StringView("@Invalid()"))
        return QVariant();
    for (const char* kind : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
        if (EnclosedIn(text, QLatin1StringView(kind)))
            return Kept(raw);
    return QVariant(text);
}

const char kHexDigits[] = "0123456789ABCDEF";

void AppendEscapedKey(const QString& key, QByteArray& out) {
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHexDigits[(c >> shift) & 15];
        }
    }
}

// A value as the INI reader takes it back: quoted when it holds ';', ',' or
// '=' or starts or ends with a space; control characters, byte-order marks
// (and, outside text, anything past ASCII) as escapes.
void AppendEscapedValue(const QString& value, bool text, QByteArray& out) {
    const qsizetype start = out.size();
    bool quote = false;
    bool escapeHexDigit = false;
    qsizetype run = -1; // start of characters copied as they are
    const auto flush = [&](qsizetype end) {
        if (run >= 0)
            out += QStringView(value).sliced(run, end - run).toUtf8();
        run = -1;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == u';' || c == u',' || c == u'=')
            quote = true;
        const bool hexDigit = HexValue(c < 0x80 ? char(c) : 'g') >= 0;
        if (escapeHexDigit && hexDigit) {
            // A digit after a \x or \0 escape would join it.
            flush(i);
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        const auto* named = std::find_if(kNamedEscapes, kNamedEscapes + kWrittenEscapes,
                                         [c](const auto& escape) { return escape.second == c; });
        if (named != kNamedEscapes + kWrittenEscapes) {
            flush(i);
            out += '\\';
            out += named->first;
        } else if (c == 0) {
            flush(i);
            out += "\\0";
            escapeHexDigit = true;
        } else if (c <= 0x1F || (c >= 0x7F && !text) || c == 0xFEFF) {
            // A byte-order mark as it stands would be dropped by the reader.
            flush(i);
            out += "\\x" + QByteArray::number(c, 16);
            escapeHexDigit = true;
        } else if (run < 0) {
            run = i;
        }
    }
    flush(value.size());
    if (quote || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void AppendValue(const QVariant& value, QByteArray& out) {
    if (value.metaType() == QMetaType::fromType<KeptText>()) {
        out += value.value<KeptText>().text;
        return;
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        out += "@Invalid()";
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        AppendEscapedValue(QLatin1StringView("@ByteArray(") + QString::fromLatin1(bytes) + u')',
                           false, out);
        return;
    }
    default: {
        QString text = value.toString();
        if (text.contains(QChar(0)))
            text = QLatin1StringView("@String(") + text + u')';
        else if (text.startsWith(u'@'))
            text.prepend(u'@');
        AppendEscapedValue(text, true, out);
        return;
    }
    }
}

bool ReadDevice(QIODevice& device, QSettings::SettingsMap& map) {
    map = Parse(device.readAll());
    // What could not be read is passed over, as the INI reader does; a
    // false here would have the store drop every key it read.
    return true;
}

bool WriteDevice(QIODevice& device, const QSettings::SettingsMap& map) {
    const QByteArray text = Compose(map);
    return device.write(text) == text.size();
}

} // namespace

QSettings::SettingsMap Parse(QByteArrayView data) {
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    QSettings::SettingsMap map;
    QString section;
    qsizetype pos = 0;
    QByteArrayView entry;
    qsizetype equals = -1;
    while (NextEntry(data, pos, entry, equals)) {
        if (entry.front() == '[') {
            qsizetype close = entry.indexOf(']');
            if (close < 0)
                close = entry.size();
            const QByteArrayView name = Trimmed(entry.sliced(1, close - 1));
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1)) + u'/';
            else
                section = UnescapedKey(name) + u'/';
            continue;
        }
        if (equals < 0)
            continue;
        QByteArrayView key = entry.first(equals);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.chop(1);
        // The store looks a key up without empty parts ("a//b/" is "a/b").
        const QString name =
            (section + UnescapedKey(key)).split(u'/', Qt::SkipEmptyParts).join(u'/');
        if (name.isEmpty())
            continue;
        if (auto value = ValueOf(entry.sliced(equals + 1)))
            map.insert(name, *std::move(value));
    }
    return map;
}

QByteArray Compose(const QSettings::SettingsMap& map) {
    // Keys without a section come first, under [General].
    std::map<QString, std::vector<std::pair<QString, const QVariant*>>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        if (slash < 0)
            sections[QString()].emplace_back(it.key(), &it.value());
        else
            sections[it.key().left(slash)].emplace_back(it.key().mid(slash + 1), &it.value());
    }
    QByteArray out;
    for (const auto& [name, entries] : sections) {
        if (!out.isEmpty())
            out += '\n';
        QByteArray header;
        AppendEscapedKey(name, header);
        if (header.isEmpty())
            header = "General";
        else if (header.compare("general", Qt::CaseInsensitive) == 0)
            header = "%General";
        out += '[' + header + "]\n";
        for (const auto& [key, value] : entries) {
            AppendEscapedKey(key, out);
            out += '=';
            AppendValue(*value, out);
            out += '\n';
        }
    }
    return out;
}

QSettings::Format Format() {
    static const QSettings::Format format =
        QSettings::registerFormat("conf", ReadDevice, WriteDevice, Qt::CaseSensitive);
    return format;
}

} // namespace profile_file
