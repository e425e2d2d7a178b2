// Saving and loading the edited level: the layout and walk-grid files of the
// level number, written into the user folder and read from the shipped level
// when there is one, else from the user's copy.
#include "core/FileNames.h"
#include "core/Log.h"
#include "game/editor/Editor.h"
#include "game/level/LevelFiles.h"
#include "platform/MessageBox.h"
#include "script/RunawayGuard.h"

namespace
{

const char* const kSaveCaption = "Save level";
const char* const kLoadCaption = "Load level";
const char* const kDone = "   Done      ";
const char* const kError = "   Error     ";
// What a failed load says, with the level number: no walk-grid file, or no
// layout file that runs.
const char* const kNoPass = "editor_no_pass";
const char* const kNoLayout = "editor_no_layout";
// A walk-grid file that does not run or holds no grid.
const char* const kBadPass = "editor_bad_pass";

// The shipped file when the game has it, else the user's copy.
TString ChooseFile(TString (*name)(const char*, int), int level)
{
    const TString shipped = name(kShippedLevelFolder, level);
    return FileExists(shipped) ? shipped : name(kUserLevelFolder, level);
}

}  // namespace

void TEditor::SaveLevel()
{
    if (notReady_) return;
    // Elements in depth order also when no tick ran since the last move.
    SortLists();
    TLevelLayout layout;
    layout.customerEntries = customerEntries_;
    layout.monsterEntries = monsterEntries_;
    for (const auto& e : elements_)
        layout.landElements.push_back({e->type, e->image, e->x, e->y, e->originX, e->originY, e->lock});
    for (const auto& s : slots_)
        layout.slots.push_back({s->x, s->y, s->firstImage, s->secondImage, s->access, s->hasStall, s->stallKind,
                                s->stallNumber, s->stallLevel, s->broken, s->enemy});
    const TLevelSaveResult result = SaveLevelFiles(levelNumber_, layout, *grid_);
    platform::ShowMessageBox(kSaveCaption, result == TLevelSaveResult::kDone ? kDone : kError,
                             platform::TMessageBoxKind::kWarning);
}

void TEditor::LoadLevel()
{
    if (notReady_) return;
    // The files may have been mended since a runaway was stopped in them.
    ForgetRunawayStops();
    const TString passName = ChooseFile(LevelPassFileName, levelNumber_);
    if (!FileExists(passName))
    {
        LogPrintf("Load level: no walk-grid file %s", passName.CStr());
        platform::ShowMessageBox(kLoadCaption, LabelText(kNoPass, levelNumber_).CStr(), platform::TMessageBoxKind::kError);
        return;
    }
    // A file that does not run (or that the script guard stopped) is no
    // walk grid: the load fails as for a missing one.
    if (!grid_->LoadPass(passName))
    {
        platform::ShowMessageBox(kLoadCaption, LabelText(kBadPass, levelNumber_).CStr(),
                                 platform::TMessageBoxKind::kError);
        return;
    }
    const TString layoutName = ChooseFile(LevelLayoutFileName, levelNumber_);
    TLevelLayout layout;
    // A file that does not read counts as missing.
    if (!FileExists(layoutName) || !ReadLevelLayout(layoutName, layout))
    {
        platform::ShowMessageBox(kLoadCaption, LabelText(kNoLayout, levelNumber_).CStr(), platform::TMessageBoxKind::kError);
        return;
    }
    customerEntries_.insert(customerEntries_.end(), layout.customerEntries.begin(), layout.customerEntries.end());
    monsterEntries_.insert(monsterEntries_.end(), layout.monsterEntries.begin(), layout.monsterEntries.end());
    for (const TLevelLayout::SLandRow& row : layout.landElements)
    {
        // Pictures of another location or none at all are left out.
        const SLandElement* picture = CatalogueByName(row.image);
        if (picture == nullptr) continue;
        SLandElement* element = AddLandElement(*picture);
        element->type = row.type;
        element->SetPosition(row.x, row.y);
        // The game centres a background and never reads its origin, which
        // the shipped levels leave at 0: shown as the game shows it.
        if (row.type == 0)
            element->SetOrigin(element->width / 2, element->height / 2);
        else
            element->SetOrigin(row.originX, row.originY);
        element->lock = row.locked;
    }
    for (const TLevelLayout::SSlotRow& row : layout.slots)
    {
        SSlot* slot = AddSlot();
        slot->SetPosition(row.x, row.y);
        slot->firstImage = row.firstImage;
        slot->secondImage = row.secondImage;
        slot->access = row.access;
        if (!row.hasStall) continue;
        if (GetStallEntry(row.stallKind, row.stallNumber) == nullptr)
        {
            LogPrintf("Load level: slot at (%d, %d): no stall %d of kind %d; loaded without a stall", row.x, row.y,
                      row.stallNumber, row.stallKind);
            continue;
        }
        slot->hasStall = true;
        slot->SetStall(row.stallKind, row.stallNumber);
        slot->stallLevel = row.stallLevel;
        slot->broken = row.broken;
        slot->enemy = row.enemy;
    }
    ClearSelection();
    platform::ShowMessageBox(kLoadCaption, kDone, platform::TMessageBoxKind::kWarning);
}
