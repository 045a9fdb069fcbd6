#include "platform/class_library/mem_ini_file.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <optional>

#include "platform/system/clock.h"
#include "platform/system/file_io.h"

namespace platform {
namespace {

// Sections and keys are the same name in any letter case; the folded name is their index key.
QString Folded(const QString& name) { return name.toCaseFolded(); }

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString TrimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

// A run of minCount to maxCount decimal digits and nothing else.
std::optional<int> Digits(const QString& text, qsizetype minCount, qsizetype maxCount) {
    if (text.size() < minCount || text.size() > maxCount) return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString TwoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

// Larger than any settings or project file; a bigger file was chosen by mistake.
constexpr std::size_t kLargestIniFile = 16 * 1024 * 1024;

bool BreaksLine(QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; }

// A section or key name that reads back as it was written.
bool ReadsBack(const QString& name) {
    return !name.isEmpty() && TrimBlanks(name) == name && std::none_of(name.begin(), name.end(), BreaksLine);
}

QString OnOneLine(QString value) {
    for (QChar& c : value) {
        if (BreaksLine(c)) c = u' ';
    }
    return value;
}

}  // namespace

TMemIniFile::TMemIniFile(const QString& fileName) : fileName_(fileName) {
    // Only a regular file is read, so a FIFO or a device in its place cannot hang or flood the
    // start; a dangling link is as good as no file: there is nothing to read yet.
    FileRead read = ReadRegularFile(QFile::encodeName(fileName).toStdString(), kLargestIniFile);
    switch (read.outcome) {
        case FileRead::Outcome::Read:
            break;
        case FileRead::Outcome::Missing:
            return;
        case FileRead::Outcome::TooLarge:
            problem_ = Problem::NotAnIni;
            return;
        case FileRead::Outcome::NotRegular:
        case FileRead::Outcome::Unreadable:
            problem_ = Problem::Unreadable;
            return;
    }
    // A stray zero byte spoils no more than its own line: it reads as a blank, as one written in a
    // value would have been.
    std::replace(read.bytes.begin(), read.bytes.end(), '\0', ' ');
    // An editor may have saved the file as UTF-8: read in code page 1251 its letters would turn
    // into other letters, and a save would write them so, some of them lost for good.
    DecodedText decoded = DecodeFileText(read.bytes);
    encoding_ = decoded.encoding;
    Parse(decoded.text);
}

void TMemIniFile::Parse(const QString& text) {
    Section* current = nullptr;
    bool strayText = false;
    // A lone CR ends a line as CR LF and LF do: a value never holds one, as it is written.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList all = lines.split(u'\n');
    // The end of the last line is no line of its own.
    if (!all.isEmpty() && all.back().isEmpty()) all.removeLast();
    for (const QString& line : all) {
        const QString trimmed = TrimBlanks(line);
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']') && trimmed.size() >= 2) {
            if (current) DropTrailingBlankLines(*current);
            current = &sectionForWrite(TrimBlanks(trimmed.mid(1, trimmed.size() - 2)));
            continue;
        }
        // What comes before the first section (comments, most often) is nobody's: it is kept as
        // it stands and written back before the sections.
        if (!current) {
            if (!trimmed.isEmpty() && !trimmed.startsWith(u';')) strayText = true;
            preamble_ << line;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        const QString key = equals < 0 ? QString() : TrimBlanks(line.left(equals));
        // Comments, blank lines and other lines without a key ride along untouched.
        if (key.isEmpty() || trimmed.startsWith(u';')) {
            current->entries.push_back({QString(), line});
        } else {
            AddEntry(*current, key, line.mid(equals + 1));
        }
    }
    if (current) DropTrailingBlankLines(*current);
    // Text without a single section is some other kind of file, and nothing of it is kept.
    if (strayText && sections_.empty()) {
        problem_ = Problem::NotAnIni;
        preamble_.clear();
        encoding_ = TextEncoding();
    }
}

// The blank lines that end a section only part it from the next one; every section is written
// with one of its own.
void TMemIniFile::DropTrailingBlankLines(Section& section) {
    while (!section.entries.empty() && section.entries.back().key.isEmpty() &&
           TrimBlanks(section.entries.back().value).isEmpty()) {
        section.entries.pop_back();
    }
}

const TMemIniFile::Section* TMemIniFile::findSection(const QString& name) const {
    const auto found = sectionIndex_.constFind(Folded(name));
    return found == sectionIndex_.cend() ? nullptr : &sections_[*found];
}

TMemIniFile::Section& TMemIniFile::sectionForWrite(const QString& name) {
    const QString folded = Folded(name);
    const auto found = sectionIndex_.constFind(folded);
    if (found != sectionIndex_.cend()) return sections_[*found];
    sectionIndex_.insert(folded, sections_.size());
    sections_.push_back({name, {}, {}, false});
    return sections_.back();
}

const TMemIniFile::Entry* TMemIniFile::findEntry(const QString& section, const QString& key) const {
    const Section* found = findSection(section);
    if (!found || key.isEmpty()) return nullptr;
    const auto entry = found->keys.constFind(Folded(key));
    return entry == found->keys.cend() ? nullptr : &found->entries[*entry];
}

void TMemIniFile::AddEntry(Section& section, const QString& key, const QString& value) {
    const QString folded = Folded(key);
    if (section.keys.contains(folded)) {
        section.repeatsKeys = true;
    } else {
        section.keys.insert(folded, section.entries.size());
    }
    section.entries.push_back({key, value});
}

QString TMemIniFile::ReadString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    const Entry* entry = findEntry(section, key);
    return entry ? entry->value : defaultValue;
}

void TMemIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // Such a name could never be found again; its line would only spoil the file.
    if (!ReadsBack(section) || !ReadsBack(key) || key.contains(u'=') || key.startsWith(u';') ||
        key.startsWith(u'[')) {
        return;
    }
    Section& target = sectionForWrite(section);
    const auto found = target.keys.constFind(Folded(key));
    if (found != target.keys.cend()) {
        target.entries[*found].value = OnOneLine(value);
        return;
    }
    AddEntry(target, key, OnOneLine(value));
}

// The entry stays in its place, marked, so that the positions the index holds stay true.
void TMemIniFile::DeleteKey(const QString& section, const QString& key) {
    const auto index = sectionIndex_.constFind(Folded(section));
    if (index == sectionIndex_.cend() || key.isEmpty()) return;
    Section& found = sections_[*index];
    const QString folded = Folded(key);
    const auto first = found.keys.constFind(folded);
    if (first == found.keys.cend()) return;
    found.entries[*first].deleted = true;
    found.keys.erase(first);
    if (!found.repeatsKeys) return;
    for (Entry& entry : found.entries) {
        if (!entry.key.isEmpty() && Folded(entry.key) == folded) entry.deleted = true;
    }
}

int TMemIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const Entry* entry = findEntry(section, key);
    if (!entry) return defaultValue;
    const QString text = TrimBlanks(entry->value);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i == text.size()) return defaultValue;
    // Accumulated negatively so that the most negative int is read too.
    long long value = 0;
    constexpr long long kLimit = -static_cast<long long>(std::numeric_limits<int>::max()) - 1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return defaultValue;
        value = value * 10 - (c.unicode() - u'0');
        if (value < kLimit) return defaultValue;
    }
    if (!negative) {
        value = -value;
        if (value > std::numeric_limits<int>::max()) return defaultValue;
    }
    return static_cast<int>(value);
}

void TMemIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

QDate TMemIniFile::ReadDate(const QString& section, const QString& key, const QDate& defaultValue) const {
    const Entry* entry = findEntry(section, key);
    if (!entry) return defaultValue;
    const QStringList parts = TrimBlanks(entry->value).split(u'.');
    if (parts.size() != 3) return defaultValue;
    const auto day = Digits(parts[0], 1, 2);
    const auto month = Digits(parts[1], 1, 2);
    auto year = parts[2].size() == 2 ? Digits(parts[2], 2, 2) : Digits(parts[2], 4, 4);
    if (!day || !month || !year) return defaultValue;
    if (parts[2].size() == 2) *year += 2000;
    const QDate date(*year, *month, *day);
    return date.isValid() ? date : defaultValue;
}

