// Level layout and walk-grid files: reading a layout into its record, and
// writing both files in their exact text as one pair.
#include "game/level/LevelFiles.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "core/FileNames.h"
#include "core/FileReplace.h"
#include "core/Log.h"
#include "game/app/LevelScript.h"
#include "script/LuaTable.h"
#include "script/Script.h"

namespace
{

// The name TLuaRows and FlatPoints are given whenever they walk one of the layout's tables.
constexpr const char* kLayoutName = "level layout";

// Rows that are not tables are skipped (counted into skipped).
template <typename Row, typename Reader>
std::vector<Row> ReadRows(const TLuaTable& table, Reader read, int& skipped)
{
    std::vector<Row> rows;
    // Rows are read in the order TLuaRows yields them, so the result keeps file order less the
    // skipped rows; skipped is only ever increased, so one counter can total several tables.
    for (const TLuaRow& row : TLuaRows(table, kLayoutName))
    {
        if (row.table)
            rows.push_back(read(*row.table));
        else
            ++skipped;
    }
    return rows;
}

// --- Text building ---------------------------------------------------------

void AppendInt(std::string& text, int value)
{
    // To_chars writes no terminator, so the text is appended up to the returned end pointer; a
    // 32-bit int's longest text, "-2147483648", is 11 characters and fits in the 16.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// Each value with a comma before it.
void AppendValues(std::string& text, std::initializer_list<int> values)
{
    // AppendValues(text, {3, 4}) adds ",3,4"; the leading commas let a caller write its first
    // value without one and follow it with these.
    for (const int value : values)
    {
        text += ',';
        AppendInt(text, value);
    }
}

// Nothing is escaped here: BuildLayoutText has already refused any name with a double quote,
// backslash or line break, so the quotes always close the name.
void AppendQuoted(std::string& text, const TString& name)
{
    text += '"';
    text.append(name.CStr(), static_cast<size_t>(name.Length()));
    text += '"';
}

// The file holds pixels and the record holds cells, so each cell is written as the pixel
// CellToPixel gives with its third argument true, one "x,y," pair per line inside a ["customer"]
// or ["monster"] block.
void AppendEntries(std::string& text, const char* name, const std::vector<TGridCell>& cells)
{
    text += "\t[\"";
    text += name;
    text += "\"]=\n\t{\n";
    for (const TGridCell& cell : cells)
    {
        const TGridPixel centre = WalkGrid::CellToPixel(cell.column, cell.row, true);
        text += "\t\t";
        AppendInt(text, centre.x);
        text += ',';
        AppendInt(text, centre.y);
        text += ",\n";
    }
    text += "\t},\n";
}

// The resource group of a picture: its name up to the first ':'.
void OfferGroup(std::vector<TString>& groups, const TString& image)
{
    // "tiles:grass" gives "tiles", and a name without a colon is its own group; the linear search
    // keeps the groups unique and in the order first met.
    const int colon = image.FindChar(':');
    const TString group = colon < 0 ? image : image.Substring(0, colon);
    for (const TString& known : groups)
        if (known == group) return;
    groups.push_back(group);
}

// The name as a log line can show it: line breaks written as \r and \n.
std::string Printable(const TString& name)
{
    // Used only for log text; every other character is copied as it is, up to the first NUL.
    std::string out;
    for (const char* p = name.CStr(); *p != '\0'; ++p)
    {
        if (*p == '\r')
            out += "\\r";
        else if (*p == '\n')
            out += "\\n";
        else
            out += *p;
    }
    return out;
}

// The first refused name is logged once and ends BuildLayoutText, so later bad names go
// unreported.
bool CheckName(const TString& name)
{
    if (IsWritableLevelName(name)) return true;
    LogPrintf("level files: the picture name \"%s\" cannot be written; nothing saved",
              Printable(name).c_str());
    return false;
}

}  // namespace

// The folder is put in front as given, so it must end with its separator: ("user:levels/", 3)
// gives "user:levels/level_3_gr.lua".
TString LevelLayoutFileName(const char* folder, int level)
{
    return TString::Format("%slevel_%d_gr.lua", folder, level);
}

TString LevelPassFileName(const char* folder, int level)
{
    return TString::Format("%slevel_%d_pass.lua", folder, level);
}

// --- Reading -----------------------------------------------------------------

TLevelLayout::SLandRow ReadLandRow(const TLuaTable& row)
{
    TLevelLayout::SLandRow land;
    // Positions 1 to 7 are type, picture, x, y, the two origin values and the lock flag; any
    // non-zero lock value sets locked.
    land.type = row.GetIntAt(1);
    land.image = row.GetStringAt(2, TString());
    land.x = row.GetIntAt(3);
    land.y = row.GetIntAt(4);
    land.originX = row.GetIntAt(5);
    land.originY = row.GetIntAt(6);
    land.locked = row.GetIntAt(7) != 0;
    return land;
}

TLevelLayout::SSlotRow ReadSlotRow(const TLuaTable& row)
{
    TLevelLayout::SSlotRow slot;
    slot.x = row.GetIntAt(1);
    slot.y = row.GetIntAt(2);
    slot.firstImage = row.GetStringAt(3, TString());
    slot.secondImage = row.GetStringAt(4, TString());
    slot.access = row.GetIntAt(5) != 0;
    // More than five values means a stall part: a six-value row already sets hasStall and reads
    // its absent entries 7 to 9 as 0.
    const int values = row.GetCount();
    if (values > 5)
    {
        slot.hasStall = true;
        slot.stallKind = row.GetIntAt(6);
        slot.stallNumber = row.GetIntAt(7);
        slot.stallLevel = row.GetIntAt(8);
        slot.broken = row.GetIntAt(9) != 0;
        // Only the row's length counts, never the value.
        slot.enemy = values > 9;
    }
    return slot;
}

std::vector<TString> SlotRowTypeFaults(const TLuaTable& row, int rowIndex)
{
    // What ReadSlotRow reads at each place; the tenth entry counts only by
    // being there, so any type does.
    struct SEntry
    {
        const char* name;
        bool text;
    };
    // Indexed by position minus one; only the nine read entries are listed, since the tenth is
    // never type-checked.
    static constexpr SEntry kEntries[] = {
        {"x", false},          {"y", false},         {"picture for sale", true}, {"picture once bought", true},
        {"open", false},       {"stall kind", false}, {"stall id", false},        {"upgrades", false},
        {"broken", false},
    };
    std::vector<TString> faults;
    // The same length rule as ReadSlotRow: a seven-value row checks all nine places, and its
    // absent eighth and ninth count as no fault.
    const int read = row.GetCount() > 5 ? 9 : 5;
    for (int i = 1; i <= read; ++i)
    {
        const SEntry& entry = kEntries[i - 1];
        const TString where = TString::Format("Slot[%d][%d] (%s)", rowIndex, i, entry.name);
        // The value as ReadSlotRow would have read it, for the fault line: text through Printable
        // so line breaks show escaped, numbers as int.
        const TString value = entry.text ? TString(Printable(row.GetStringAt(i, TString())).c_str())
                                         : TString::Format("%d", int(row.GetIntAt(i)));
        // WrongTypeLine answers empty when the entry's type matches, so only real faults are kept.
        TString line = levelscript::WrongTypeLine(
            row, nullptr, i, entry.text ? levelscript::TReadAs::kText : levelscript::TReadAs::kNumber, where, value);
        if (!line.IsEmpty()) faults.push_back(std::move(line));
    }
    return faults;
}

std::vector<TGridCell> ReadEntryCells(const TLuaTable& pairs)
{
    std::vector<TGridCell> cells;
    // FlatPoints pairs the flat values into pixels, and each pixel becomes the cell PixelToCell
    // gives for it.
    for (const TPoint& pixel : levelscript::FlatPoints(pairs, kLayoutName))
        cells.push_back(WalkGrid::PixelToCell(pixel.x, pixel.y));
    return cells;
}

bool ReadLevelLayout(TScript& script, const TString& fileName, TLevelLayout& out)
{
    // Resetting first means every failing return leaves out empty; the record is built in a local
    // and moved into out only once all reads are done.
    out = TLevelLayout();
    const char* const kTables[] = {"Entry", "LandElement", "Slot", "Resources"};
    std::unique_ptr<TLuaTable> tables[4];
    // All four tables are required; the first missing one stops the read with one log line naming
    // it.
    for (int i = 0; i < 4; ++i)
    {
        tables[i] = script.GetGlobalTable(kTables[i]);
        if (!tables[i])
        {
            LogPrintf("level layout %s: no table %s; not read", fileName.CStr(), kTables[i]);
            return false;
        }
    }
    // Both lists must be present; when both are missing, the log names customer.
    const std::unique_ptr<TLuaTable> customer(tables[0]->GetTable("customer"));
    const std::unique_ptr<TLuaTable> monster(tables[0]->GetTable("monster"));
    if (!customer || !monster)
    {
        LogPrintf("level layout %s: Entry lacks its %s list; not read", fileName.CStr(),
                  customer ? "monster" : "customer");
        return false;
    }

    TLevelLayout layout;
    layout.customerEntries = ReadEntryCells(*customer);
    layout.monsterEntries = ReadEntryCells(*monster);
    // Shared by LandElement and Slot, so a single log line gives the total skipped from both.
    int skipped = 0;
    layout.landElements = ReadRows<TLevelLayout::SLandRow>(*tables[1], ReadLandRow, skipped);
    layout.slots = ReadRows<TLevelLayout::SSlotRow>(*tables[2], ReadSlotRow, skipped);
    if (skipped > 0)
        LogPrintf("level layout %s: %d rows that are not tables skipped", fileName.CStr(), skipped);
    // Each entry is read straight from the Resources table by its index, not through row.table, so
    // plain string entries are what get kept.
    for (const TLuaRow& row : TLuaRows(*tables[3], kLayoutName))
        layout.resources.push_back(tables[3]->GetStringAt(row.index));
    out = std::move(layout);
    return true;
}

bool ReadLevelLayout(const TString& fileName, TLevelLayout& out)
{
    // The existence check gives a missing file its own log line, apart from a file that fails to
    // run.
    out = TLevelLayout();
    if (!FileExists(fileName))
    {
        LogPrintf("level layout %s: not found", fileName.CStr());
        return false;
    }
    // A new script per call, so the tables read are the ones this file defines.
    TScript script;
    if (!script.RunScript(fileName))
    {
        LogPrintf("level layout %s: did not run; not read", fileName.CStr());
        return false;
    }
    return ReadLevelLayout(script, fileName, out);
}

// --- Writing -----------------------------------------------------------------

bool IsWritableLevelName(const TString& name)
{
    // Only the text up to the first NUL is scanned.
    for (const char* p = name.CStr(); *p != '\0'; ++p)
    {
        if (*p == '"' || *p == '\\' || *p == '\r' || *p == '\n') return false;
    }
    return true;
}

bool BuildLayoutText(const TLevelLayout& layout, std::string& text)
{
    // Every name is checked before any text is built, so a refusal leaves text empty.
    text.clear();
    for (const TLevelLayout::SLandRow& land : layout.landElements)
        if (!CheckName(land.image)) return false;
    for (const TLevelLayout::SSlotRow& slot : layout.slots)
        if (!CheckName(slot.firstImage) || !CheckName(slot.secondImage)) return false;

    // Groups are gathered while the land and slot rows are written and then become the Resources
    // table; layout.resources is not used here.
    std::vector<TString> groups;
    text += "Entry=\n{\n";
    AppendEntries(text, "customer", layout.customerEntries);
    AppendEntries(text, "monster", layout.monsterEntries);
    text += "}\n";

    text += "LandElement=\n{\n";
    for (const TLevelLayout::SLandRow& land : layout.landElements)
    {
        text += "\t{";
        AppendInt(text, land.type);
        text += ',';
        AppendQuoted(text, land.image);
        AppendValues(text, {land.x, land.y, land.originX, land.originY, land.locked ? 1 : 0});
        text += "},\n";
        OfferGroup(groups, land.image);
    }
    text += "}\n";

    text += "Slot=\n{\n";
    for (const TLevelLayout::SSlotRow& slot : layout.slots)
    {
        // A slot row reads like {100,200,"a:x","a:y",1}; a stall adds ",kind,number,level,broken",
        // and an enemy adds a final ",1".
        text += "\t{";
        AppendInt(text, slot.x);
        AppendValues(text, {slot.y});
        text += ',';
        AppendQuoted(text, slot.firstImage);
        text += ',';
        AppendQuoted(text, slot.secondImage);
        AppendValues(text, {slot.access ? 1 : 0});
        OfferGroup(groups, slot.firstImage);
        OfferGroup(groups, slot.secondImage);
        if (slot.hasStall)
        {
            AppendValues(text,
                         {slot.stallKind, slot.stallNumber, slot.stallLevel, slot.broken ? 1 : 0});
            // The enemy mark is written only inside the stall part, matching ReadSlotRow, which
            // sets enemy only from a row of ten or more values.
            if (slot.enemy) AppendValues(text, {1});
        }
        text += "},\n";
    }
    text += "}\n";

    text += "Resources=\n{\n";
    for (const TString& group : groups)
    {
        text += '\t';
        AppendQuoted(text, group);
        text += ",\n";
    }
    text += "}\n";
    return true;
}

std::string BuildPassText(const WalkGrid& grid)
{
    std::string text = "Pass=\n{\n";
    // The estimate allows three characters per cell ("-1,") and five per row for "\t{" and "},\n";
    // it only reserves space, so longer values just make the string grow.
    text.reserve(static_cast<size_t>(WalkGrid::kRows) * (WalkGrid::kColumns * 3 + 5) + 16);
    for (int row = 0; row < WalkGrid::kRows; ++row)
    {
        text += "\t{";
        for (int column = 0; column < WalkGrid::kColumns; ++column)
        {
            // Each cell is written negated, so a grid value of 2 becomes -2 and 0 stays 0, with a
            // comma after every cell, the last included.
            AppendInt(text, -grid.GetCell(column, row));
            text += ',';
        }
        text += "},\n";
    }
    text += "}\n";
    return text;
}

TLevelSaveResult SaveLevelFiles(const TString& layoutName, const TString& passName,
                                const TLevelLayout& layout, const WalkGrid& grid)
{
    std::string layoutText;
    // Both texts are built before any file is touched, so a refused name leaves the files on disk
    // as they were.
    if (!BuildLayoutText(layout, layoutText)) return TLevelSaveResult::kNameRefused;
    const std::string passText = BuildPassText(grid);

    static constexpr char kWho[] = "level files";
    std::vector<TPreparedFile> files(2);
    // The pass file is prepared only after the layout succeeds; if it fails, the prepared layout
    // is discarded before returning.
    if (!PrepareFileReplace(kWho, layoutName, layoutText.data(), layoutText.size(), files[0]))
        return TLevelSaveResult::kLayoutFailed;
    if (!PrepareFileReplace(kWho, passName, passText.data(), passText.size(), files[1]))
    {
        DiscardFileReplace(files[0]);
        return TLevelSaveResult::kPassFailed;
    }
    // The commit result is read as -1 when both files were replaced, otherwise as the index of the
    // failing file: 0 is the layout, any other value the walk grid.
    switch (CommitFileReplace(kWho, files))
    {
        case -1:
            return TLevelSaveResult::kDone;
        case 0:
            return TLevelSaveResult::kLayoutFailed;
        default:
            return TLevelSaveResult::kPassFailed;
    }
}

TLevelSaveResult SaveLevelFiles(int level, const TLevelLayout& layout, const WalkGrid& grid)
{
    // This overload always writes into kUserLevelFolder, never into the shipped folder.
    return SaveLevelFiles(LevelLayoutFileName(kUserLevelFolder, level),
                          LevelPassFileName(kUserLevelFolder, level), layout, grid);
}
