// TGameLogic::StartLevel: a fresh level n from whatever the logic held.
#include <cstdlib>

#include "core/Log.h"
#include "game/app/MySoundManager.h"
#include "game/app/Player.h"
#include "game/level/BonusStall.h"
#include "game/level/GameLogic.h"
#include "game/level/LevelFiles.h"
#include "graphics/TextGraphic.h"

namespace
{

const char* const kPassNet = "game_logic_common:images/common/pass_net_1";
const char* const kPassImage = "images/common/pass_image";
const char* const kUnpassImage = "images/common/unpass_image";
const char* const kCaptionFont = "fonts/comic_sans.mvec";
constexpr int32_t kMusicFadeIn = 1000;

}  // namespace

bool TGameLogic::StartLevel(int32_t levelNumber)
{
    LogPrintf("\tStartLevel %d", levelNumber);
    // Which description files and location the level uses (the screen asked
    // for the same list when it loaded the level's groups).
    std::vector<TString> groups;
    ListLevelResources(levelNumber, groups);

    // 1, 2, 5, 6, 7: the old level cleared; running, the clocks started; a
    // new grid, the HUD from the installed maker with its sprites, a new
    // economy paying at the level's tact with the sale tick bound.
    BeginLevel(levelNumber, levelLocation_);

    // 3. A saved state of this very level comes back.
    const TPlayer* player = TPlayer::GetIfMade();
    const bool restore =
        player != nullptr && player->GetSavedLevel().valid && player->GetSavedLevel().level == levelNumber;
    SetRestoring(restore);

    // 4.
    level_.grid->LoadPass(LevelPassFileName(kShippedLevelFolder, levelNumber));

    // 8.
    if (!LoadLevel())
    {
        SetRestoring(false);
        ClearLevel();
        return false;
    }

    // 9.
    if (restore)
    {
        RestoreLevelState();
        GetHud().UpdateClock();
        // The clock came back with the level; the payout counts from here.
        level_.economic->RestartPayout();
    }

    // 10.
    ILevelHud& hud = GetHud();
    hud.InitDraftCounters();
    hud.SortTasks();
    if (restore) hud.ResumeTasks(level_.resumedTaskGroup);
    hud.UpdateResourceTexts();

    // 11. The helper asks whether the level came back from a saved state.
    GetLevelHelper().BeginLevel(*this, levelNumber);
    SetRestoring(false);
    // (12 resets fields this level logic does not keep.)

    // 13. The walk grid's overlay and the debug drawing's cell pictures; the
    // debug drawing starts off.
    level_.passNet = std::make_unique<TMySprite>(kPassNet, true);
    level_.passNet->MoveTo(400.0f, 300.0f);
    if (!level_.passNet->GetTexture()) LogPrintf("level start: no picture %s", kPassNet);
    level_.passImage = TTexture::Get(kPassImage, 0);
    level_.unpassImage = TTexture::Get(kUnpassImage, 0);
    if (!level_.passImage || !level_.unpassImage) LogPrintf("level start: the debug grid's cell pictures did not load");
    level_.debugGrid = false;

    // 14.
    SortDepthList();

    // 15.
    level_.caption = TTextGraphic::Create(TString::Format("level %d", levelNumber), 100, 22, 6, kCaptionFont, 20,
                                    TFloatVector4(0.0f, 0.0f, 0.0f, 1.0f));

    // 16.
    for (auto& stall : level_.stalls)
    {
        if (stall->kind != kStallBonus) continue;
        if (auto* bonus = dynamic_cast<BonusStall*>(stall.get()))
        {
            bonus->RebuildArea();
            bonus->InitLucky();
        }
    }

    // 17.
    hud.Update();
    level_.economic->PayIncome();

    // 18.
    level_.lightning = factory_->MakeLightning(*this);

    // 19, 20. One of the location's two pieces, at random.
    level_.music = TString();
    const std::vector<int32_t>& locat = common_.locat;
    if (level_.location >= 0 && static_cast<size_t>(level_.location) < locat.size())
    {
        // The C library's draw, not the level's: the music leaves the
        // level's own sequence of draws as it was.
        const int32_t piece = std::rand() % 2;
        level_.music = TString::Format("game_logic_audio:audio/music/locat_%d_%d", locat[static_cast<size_t>(level_.location)],
                                 piece);
    }
    else
    {
        LogPrintf("level start: location %d has no music in locat (%d entries)", level_.location,
                  static_cast<int>(locat.size()));
    }
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade())
    {
        sounds->StartMusicFadeIn(kMusicFadeIn);
        if (!level_.music.IsEmpty()) sounds->PlayMusic(level_.music, true);
    }

    // 21. The start notification the level screen asked for.
    if (openIntro)
    {
        openIntro = false;
        if (onIntro) onIntro();
    }
    LogPrintf("\tStartLevel %d done", levelNumber);
    return true;
}
