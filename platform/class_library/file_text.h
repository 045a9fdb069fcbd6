#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// How the text of an ini or project file stood on disk, so that a save writes it back the same
// way: a load followed by a save changes no character.
struct TextEncoding {
    enum class Page { Cp1251, Utf8 };
    Page page = Page::Cp1251;  // a new file is code page 1251, as the workstation always wrote
    bool byteOrderMark = false;

    bool operator==(const TextEncoding&) const = default;
};

struct DecodedText {
    QString text;
    TextEncoding encoding;
};

// Bytes that are valid UTF-8 and hold more than ASCII are UTF-8: an editor saved them so. Any
// other bytes are code page 1251 (a Russian text in that page is practically never valid UTF-8).
// A byte order mark is no text; what follows it is UTF-8 when valid, else code page 1251 too.
// The byte 0x98, which code page 1251 leaves unassigned, reads as U+0098 and is written back as
// it was.
DecodedText DecodeFileText(std::string_view bytes);
// The text in the given encoding; in code page 1251 a character the page lacks becomes '?'.
std::string EncodeFileText(const QString& text, const TextEncoding& encoding);
// What the text reads as once written in that encoding and read again.
QString TextAsStored(const QString& text, const TextEncoding& encoding);

}  // namespace platform
