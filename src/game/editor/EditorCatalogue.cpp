// The editor's catalogues: the land pictures of each location and the stall
// descriptions that can stand on a slot from the start.
#include <algorithm>
#include <string>

#include "game/app/Res.h"
#include "game/editor/Editor.h"
#include "game/app/LevelScript.h"
#include "script/LuaTable.h"

namespace
{

// Returns true when text ends with tail. The size check comes first, so a tail longer than the
// text gives false instead of an out-of-range compare.
bool EndsWith(const TString& text, const char* tail)
{
    const std::string s = text.CStr();
    const std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The description scripts, by kind number.
const char* const kStallScripts[TEditor::kStallKinds] = {
    "scripts/game_logic/attr/attr_%d.lua",
    "scripts/game_logic/stall/stall_%d.lua",
    "scripts/game_logic/bonus/bonus_%d.lua",
};

}  // namespace

void TEditor::BuildLandCatalogue()
{
    TRes* res = TRes::GetInstance();
    for (int32_t l = 0; l < kLocations; ++l)
    {
        // Each list is emptied even when there is no resource manager, so a rebuild without one
        // leaves every catalogue empty rather than stale.
        catalogue_[l].clear();
        if (res == nullptr) continue;
        int32_t b = 0;
        for (const TString& name : res->ListGroupAssets(TString::Format("location_%d", l)))
        {
            // Snow overlays and slot pictures are left out of the catalogue. b counts only the
            // pictures that are kept, so the grid has no gaps.
            if (EndsWith(name, "_snow") || EndsWith(name, "/slot")) continue;
            auto picture = std::make_unique<SLandElement>(l, b, name);
            // Picture b is placed at column b % kCatalogueColumns and row b / kCatalogueColumns of
            // a grid. If there were 5 columns, b = 7 would go to column 2, row 1.
            picture->SetPosition(b % kCatalogueColumns * kCatalogueStep + kCatalogueStart,
                                 b / kCatalogueColumns * kCatalogueStep + kCatalogueStart);
            // A picture wider or taller than the box is shrunk evenly by the smaller ratio, so
            // both sides fit. For example, 200 x 100 in a 100 box gets min(0.5, 1.0) = 0.5.
            // Smaller pictures keep the constructor's scale of 1.
            if (picture->width > kCatalogueBox || picture->height > kCatalogueBox)
                picture->SetScale(std::min(float(kCatalogueBox) / float(picture->width),
                                           float(kCatalogueBox) / float(picture->height)));
            catalogue_[l].push_back(std::move(picture));
            ++b;
        }
    }
}

void TEditor::LoadStallCatalogue()
{
    // Trade, bonus, then attraction, as the descriptions are read everywhere.
    for (int32_t kind : {1, 2, 0})
    {
        stalls_[kind].clear();
        for (int32_t n = 0; n < kStallsPerKind; ++n)
        {
            // An entry is pushed for every n, even when the script has no Main or Sprite table.
            // This keeps the list index equal to the stall number. Fields the script lacks keep
            // their SStallEntry defaults.
            TLevelScript script(TString::Format(kStallScripts[kind], n));
            SStallEntry entry;
            if (auto main = script.Table("Main"))
            {
                entry.id = levelscript::Int(*main, "id");
                entry.name = levelscript::Label(*main, "name");
            }
            if (auto sprite = script.Table("Sprite")) entry.icon = levelscript::Text(*sprite, "ico");
            stalls_[kind].push_back(entry);
        }
    }
}

const std::vector<std::unique_ptr<TEditor::SLandElement>>& TEditor::GetCatalogue(int32_t location) const
{
    static const std::vector<std::unique_ptr<SLandElement>> kNone;
    // A location out of range gets a shared static empty list, so callers can loop over the result
    // without checking.
    return location >= 0 && location < kLocations ? catalogue_[location] : kNone;
}

const TEditor::SStallEntry* TEditor::GetStallEntry(int32_t kind, int32_t number) const
{
    // A kind outside 0 to kStallKinds - 1, or a negative number, has no entry.
    if (kind < 0 || kind >= kStallKinds || number < 0) return nullptr;
    const auto& list = stalls_[kind];
    // The pointer refers into stalls_[kind], which LoadStallCatalogue clears and refills.
    return number < int32_t(list.size()) ? &list[number] : nullptr;
}

int32_t TEditor::GetStallCount(int32_t kind) const
{
    // An unknown kind counts as having no stalls.
    return kind >= 0 && kind < kStallKinds ? int32_t(stalls_[kind].size()) : 0;
}

const TEditor::SLandElement* TEditor::CatalogueByName(const TString& image) const
{
    // Only the current location's catalogue is searched, and the first picture with that image
    // name wins. The result is null when location_ is out of range or nothing matches.
    for (const auto& picture : GetCatalogue(location_))
        if (picture->image == image) return picture.get();
    return nullptr;
}
