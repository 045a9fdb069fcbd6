#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xlsx {

// A cell text as the file format stores it: characters XML cannot carry, and a literal "_xHHHH_", are
// written as _xHHHH_ escapes.
std::string EscapeCellText(std::string_view utf8);

// The workbook's shared string table. A text already in the table is used again; a new one is appended.
// The entries read stay in the document; those added are kept as bare texts and written after them: a
// workbook of a hundred thousand rows adds over a million, and an XML node and a map entry each would
// cost several times the text.
class SharedStrings {
  public:
    // The document holds an <sst> element (the caller creates an empty one for a workbook without a table).
    explicit SharedStrings(pugi::xml_document& doc);

    int Index(std::string_view utf8);
    int UniqueCount() const { return unique_; }
    // count is the number of cells that use the table, uniqueCount the number of its entries.
    void SetCounts(long long references);
    // The part's text: the document with the entries added.
    std::string Serialize();

  private:
    struct Key {
        std::size_t offset;  // in texts_
        std::uint32_t length;
        int index;
    };
    std::string_view TextOf(const Key& key) const {
        return std::string_view(texts_).substr(key.offset, key.length);
    }
    std::size_t Slot(std::string_view stored) const;  // where the text is, or the empty slot it would take
    void Rehash(std::size_t slots);

    pugi::xml_document& doc_;
    pugi::xml_node sst_;
    int unique_ = 0;
    int firstAdded_ = 0;                // the entries from here on are not in the document
    std::string texts_;                 // the stored texts of the plain entries, end to end
    std::vector<Key> keys_;             // the plain entries, in the order of their indexes
    std::vector<std::uint32_t> slots_;  // open addressing: a key's place + 1, 0 for none
};

}  // namespace platform::xlsx
