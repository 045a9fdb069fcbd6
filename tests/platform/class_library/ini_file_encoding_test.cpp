// The ini file's encodings on disk: a file an editor saved as UTF-8 is read as UTF-8, one in code
// page 1251 as code page 1251, and a load followed by a save gives every byte back.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/class_library/mem_ini_file.h"
#include "tests/support/printers.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::TextEncoding;
using platform::TMemIniFile;

const std::string kMark = "\xEF\xBB\xBF";

class IniFileEncoding : public ::testing::Test {
  protected:
    QString path() const { return QString::fromStdString(folder.file("project.zkv")); }
    void writeBytes(const std::string& bytes) const {
        std::ofstream(folder.file("project.zkv"), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string readBytes() const {
        std::ifstream in(folder.file("project.zkv"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Loads the file and saves it at once: the bytes then on disk.
    std::string loadAndSave() const {
        TMemIniFile ini(path());
        EXPECT_TRUE(ini.UpdateFile());
        return readBytes();
    }

    testing_support::TempFolder folder;
};

// Every section, key and value the file holds, in order.
QStringList Contents(const TMemIniFile& ini) {
    QStringList lines;
    for (const QString& section : ini.ReadSections()) {
        lines << '[' + section + ']';
        for (const QString& key : ini.ReadSection(section))
            lines << key + '=' + ini.ReadString(section, key, "");
    }
    return lines;
}

TEST_F(IniFileEncoding, UTF8IsReadAsUTF8AndCodePage1251AsCodePage1251AndBothAreWrittenBackAsTheyCame) {
    const TextEncoding cp1251{TextEncoding::Page::Cp1251, false};
    const TextEncoding utf8{TextEncoding::Page::Utf8, false};
    const TextEncoding utf8Marked{TextEncoding::Page::Utf8, true};
    const TextEncoding cp1251Marked{TextEncoding::Page::Cp1251, true};
    const struct {
        const char* name;
        std::string value;  // the bytes of the value of key k in section A
        QString text;       // what it reads as
        TextEncoding encoding;
        std::string mark = "";
    } cases[] = {
        {"UTF-8 without a mark",
         "\xD0\xA1\xD0\xB8\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB2 \xD0\xA1.\xD0\xA1.",
         QString::fromUtf8("Сидоров С.С."), utf8},
        {"code page 1251", "\xD1\xE8\xE4\xEE\xF0\xEE\xE2 \xD1.\xD1.", QString::fromUtf8("Сидоров С.С."),
         cp1251},
        // The second byte of И is 98, which code page 1251 has no character for.
        {"UTF-8 letters ending in byte 98", "\xD0\x9C\xD0\x98 1997-89", QString::fromUtf8("МИ 1997-89"),
         utf8},
        {"UTF-8 with a mark", "\xD0\x9C\xD0\x98 1997-89", QString::fromUtf8("МИ 1997-89"), utf8Marked, kMark},
        {"code page 1251 with a mark", "\xCC\xC8 1997-89", QString::fromUtf8("МИ 1997-89"), cp1251Marked,
         kMark},
        {"ASCII only", "COM5", "COM5", cp1251},
        {"ASCII with a mark", "COM5", "COM5", utf8Marked, kMark},
        // Garbled UTF-8 read as code page 1251 and kept: 98 is no letter, but it stays the byte it was.
        {"code page 1251 with byte 98", "\xD0\x9C\xD0\x98 \xD1\xCF", QString::fromUtf8("РњР\u0098 СП"),
         cp1251},
        // One byte that is no UTF-8 makes the whole file code page 1251: the file decides, not the line.
        {"UTF-8 letters and one byte of code page 1251", "\xD0\x9C\xD0\x98 \xB9",
         QString::fromUtf8("РњР\u0098 №"), cp1251},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.mark + "; head\r\n[A]\r\nk=" + c.value + "\r\nn=1\r\n\r\n";
        writeBytes(bytes);
        {
            const TMemIniFile ini(path());
            EXPECT_EQ(ini.ReadString("A", "k", ""), c.text);
            EXPECT_EQ(ini.Encoding(), c.encoding);
        }
        EXPECT_EQ(testing_support::Visible(loadAndSave()), testing_support::Visible(bytes));
    }
}

// What is written into a file goes in the file's own encoding: a new file and a code page 1251
// file are code page 1251 (a character the page lacks is '?', and StoredText says so before the
// save); a UTF-8 file stays UTF-8 and keeps every character.
TEST_F(IniFileEncoding, AWriteUsesTheEncodingTheFileCameIn) {
    const QString name = QString::fromUtf8("Ёлка ∅ 1997");
    const struct {
        const char* name;
        std::string before;  // empty: no file
        std::string after;
        QString reads;
    } cases[] = {
        {"a new file", "", "[A]\r\nk=\xA8\xEB\xEA\xE0 ? 1997\r\n\r\n", QString::fromUtf8("Ёлка ? 1997")},
        {"code page 1251", "[A]\r\nn=\xCC\r\n", "[A]\r\nn=\xCC\r\nk=\xA8\xEB\xEA\xE0 ? 1997\r\n\r\n",
         QString::fromUtf8("Ёлка ? 1997")},
        {"UTF-8", "[A]\r\nn=\xD0\x9C\r\n",
         "[A]\r\nn=\xD0\x9C\r\nk=\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 \xE2\x88\x85 1997\r\n\r\n", name},
        {"UTF-8 with a mark", kMark + "[A]\r\n",
         kMark + "[A]\r\nk=\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 \xE2\x88\x85 1997\r\n\r\n", name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(folder.file("project.zkv").c_str());
        if (!c.before.empty()) writeBytes(c.before);
        {
            TMemIniFile ini(path());
            EXPECT_EQ(ini.StoredText(name), c.reads);
            ini.WriteString("A", "k", name);
            ASSERT_TRUE(ini.UpdateFile());
        }
        EXPECT_EQ(testing_support::Visible(readBytes()), testing_support::Visible(c.after));
        EXPECT_EQ(TMemIniFile(path()).ReadString("A", "k", ""), c.reads);
    }
}

// Text before the first section that begins with the bytes of a mark (in code page 1251 they are
// the letters "п»ї") is text, not a mark: the next load reads it again as it was.
TEST_F(IniFileEncoding, TextThatBeginsWithTheBytesOfAMarkIsNoMarkAtTheNextLoad) {
    const std::string bytes = kMark + kMark + "\r\n[A]\r\nk=\xCC\xC8\r\n\r\n";
    writeBytes(bytes);
    const QStringList contents = Contents(TMemIniFile(path()));
    const std::string first = loadAndSave();
    EXPECT_EQ(testing_support::Visible(first), testing_support::Visible(bytes));
    EXPECT_EQ(testing_support::Visible(loadAndSave()), testing_support::Visible(first));
    EXPECT_EQ(Contents(TMemIniFile(path())), contents);
}

// Files made of the pieces that have tripped ini readers: marks, both encodings of one letter, the
// byte 98, zero bytes, every line end, blanks, comments, repeated and nameless sections and keys.
// A load and a save write back what the load read, and a second round gives the first one's bytes.
TEST_F(IniFileEncoding, ALoadAndSaveChangesNoTextAndASecondRoundChangesNoByte) {
    const std::string pieces[] = {
        kMark,  "\xEF\xBB", "\xD0\x98", "\xD0", "\x98", "\xC8", "\xB9", "\xE2\x88\x85", std::string(1, '\0'),
        "\r\n", "\n",       "\r",       " ",    "\t",   "[A]",  "[a]",  "[ B ]",        "[",
        "]",    "k=",       "K =",      "=",    "x",    ";",    "v"};
    std::mt19937 random(20261212);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 24);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        for (int n = length(random); n > 0; --n) bytes += pieces[piece(random)];
        SCOPED_TRACE(testing_support::Visible(bytes));
        writeBytes(bytes);
        const TMemIniFile original(path());
        if (!original.IsValid()) continue;
        const QStringList contents = Contents(original);
        const std::string first = loadAndSave();
        const TMemIniFile reread(path());
        ASSERT_EQ(Contents(reread), contents) << "a load and a save changed the text";
        ASSERT_EQ(reread.Encoding(), original.Encoding());
        ASSERT_EQ(testing_support::Visible(loadAndSave()), testing_support::Visible(first))
            << "a second round changed the bytes";
    }
}

}  // namespace
