#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform {
class TMemIniFile;
}

namespace project {

// Texts from a file are untrusted: one longer than any control shows is cut to this length.
inline constexpr int kLongestStoredText = 255;
// And a list read from a file ends after this many items.
inline constexpr int kLongestStoredList = 1000;

QString BoundedText(const QString& text);

// Items 0, 1, 2, ... under the numbered keys of name, until the first missing key.
QStringList ReadNumberedList(const platform::TMemIniFile& ini, const QString& section, const QString& name);
// Writes the items under the numbered keys of name and deletes the numbered keys from the item
// count upwards, so that no item of a longer list saved before comes back.
void WriteNumberedList(platform::TMemIniFile& ini, const QString& section, const QString& name,
                       const QStringList& items);

// What a text of a list is compared by when a stored list joins it: the text as this file reads it
// back once saved (in code page 1251 a character the page lacks is '?'), cut to the longest stored
// text, without regard to letter case. So a name and what its save reads back as are one name,
// and a load after a save finds every name the list holds.
QString StoredKey(const platform::TMemIniFile& ini, const QString& text);

using TextKey = std::function<QString(const QString&)>;

// A stored name that is not in a list yet, and where it goes in the list joined.
struct NewName {
    int position;
    QString name;
};
// Where stored names join a list: a name whose key the list holds already (an item, or a name
// joined before) is not added, and the next new name goes right behind it; any other goes behind
// the name stored before it, or first. Empty names are skipped. The new names come in the order of
// their positions, so inserting them one by one builds the joined list.
std::vector<NewName> JoinAfterKnownNames(const QStringList& items, const QStringList& names,
                                         const TextKey& keyOf);
// The stored names not in the list yet, each once, in stored order, to be appended. Empty names are
// skipped.
QStringList NamesToAppend(const QStringList& items, const QStringList& names, const TextKey& keyOf);

}  // namespace project