void TMemIniFile::WriteDate(const QString& section, const QString& key, const QDate& value) {
    // Built by hand: QDate's own formatting follows the locale's digits and calendar.
    const QString text = value.isValid() ? TwoDigits(value.day()) + u'.' + TwoDigits(value.month()) + u'.' +
                                               QString::number(value.year()).rightJustified(4, u'0')
                                         : QString();
    WriteString(section, key, text);
}

QTime TMemIniFile::ReadTime(const QString& section, const QString& key, const QTime& defaultValue) const {
    const Entry* entry = findEntry(section, key);
    if (!entry) return defaultValue;
    const QStringList parts = TrimBlanks(entry->value).split(u':');
    if (parts.size() != 2 && parts.size() != 3) return defaultValue;
    const auto hours = Digits(parts[0], 1, 2);
    const auto minutes = Digits(parts[1], 1, 2);
    const auto seconds = parts.size() == 3 ? Digits(parts[2], 1, 2) : std::optional<int>(0);
    if (!hours || !minutes || !seconds) return defaultValue;
    const QTime time(*hours, *minutes, *seconds);
    return time.isValid() ? time : defaultValue;
}

void TMemIniFile::WriteTime(const QString& section, const QString& key, const QTime& value) {
    const QString text = value.isValid() ? QString::number(value.hour()) + u':' + TwoDigits(value.minute()) +
                                               u':' + TwoDigits(value.second())
                                         : QString();
    WriteString(section, key, text);
}

bool TMemIniFile::ValueExists(const QString& section, const QString& key) const {
    return findEntry(section, key) != nullptr;
}

bool TMemIniFile::SectionExists(const QString& section) const { return findSection(section) != nullptr; }

QStringList TMemIniFile::ReadSections() const {
    QStringList names;
    for (const Section& section : sections_) names << section.name;
    return names;
}

QStringList TMemIniFile::ReadSection(const QString& section) const {
    QStringList keys;
    const Section* found = findSection(section);
    if (!found) return keys;
    for (std::size_t i = 0; i < found->entries.size(); ++i) {
        const Entry& entry = found->entries[i];
        if (entry.key.isEmpty() || entry.deleted) continue;
        // A key the file holds twice is listed once, where it first stands.
        if (!found->repeatsKeys || found->keys.value(Folded(entry.key)) == i) keys << entry.key;
    }
    return keys;
}

QString TMemIniFile::StoredText(const QString& value) const {
    return TextAsStored(OnOneLine(value), encoding_);
}

QString TMemIniFile::Text() const {
    QString text;
    const QString lineEnd = QStringLiteral("\r\n");
    for (const QString& line : preamble_) text += line + lineEnd;
    for (const Section& section : sections_) {
        text += u'[' + section.name + u']' + lineEnd;
        for (const Entry& entry : section.entries) {
            if (entry.deleted) continue;
            if (!entry.key.isEmpty()) text += entry.key + u'=';
            text += entry.value + lineEnd;
        }
        text += lineEnd;
    }
    return text;
}

bool TMemIniFile::UpdateFile() {
    const std::string bytes = EncodeFileText(Text(), encoding_);
    // What could not be read is never written over: it would be lost without a trace.
    if (problem_ == Problem::Unreadable) return false;
    // Never straight over the old file: every byte goes to a new one beside it, is checked and
    // synced, and only then does the new file take the old one's place.
    const FileWrite written = ReplaceFile(QFile::encodeName(fileName_).toStdString(), bytes);
    if (!written) DebugLine("TMemIniFile::UpdateFile: " + written.why);
    return written.ok;
}

}  // namespace platform
