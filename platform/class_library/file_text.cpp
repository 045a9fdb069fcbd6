#include "platform/class_library/file_text.h"

#include <QStringList>
#include <algorithm>

#include "platform/class_library/cp1251.h"
#include "platform/text/wide_text.h"

namespace platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kUnassigned = '\x98';
constexpr char16_t kUnassignedCharacter = 0x0098;

bool HasNonAscii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

// A file's 0x98 is no damage of ours to show: it was in the file and goes back into it.
QString FileTextFromCp1251(std::string_view bytes) {
    QString text = FromCp1251(bytes);
    // One character a byte.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == kUnassigned) text[static_cast<qsizetype>(i)] = QChar(kUnassignedCharacter);
    }
    return text;
}

std::string FileBytesInCp1251(const QString& text) {
    if (!text.contains(QChar(kUnassignedCharacter))) return ToCp1251(text);
    std::string bytes;
    const QStringList parts = text.split(QChar(kUnassignedCharacter));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) bytes += kUnassigned;
        bytes += ToCp1251(parts[i]);
    }
    return bytes;
}

}  // namespace

DecodedText DecodeFileText(std::string_view bytes) {
    DecodedText decoded;
    if (bytes.starts_with(kByteOrderMark)) {
        decoded.encoding.byteOrderMark = true;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    if (decoded.encoding.byteOrderMark || HasNonAscii(bytes)) {
        const std::u16string wide = WideFromUtf8(bytes);
        // Malformed UTF-8 reads as replacement characters, which encode to other bytes.
        if (Utf8FromWide(wide) == bytes) {
            decoded.text = QString::fromStdU16String(wide);
            decoded.encoding.page = TextEncoding::Page::Utf8;
            return decoded;
        }
    }
    decoded.text = FileTextFromCp1251(bytes);
    return decoded;
}

std::string EncodeFileText(const QString& text, const TextEncoding& encoding) {
    std::string bytes = encoding.byteOrderMark ? std::string(kByteOrderMark) : std::string();
    if (encoding.page == TextEncoding::Page::Utf8) {
        bytes += Utf8FromWide(text.toStdU16String());
    } else {
        bytes += FileBytesInCp1251(text);
    }
    return bytes;
}

QString TextAsStored(const QString& text, const TextEncoding& encoding) {
    if (encoding.page == TextEncoding::Page::Utf8) {
        return QString::fromStdU16String(WideFromUtf8(Utf8FromWide(text.toStdU16String())));
    }
    return FileTextFromCp1251(FileBytesInCp1251(text));
}

}  // namespace platform
