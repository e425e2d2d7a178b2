// The career map's script functions.
#include "core/FileNames.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "game/app/Player.h"
#include "game/app/screens/MapScreen.h"
#include "script/Script.h"
#include "ui/WindowAppLink.h"
#include "ui/WindowManager.h"

// Each registered script name calls the member function of the same name on this screen, so a name
// must stay spelled as the screen's scripts call it.
void TMapScreen::PublishBindings()
{
    Bindings().Member("MapButtonDepress", this, &TMapScreen::MapButtonDepress);
    Bindings().Member("SetCurentLevelToPlayer", this, &TMapScreen::SetCurentLevelToPlayer);
    Bindings().Member("GetSavedLevelQuestion", this, &TMapScreen::GetSavedLevelQuestion);
    Bindings().Member("GetLevelSwitchQuestion", this, &TMapScreen::GetLevelSwitchQuestion);
    Bindings().Member("IsModeOpen", this, &TMapScreen::IsModeOpen);
}

// Only kCareer is open with no player made; GetIfMade checks the player without making one. For
// example, with kLevelsPerLocation 8, a story count of 7 keeps Sandbox and Defender closed and 8
// opens them.
bool TMapScreen::IsModeOpen(int32_t n)
{
    if (n == kCareer) return true;
    // The rebuild's rule: Sandbox and Defender open with the first location.
    const TPlayer* player = TPlayer::GetIfMade();
    return player != nullptr && player->GetCompletedStory() >= kLevelsPerLocation;
}

void TMapScreen::MapButtonDepress(int32_t n)
{
    TPlayer* player = TPlayer::GetInstance();
    switch (n)
    {
        case kCareer:
        case kSandbox:
        case kDefender:
            // Picking the mode already shown on a built map changes nothing. Before the map is
            // built, the mode is still recorded so the build uses it.
            if (n == data_.mode && built_) return;
            if (player != nullptr) player->SetMode(n);
            data_.mode = n;
            // An unbuilt map only stores the mode here. A built one is laid out again for the new
            // mode at once.
            if (built_) Rebuild();
            return;
        case 10:
        {
            // Only a saved level still held: its number may be stale or 0.
            if (player == nullptr || !SavedLevelToOffer())
            {
                LogPrintf("ERROR: The map: no saved level is held to resume");
                return;
            }
            if (TScript* script = GetWindowManagerScript())
                script->SetGlobalNumber("gStartLevelFlag", 0);
            // The level comes from the player's save, not from the map's selection, and is set
            // before "play_button" is pressed.
            player->SetLevelToPlay(player->GetSavedLevel().level);
            PressButton("play_button");
            return;
        }
        case 11:
            // With no checkpoint shown, selected_ would point at nothing, so no level is set.
            if (!built_ || plan_.shownCount <= 0)
            {
                LogPrintf("ERROR: The map: no checkpoint is shown to play");
                return;
            }
            // selected_ counts from 0 within the shown checkpoints: levelBase 8 and selected_ 2
            // give level 11.
            if (player != nullptr) player->SetLevelToPlay(plan_.levelBase + selected_ + 1);
            return;
        default:
            return;
    }
}

bool TMapScreen::SetCurentLevelToPlayer()
{
    // Besides answering, this releases a saved level whose scripts are gone, so the script never
    // offers it again.
    return SavedLevelToOffer();
}

namespace
{

// The words of the string table, or the label itself without a table.
TString Said(const TMapScreen::SSavedLevelWords& words, const TString& more = TString())
{
    const TStringTable* strings = GetWindowAppLink().GetStringTable();
    // The formatted number fills the string's first slot and more its second.
    return strings != nullptr ? strings->GetString(words.label, TString::Format("%d", int(words.number)), more)
                              : words.label;
}

}  // namespace

TString TMapScreen::GetSavedLevelQuestion()
{
    const TPlayer* player = TPlayer::GetInstance();
    // With no player, the question is asked about level 0.
    const int32_t level = player != nullptr ? player->GetSavedLevel().level : 0;
    return Said(SavedLevelWords(level));
}

TString TMapScreen::GetLevelSwitchQuestion()
{
    // The empty string means there is no question. This covers an unbuilt map, no shown
    // checkpoint, or no restorable save.
    if (!built_ || plan_.shownCount <= 0 || !SavedLevelToOffer()) return TString();
    // The player exists here, because SavedLevelToOffer returns true only when it has one.
    const int32_t held = TPlayer::GetInstance()->GetSavedLevel().level;
    const int32_t chosen = plan_.levelBase + selected_ + 1;
    // Choosing the held level needs no switch question.
    if (chosen == held) return TString();
    const TString heldName = Said(LevelNameWords(held));
    const TString chosenName = Said(LevelNameWords(chosen));
    const TStringTable* strings = GetWindowAppLink().GetStringTable();
    return strings != nullptr ? strings->GetString("load_level_switch", heldName, chosenName)
                              : TString("load_level_switch");
}

bool TMapScreen::SavedLevelToOffer()
{
    TPlayer* player = TPlayer::GetInstance();
    if (player == nullptr || !player->GetSavedLevel().valid) return false;
    const int32_t level = player->GetSavedLevel().level;
    const char* missing = nullptr;
    if (level < 1)
        missing = "no such level";
    else if (!FileExists(TString::Format("scripts/levels/level_%d_info.lua", int(level))))
        missing = "no level info script";
    else if (!FileExists(TString::Format("scripts/levels/level_%d_gr.lua", int(level))))
        missing = "no level layout script";
    if (missing == nullptr) return true;
    LogPrintf("ERROR: The map: the saved level %d cannot be restored (%s); not offered", int(level), missing);
    // Releasing the save stops later calls from logging it again and from offering it.
    player->ReleaseSavedLevel();
    return false;
}
