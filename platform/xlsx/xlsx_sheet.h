#pragma once

#include <deque>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/xlsx/xlsx_refs.h"
#include "platform/xlsx/xlsx_status.h"

namespace platform::xlsx {

// A cell that holds nothing but its style and a shared string, or no value: the many cells of a large
// sheet are such, and are held so rather than as XML nodes.
struct PlainCell {
    int column;
    int style;  // the s attribute; -1 for none
    int value;  // the shared string; -1 for none
};

// Rows taken out of a sheet to be put in again elsewhere, with what a copy of them carries: their
// attributes and cells (styles, values), the merges inside them, and the parts of conditional formats,
// validations and hyperlinks that lie on them.
struct RowBlock {
    int first = 0;
    int last = 0;
    std::unique_ptr<pugi::xml_document> rows = std::make_unique<pugi::xml_document>();
    std::vector<std::vector<PlainCell>> plainCells;  // of each row in `rows`, by column
    std::vector<Area> merges;
    struct Part {
        pugi::xml_node holder;  // the format or validation of the source sheet the area belongs to
        Area area;
    };
    std::vector<Part> formatParts;
    std::unique_ptr<pugi::xml_document> hyperlinks = std::make_unique<pugi::xml_document>();
};

// One worksheet part. Row and cell references are made explicit when it is read, so every row and cell
// carries its r. The sheet keeps an index of its rows and their cells: a look-up is a search in it, and
// rows that move are renumbered there, once an operation; their r attributes are brought in line by
// Tidy, before the part is written. The rows are held apart from the part's document, and plain cells
// (PlainCell) out of XML altogether; Serialize writes them into the part's sheetData.
class Sheet {
  public:
    explicit Sheet(pugi::xml_document& doc);

    void SetSharedString(int row, int column, int index);
    // Empties the cell's value; the cell keeps its style.
    void ClearValue(int row, int column);

    // The elements whose text is a formula: cell formulas, conditional format and validation formulas.
    std::vector<pugi::xml_node> FormulaElements() const;
    long long SharedStringCells() const;

    // Whether the rows can move as the shift says without losing anything or leaving a part half moved.
    Status CheckShift(const RowShift& shift) const;
    // Moves the rows and every area of the sheet's own part that follows them (merges, formats,
    // validations, hyperlinks, page breaks, filters); formulas are the workbook's to rewrite.
    void ShiftRows(const RowShift& shift);

    Status CopyRows(int first, int last, RowBlock& block) const;
    // Whether the block's merges fit at `at` once the shift has made room.
    Status CheckPlacement(const RowBlock& block, int at, const RowShift& shift) const;
    // Puts the block's rows at `at` (the rows there must be free); areas of formats and the hyperlinks go
    // along when the block came from this same sheet. Returns the hyperlinks added, which still name
    // their originals' relationships.
    std::vector<pugi::xml_node> PlaceRows(const RowBlock& block, int at, bool sameSheet);

    void SetTabSelected(bool selected);
    // Brings the dimension and the rows' column spans in line with the cells, before writing.
    void Tidy();
    // The part's text, rows included.
    std::string Serialize();

  private:
    struct AreaList;
    struct CellEntry {
        PlainCell plain;      // column always; style and value when node is null
        pugi::xml_node node;  // a cell held as XML (formulas, other values and attributes); null for plain
        int column() const { return plain.column; }
    };
    struct RowEntry {
        int number;   // where the row stands, less offset_
        int written;  // the number its r attributes, and its cells', state
        pugi::xml_node node;
        std::vector<CellEntry> cells;  // by column
    };
    std::vector<AreaList> AreaLists() const;
    pugi::xml_node Part(std::string_view local) const;
    // Where the row at that place stands.
    int NumberAt(std::size_t index) const { return rows_[index].number + offset_; }
    // The place of the first row numbered `row` or later.
    std::size_t RowAtOrAfter(int row) const;
    RowEntry* FindRow(int row);
    const RowEntry* FindRow(int row) const;
    RowEntry& MakeRow(int row);
    // Puts the entry, which states where it stands, at its place in the index.
    RowEntry& InsertRow(std::size_t index, RowEntry entry);
    // Moves the rows from that place on by `by` rows.
    void ShiftFrom(std::size_t first, int by);
    // Takes the common offset into every row's number.
    void Settle();
    // Indexes the row's cells, putting them in column order and taking the plain ones out of XML.
    RowEntry Indexed(pugi::xml_node row, int number);
    const CellEntry* FindCell(int row, int column) const;
    // The cell, created in its place when missing; a new cell takes the style its row or column gives.
    CellEntry& MakeCell(int row, int column);
    int InheritedStyle(const pugi::xml_node& row, int column) const;
    void ClearValueOf(pugi::xml_node cell);
    void WriteRow(const RowEntry& entry, std::string& out) const;

    pugi::xml_document& doc_;
    pugi::xml_node worksheet_;
    pugi::xml_node sheetData_;
    pugi::xml_document rowsDoc_;  // holds the row elements, under an element named as sheetData
    pugi::xml_node rowsHolder_;
    // By number. Rows are inserted near the top of a long sheet again and again, a row at a time: a
    // deque moves the few rows above the place instead of the many below, and so does a shift, the
    // rows above moving against a common offset of every row.
    std::deque<RowEntry> rows_;
    int offset_ = 0;
    std::set<pugi::xml_node> formulaCells_;  // the cells that hold a formula
};

// Removes an element and then the containers it leaves empty, keeping their count attributes right.
void RemoveElement(pugi::xml_node element);

}  // namespace platform::xlsx
