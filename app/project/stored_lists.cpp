#include "app/project/stored_lists.h"

#include <QHash>
#include <QSet>
#include <list>

#include "app/project/ini_names.h"
#include "platform/class_library/mem_ini_file.h"

namespace project {

QString BoundedText(const QString& text) { return text.left(kLongestStoredText); }

QStringList ReadNumberedList(const platform::TMemIniFile& ini, const QString& section, const QString& name) {
    QStringList items;
    for (int n = 0; n < kLongestStoredList && ini.ValueExists(section, NumberedKey(name, n)); ++n) {
        items << ini.ReadString(section, NumberedKey(name, n), QString());
    }
    return items;
}

void WriteNumberedList(platform::TMemIniFile& ini, const QString& section, const QString& name,
                       const QStringList& items) {
    for (int n = 0; n < items.size(); ++n) ini.WriteString(section, NumberedKey(name, n), items[n]);
    const QString prefix = NumberedKey(name, 0).chopped(1);
    for (const QString& key : ini.ReadSection(section)) {
        if (!key.startsWith(prefix, Qt::CaseInsensitive)) continue;
        bool isNumber = false;
        const int n = key.mid(prefix.size()).toInt(&isNumber);
        if (isNumber && n >= items.size() && NumberedKey(name, n).compare(key, Qt::CaseInsensitive) == 0) {
            ini.DeleteKey(section, key);
        }
    }
}

QString StoredKey(const platform::TMemIniFile& ini, const QString& text) {
    return BoundedText(ini.StoredText(text)).toCaseFolded();
}

std::vector<NewName> JoinAfterKnownNames(const QStringList& items, const QStringList& names,
                                         const TextKey& keyOf) {
    struct Node {
        QString name;
        bool isNew;
    };
    // A linked list: a new name goes into the middle without moving the others, and the places
    // the index holds stay true.
    std::list<Node> joined;
    QHash<QString, std::list<Node>::iterator> known;
    for (const QString& item : items) {
        const auto node = joined.insert(joined.end(), {item, false});
        // The first of equal items is the one found, as a search of the list finds it.
        const QString key = keyOf(item);
        if (!known.contains(key)) known.insert(key, node);
    }
    auto insertAt = joined.begin();
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        const QString key = keyOf(name);
        const auto found = known.constFind(key);
        if (found != known.cend()) {
            insertAt = std::next(*found);
            continue;
        }
        const auto node = joined.insert(insertAt, {name, true});
        known.insert(key, node);
        insertAt = std::next(node);
    }
    std::vector<NewName> added;
    int position = 0;
    for (const Node& node : joined) {
        if (node.isNew) added.push_back({position, node.name});
        ++position;
    }
    return added;
}

QStringList NamesToAppend(const QStringList& items, const QStringList& names, const TextKey& keyOf) {
    QSet<QString> known;
    for (const QString& item : items) known.insert(keyOf(item));
    QStringList added;
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        const QString key = keyOf(name);
        if (known.contains(key)) continue;
        known.insert(key);
        added << name;
    }
    return added;
}

}  // namespace project
