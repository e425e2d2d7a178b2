// The career map.
#include "game/app/screens/MapScreen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/Event.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "game/app/GameHelper.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MyParticle.h"
#include "game/app/MySoundManager.h"
#include "game/app/MySprite.h"
#include "game/app/Player.h"
#include "game/app/ScreenSize.h"
#include "game/app/controls/CustomButton.h"
#include "game/app/screens/FrontEndGroups.h"
#include "graphics/DrawContext.h"
#include "graphics/TextGraphic.h"
#include "host/App.h"
#include "script/LuaFunction.h"
#include "script/LuaTable.h"
#include "script/Script.h"
#include "ui/Button.h"
#include "ui/Message.h"
#include "ui/Text.h"
#include "ui/WindowAppLink.h"
#include "ui/WindowScriptLink.h"
#include "ui/WindowManager.h"
#include "ui/WindowStyle.h"

namespace
{

constexpr int32_t kCentreX = kScreenWidth / 2;
constexpr int32_t kCentreY = kScreenHeight / 2;
// Each ring step lasts this long and turns once. Since the two elements turn by 1 and -1, the two
// pictures of a ring spin in opposite directions.
constexpr int32_t kRingMs = 4000;
constexpr int32_t kLensTextFlags = 5;
// The level index of each mode's first checkpoint.
constexpr std::array<int32_t, TMapScreen::kModeCount> kLevelBase = {0, 50, 55};
// The style's per-mode table names, indexed by mode. They are also used in log lines.
constexpr const char* kModeTables[TMapScreen::kModeCount] = {"Career", "SandBox", "Defender"};
// OnGroupsLoaded passes the name with ".psi" appended, and the name itself, to each clear
// particle.
constexpr const char* kClearParticle1 = "images/core/map_screen/particle/clear_locat_1";
constexpr const char* kClearParticle2 = "images/core/map_screen/particle/clear_locat_2";
constexpr const char* kBird = "map:images/core/map_screen/anim/bird_defence";
constexpr const char* kFlash = "map:images/core/map_screen/anim/flash";
constexpr const char* kMask = "map:images/core/map_screen/mask_cursor";
// The buttons a pointer over them still moves the lens for.
constexpr const char* kTracked[8] = {"dis_btn_free",    "dis_btn_defender", "dis_btn_play",
                                     "campain_button",  "free_game_button", "defender_button",
                                     "main_menu_button", "play_button"};

TString Picture(const char* name)
{
    // Every checkpoint, location, paper and ring picture name goes through this prefix.
    return TString(TMapScreen::kPicturePath) + name;
}

// A flat list of (x, y) pairs; an odd last number is dropped.
std::vector<TPoint> ReadPlaces(const TLuaTable& list, const char* what)
{
    std::vector<TPoint> places;
    const int count = list.GetCount();
    for (const TLuaRow& row : TLuaRows(list, what))
    {
        // Pairs start at odd 1-based indices. For example, {10, 20, 30, 40, 50} gives (10, 20) and
        // (30, 40), while 50 has no partner and is dropped.
        if (row.index % 2 == 0 || row.index + 1 > count) continue;
        places.emplace_back(list.GetIntAt(row.index), list.GetIntAt(row.index + 1));
    }
    return places;
}

std::vector<TPoint> ReadPlaces(const TLuaTable& table, const char* key, const char* what)
{
    std::unique_ptr<TLuaTable> list = table.GetTable(key);
    // A missing key reads as an empty list.
    return list ? ReadPlaces(*list, what) : std::vector<TPoint>();
}

// Groups of width entries: [name,] [image,] x, y[, location].
std::vector<TMapScreen::SMapObject> ReadObjects(const TLuaTable& table, const char* key,
                                                bool particle, bool career)
{
    std::vector<TMapScreen::SMapObject> objects;
    std::unique_ptr<TLuaTable> list = table.GetTable(key);
    if (!list) return objects;
    // Rows are groups of width values, where particles add an image and the career adds a
    // location. Anim outside the career is 3 wide (name, x, y), and a career particle is 5 wide.
    // With width 4 and count 9, groups start at indices 1 and 5, and index 9 is dropped because it
    // would end at 12.
    const int width = (particle ? 4 : 3) + (career ? 1 : 0);
    const int count = list->GetCount();
    for (const TLuaRow& row : TLuaRows(*list, "TMapScreen: decorations"))
    {
        if ((row.index - 1) % width != 0 || row.index + width - 1 > count) continue;
        int i = row.index;
        TMapScreen::SMapObject object;
        object.name = list->GetStringAt(i++);
        if (particle) object.image = list->GetStringAt(i++);
        object.x = list->GetIntAt(i++);
        object.y = list->GetIntAt(i++);
        // Outside the career, objects belong to no location (-1), so the location logic in Plan
        // and StepEffect never matches them.
        object.location = career ? list->GetIntAt(i) : -1;
        object.active = true;
        objects.push_back(std::move(object));
    }
    return objects;
}

void CheckCount(size_t count, size_t wanted, const char* table, const char* list)
{
    // A short list is only logged; the places it does hold are kept.
    if (count < wanted)
        LogPrintf("ERROR: The map's %s \"%s\" holds %d places of %d; the rest are skipped", table,
                  list, int(count), int(wanted));
}

// The starting place of both kinds of press.
void Press(TWindow* window)
{
    // A null window or one that is not a button is ignored.
    if (window != nullptr && window->IsKindOf(TButton::ClassId()))
        static_cast<TButton*>(window)->Click();
}

void ShowCursor(bool show)
{
    // Without an app, the cursor is left as it is.
    if (TApp* app = GetApp()) app->ShowSystemCursor(show);
}

template <class Sprite>
void Place(Sprite& sprite, TPoint p)
{
    sprite.SetPosition(float(p.x), float(p.y));
    // UpdateTransform follows SetPosition so the sprite draws at the new place.
    sprite.UpdateTransform();
}

}  // namespace

// --- the layout and the plan ---

TMapScreen::SMapData TMapScreen::SMapData::Read(const TLuaTable& style)
{
    SMapData data;
    for (int32_t mode = 0; mode < kModeCount; ++mode)
    {
        // For a missing mode table, that mode's lists stay empty and Plan then shows no
        // checkpoints for it.
        std::unique_ptr<TLuaTable> table = style.GetTable(kModeTables[mode]);
        if (!table)
        {
            LogPrintf("ERROR: The map has no \"%s\" table", kModeTables[mode]);
            continue;
        }
        const bool career = mode == kCareer;
        data.backgrounds[mode] = table->GetString("fon_file");
        // The career keeps its checkpoints under "checkpoint". Sandbox and Defender read their
        // pairs from the mode table itself.
        data.checkpointPlaces[mode] =
            career ? ReadPlaces(*table, "checkpoint", "TMapScreen: checkpoints")
                   : ReadPlaces(*table, "TMapScreen: checkpoints");
        data.animObjects[mode] = ReadObjects(*table, "anim", false, career);
        data.particleObjects[mode] = ReadObjects(*table, "part", true, career);
        data.clearPlaces[mode] = ReadPlaces(*table, "clear_locat_place", "TMapScreen: clear places");
        if (career)
        {
            data.locationPlaces = ReadPlaces(*table, "locat_place", "TMapScreen: locations");
            // Only the career has location places. In the other modes the checkpoint count is
            // compared with kLocationCount instead, one checkpoint per location.
            CheckCount(data.locationPlaces.size(), kLocationCount, "Career", "locat_place");
        }
        else
        {
            CheckCount(data.checkpointPlaces[mode].size(), kLocationCount, kModeTables[mode],
                       "checkpoints");
        }
        CheckCount(data.clearPlaces[mode].size(), kLocationCount, kModeTables[mode],
                   "clear_locat_place");
    }
    return data;
}

TMapScreen::SProgress TMapScreen::SProgress::Of(const TPlayer& player)
{
    SProgress p;
    p.completedStory = player.GetCompletedStory();
    p.completedSandbox = player.GetCompletedSandbox();
    p.completedDefender = player.GetCompletedDefender();
    p.mapEffectSeen = player.GetMapEffectSeen();
    // Level states are read for indices 0 to 59, which covers every mode's kLevelBase offset.
    // State gives -1 beyond what was read.
    constexpr int32_t kLevels = 60;
    p.states.reserve(kLevels);
    for (int32_t i = 0; i < kLevels; ++i) p.states.push_back(player.GetLevelState(i).state);
    return p;
}

int32_t TMapScreen::SProgress::State(int32_t index) const
{
    // An index out of range gives -1, which Plan treats as a level not played yet.
    return index >= 0 && size_t(index) < states.size() ? states[size_t(index)] : -1;
}

int32_t TMapScreen::SPlan::ButtonState(const char* name) const
{
    // The last entry for a name wins, because Plan lists some buttons twice. For example,
    // "free_game_button" is shown for the career and then hidden again while completedStory is
    // below kLevelsPerLocation, so the result is 0. A name never listed gives -1.
    int32_t state = -1;
    for (const auto& [button, shown] : buttons)
        if (std::strcmp(button, name) == 0) state = shown ? 1 : 0;
    return state;
}

TMapScreen::SPlan TMapScreen::Plan(SMapData& data, const SProgress& progress)
{
    SPlan plan;
    // An out-of-range mode is clamped, so it plans as the career or Defender.
    const int32_t mode = std::clamp(data.mode, int32_t(kCareer), int32_t(kDefender));
    const bool career = mode == kCareer;
    const std::vector<TPoint>& places = data.checkpointPlaces[mode];
    const int32_t placeCount = int32_t(places.size());
    plan.levelBase = kLevelBase[mode];
    plan.career = career;
    plan.bird = !career;

    int32_t completed = 0;
    int32_t perLocation = 1;
    if (career)
    {
        completed = progress.completedStory;
        perLocation = kLevelsPerLocation;
        // The career shows the completed levels plus the next one, and selects the next one. For
        // example, with 20 places and 7 completed, 8 are shown and index 7 is selected. With 20
        // completed, 20 are shown and index 19 is selected.
        plan.shownCount = completed + (completed != placeCount ? 1 : 0);
        plan.selected = completed - (completed == placeCount ? 1 : 0);
        plan.locationShown.fill(true);
        plan.paperShown.fill(true);
    }
    else
    {
        completed = mode == kSandbox ? progress.completedSandbox : progress.completedDefender;
        // Sandbox and Defender show one checkpoint per location cleared in the story, whatever
        // their own progress, and select the first.
        plan.shownCount = progress.completedStory / kLevelsPerLocation;
        plan.selected = 0;
    }
    // A list shorter than the progress shows what it holds.
    if (plan.shownCount > placeCount)
    {
        LogPrintf("ERROR: The map's %s list holds %d checkpoints; %d are due", kModeTables[mode],
                  int(placeCount), int(plan.shownCount));
        plan.shownCount = placeCount;
    }
    plan.shownCount = std::max(plan.shownCount, int32_t(0));
    // The selection is held within the shown checkpoints and is 0 when none are shown.
    plan.selected = std::clamp(plan.selected, int32_t(0), std::max(plan.shownCount - 1, int32_t(0)));

    for (int32_t index = 0; index < plan.shownCount; ++index)
    {
        SCheckpoint c;
        c.place = places[size_t(index)];
        // Only the career has big checkpoints: the first of each location, at indices 0,
        // kLevelsPerLocation, 2·kLevelsPerLocation, and so on.
        c.big = perLocation != 1 && index % perLocation == 0;
        // Each mode reads its own level range. For example, Sandbox checkpoint 2 reads level 52.
        const int32_t state = progress.State(plan.levelBase + index);
        // The pictures' names are fixed; the player sees the medal the
        // level won: "master" (grade 0, finished in time) is silver,
        // "expert" (grade 1, finished early, the best) gold. A level
        // finished after the clock (grade 2, bronze) looks as one not
        // played yet.
        if (state == 0)
            c.picture = c.big ? "checkpoint_master_big" : "checkpoint_master_small";
        else if (state == 1)
            c.picture = c.big ? "checkpoint_expert_big" : "checkpoint_expert_small";
        else if (career && index == completed)
            c.picture = c.big ? "checkpoint_curent_big" : "checkpoint_curent_small";
        else
            c.picture = c.big ? "checkpoint_non_big" : "checkpoint_non_small";
        // Only levels with a medal picture get the flashing overlay.
        c.flash = state == 0 || state == 1;
        plan.checkpoints.push_back(std::move(c));
    }

    if (career)
    {
        // cleared counts whole locations and remainder counts the levels already won in the next
        // one.
        const int32_t cleared = std::clamp(completed / kLevelsPerLocation, int32_t(0), kLocationCount);
        const int32_t remainder = completed % kLevelsPerLocation;
        auto switchOff = [&data](int32_t location)
        {
            for (SMapObject& o : data.animObjects[kCareer])
                if (o.location == location) o.active = false;
            for (SMapObject& o : data.particleObjects[kCareer])
                if (o.location == location) o.active = false;
        };
        // Each cleared location loses its picture, its paper and its decorations.
        for (int32_t l = 0; l < cleared; ++l)
        {
            plan.locationShown[size_t(l)] = false;
            plan.paperShown[size_t(l)] = false;
            switchOff(l);
        }
        // Only the location in progress keeps its decorations (with three
        // cleared, the last one keeps them too).
        if (cleared < 3)
            for (int32_t l = cleared + 1; l < kLocationCount; ++l) switchOff(l);
        // The paper of the location in progress is hidden.
        if (cleared < kLocationCount) plan.paperShown[size_t(cleared)] = false;
        // The effect plays only when the story sits exactly on a location boundary (1 to 4
        // cleared, remainder 0) and the player's recorded effect equals cleared - 1. Both pictures
        // it brings back are then faded out by StepEffect.
        if (cleared >= 1 && cleared <= 4 && remainder == 0 && progress.mapEffectSeen == cleared - 1)
        {
            // The cleared location and the newly opened one's paper fade.
            plan.effectLocation = cleared - 1;
            plan.locationShown[size_t(cleared - 1)] = true;
            plan.paperShown[size_t(cleared)] = true;
        }
    }

    // The next level: a story level opens with the win of the one before,
    // a Sandbox or Defender level with the win of the story level that
    // clears the location before it (the checkpoints count whole locations).
    if (career)
    {
        // Level numbers here are 1-based. For example, with 7 completed, the text says to win 8
        // and that 9 opens.
        plan.nextWin = completed + 1;
        plan.nextOpens = completed + 2;
        plan.nextLabel = completed >= placeCount       ? "map_next_career_all"
                         : completed + 1 == placeCount ? "map_next_career_last"
                                                       : "map_next_career";
    }
    else
    {
        const char* const all[] = {"", "map_next_sandbox_all", "map_next_defender_all"};
        const char* const next[] = {"", "map_next_sandbox", "map_next_defender"};
        // For example, with 2 locations cleared, location 3 opens with the win of story level
        // 3·kLevelsPerLocation.
        plan.nextOpens = plan.shownCount + 1;
        plan.nextWin = plan.nextOpens * kLevelsPerLocation;
        plan.nextLabel = plan.shownCount >= placeCount ? all[mode] : next[mode];
    }

    // ApplyPlan shows the buttons in list order, so a later entry for the same name overrides an
    // earlier one.
    auto set = [&plan](const char* name, bool shown) { plan.buttons.emplace_back(name, shown); };
    if (mode == kCareer)
    {
        set("campain_button", false), set("sel_btn_2", false), set("sel_btn_3", false);
        set("sel_btn_1", true), set("free_game_button", true), set("defender_button", true);
    }
    else if (mode == kSandbox)
    {
        set("free_game_button", false), set("dis_btn_2_l3", false), set("sel_btn_1", false);
        set("sel_btn_3", false);
        set("sel_btn_2", true), set("campain_button", true), set("defender_button", true);
    }
    else
    {
        set("defender_button", false), set("dis_btn_3_l3", false), set("sel_btn_1", false);
        set("sel_btn_2", false);
        set("sel_btn_3", true), set("campain_button", true), set("free_game_button", true);
    }
    // SandBox and Defender open with the first cleared location.
    if (progress.completedStory < kLevelsPerLocation)
    {
        set("free_game_button", false), set("defender_button", false);
        set("sel_btn_2", false), set("sel_btn_3", false);
    }
    return plan;
}

// --- the screen ---

ORVELLE_WINDOW_RECORD(TMapScreen)

TMapScreen::TMapScreen() : TGameScreen(TGameScreen::kTickMs)
{
    PublishBindings();
    // clickClock_ times the gap between presses for double clicks. screenClock_ drives the rings,
    // particles, overlays and the effect.
    clickClock_.Start();
    screenClock_.Start();
}

TMapScreen::~TMapScreen()
{
    // Any music playing is paused when the map goes away.
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PauseMusic();
}

TMySprite* TMapScreen::GetLocation(int32_t i) const
{
    // An index outside 0 to kLocationCount - 1 gives null. So does any index before OnGroupsLoaded
    // makes the sprites.
    return i >= 0 && i < kLocationCount ? locations_[size_t(i)].get() : nullptr;
}

TMySprite* TMapScreen::GetPaper(int32_t i) const
{
    return i >= 0 && i < kLocationCount ? papers_[size_t(i)].get() : nullptr;
}

TWindow* TMapScreen::Child(const char* name)
{
    return FindChild(name, -1);
}

void TMapScreen::PostInit(TWindowStyle& style)
{
    TGameScreen::PostInit(style);
    const TLuaTable* table = style.GetLuaTable();
    // Without a Lua table, data_ keeps its empty lists.
    if (table != nullptr) data_ = SMapData::Read(*table);
    ReadBird(table);
    ReadLens(table);
    ShowWindow(Child("shell"), false);
    // Buttons are kept as script-handle words, with 0 for one not found. FollowPointerOverButtons
    // looks them up again on each tick.
    for (size_t i = 0; i < tracked_.size(); ++i)
    {
        TWindow* w = Child(kTracked[i]);
        tracked_[i] = w != nullptr ? w->GetScriptHandle().ToWord() : 0;
    }
}

void TMapScreen::ReadBird(const TLuaTable* style)
{
    // The bird sprite exists, hidden, even without a "Bird" table, so StepBird can rely on it.
    bird_.sprite = std::make_unique<TMyAnimSprite>(kBird, true);
    bird_.sprite->visible = false;
    std::unique_ptr<TLuaTable> table = style ? style->GetTable("Bird") : nullptr;
    if (!table) return;
    bird_.sleepTime = table->GetInt("time_sleep", 3000);
    bird_.moveTime = table->GetInt("time_move", 3000);
    std::unique_ptr<TLuaTable> ways = table->GetTable("way_point");
    if (!ways) return;
    const int count = ways->GetCount();
    for (const TLuaRow& row : TLuaRows(*ways, "TMapScreen: bird"))
    {
        // Each way point is a group of four values (start x, start y, end x, end y), with a
        // default for each missing value. A short last group is dropped.
        if ((row.index - 1) % 4 != 0 || row.index + 3 > count) continue;
        const int i = row.index;
        bird_.ways.emplace_back(TPoint(ways->GetIntAt(i, 200), ways->GetIntAt(i + 1, 500)),
                                TPoint(ways->GetIntAt(i + 2, 600), ways->GetIntAt(i + 3, 100)));
    }
}

void TMapScreen::ReadLens(const TLuaTable* style)
{
    std::unique_ptr<TLuaTable> table = style ? style->GetTable("Linza") : nullptr;
    if (table)
    {
        lens_.textBackFile = table->GetString("text_fon_file");
        lens_.lensFile = table->GetString("linza_file");
        lens_.size = table->GetInt("text_size", 0);
        lens_.color = table->GetColor("text_color", lens_.color);
        lens_.font = table->GetString("text_font");
    }
    // Both sprites are made even when the names are empty. OnGroupsLoaded loads them again once
    // the groups are in.
    lens_.lens = std::make_unique<TMySprite>(lens_.lensFile, true);
    lens_.textBack = std::make_unique<TMySprite>(lens_.textBackFile, true);
    lens_.text = TTextGraphic::Create(TString(), 10, 10, kLensTextFlags, lens_.font, lens_.size,
                                      lens_.color);
}

std::vector<TString> TMapScreen::WantedGroups()
{
    TPlayer* player = TPlayer::GetInstance();
    comicNumber_ = player != nullptr ? player->GetComicDue() : -1;
    // After one failure the comic is not pending again, so later group requests build the map
    // directly instead of retrying the comic.
    comicPending_ = comicNumber_ != -1 && !comicFailed_;
    return FrontEndGroups(comicNumber_);
}

void TMapScreen::OnOpenedScreenFailed(const TString& script)
{
    // Only a failure of the comic script counts, while that comic is pending and before the map is
    // built.
    if (!comicPending_ || built_ || script != TString(kComicsScript)) return;
    comicFailed_ = true;
    comicPending_ = false;
    comicSwapDue_ = false;
    LogPrintf("the map's comic %d could not be shown (%s failed): the map shows itself and does not open it again",
              int(comicNumber_), kComicsScript);
    // If the groups are already in, OnGroupsLoaded returned early for the comic, so it runs again
    // now to build the map. Otherwise it builds the map when the groups arrive.
    if (!firstFrame_) OnGroupsLoaded();
}

void TMapScreen::OnGroupsLoaded()
{
    firstFrame_ = false;
    TPlayer* player = TPlayer::GetInstance();
    TScript* script = GetWindowManagerScript();
    if (comicPending_)
    {
        if (player != nullptr)
        {
            player->SetComicsNumber(comicNumber_);
            player->SetReturnScript(kScript);
        }
        // The swap replaces the top modal's screen: it waits for a tick in
        // which the map's own modal is on top (the loading screen that
        // brought the groups may still lie over it), or the comic would take
        // the loading screen's place and a failed one would give that back.
        comicSwapDue_ = true;
        // Returning here leaves built_ false, so Tick does only the swap and draws and input stay
        // off.
        return;
    }
    // The focus first, then the go-on question over it: the question takes
    // the keys while it is up and hands the focus back to the map when it
    // closes.
    if (TWindowManager* wm = GetWindowManager()) wm->SetFocusWindow(this);
    // The saved-level question runs only when there is a window script and a saved level to offer.
    if (script != nullptr && SavedLevelToOffer()) script->RunScript(kLoadLevelScript);
    GetGameHelper().ShowOnMap(-1);
    ShowWindow(Child("shell"), true);
    // Without a player, the map opens in career mode.
    data_.mode = player != nullptr ? player->GetMode() : kCareer;

    lens_.lens->Load(lens_.lensFile, true);
    lens_.textBack->Load(lens_.textBackFile, true);
    int32_t w = 0, h = 0;
    lens_.lens->GetSize(&w, &h);
    // The text box is the lens picture's.
    lens_.text = TTextGraphic::Create(TString(), std::max(w, int32_t(1)), std::max(h, int32_t(1)),
                                      kLensTextFlags, lens_.font, lens_.size, lens_.color);

    clearParticle1_ = std::make_unique<TMyParticle>(TString(kClearParticle1) + ".psi", kClearParticle1);
    clearParticle2_ = std::make_unique<TMyParticle>(TString(kClearParticle2) + ".psi", kClearParticle2);
    clearParticle1_->SetClock(&screenClock_);
    clearParticle2_->SetClock(&screenClock_);
    background_ = std::make_unique<TMySprite>(TString(), true);
    Place(*background_, TPoint(kCentreX, kCentreY));
    // Every location and paper sprite is made empty and centred here. ApplyPlan loads and places
    // them.
    for (int32_t i = 0; i < kLocationCount; ++i)
    {
        locations_[size_t(i)] = std::make_unique<TMySprite>(TString(), true);
        papers_[size_t(i)] = std::make_unique<TMySprite>(TString(), true);
        Place(*locations_[size_t(i)], TPoint(kCentreX, kCentreY));
        Place(*papers_[size_t(i)], TPoint(kCentreX, kCentreY));
    }

    auto ring = [](TAnimatedElementList& list, float scale1, float scale2)
    {
        TAnimatedElementList::SStep in;
        in.duration = kRingMs;
        in.name = Picture("select");
        in.turns = 1.0f;
        // A ring element's in and out steps are the same: a constant scale and one turn each.
        in.scaleStart = in.scaleEnd = scale1;
        in.alphaFraction = 0.01f;
        TAnimatedElementList::SStep out = in;
        list.AddElement(in, out);
        in.name = Picture("select_2");
        in.turns = -1.0f;
        in.scaleStart = in.scaleEnd = scale2;
        out = in;
        list.AddElement(in, out);
    };
    // Each pair of scales is for the ring's two pictures; the big ring marks big checkpoints.
    ring(smallRing_, 1.4f, 1.2f);
    ring(bigRing_, 2.0f, 1.8f);
    for (TAnimatedElementList* list : {&smallRing_, &bigRing_})
    {
        list->SetClock(&screenClock_);
        // Alpha is turned off so the rings do not fade, and Start(true) starts them on the screen
        // clock.
        list->SetAlphaEnabled(false);
        list->Start(true);
    }

    // built_ must be set before Tick, Draw and the input handlers act. Rebuild itself needs the
    // sprites made above.
    built_ = true;
    Rebuild();
    // The lens stays hidden until the pointer first moves inside the cursor mask.
    lens_.visible = false;

    // The system pointer is moved onto the selected checkpoint, converted to screen coordinates.
    // This happens only when checkpoints exist.
    const TPoint centre = CheckpointCentre(selected_);
    if (TApp* app = GetApp(); app != nullptr && !checkpoints_.empty())
    {
        const TRect r = GetScreenRect();
        app->SetMousePosition(r.left + centre.x, r.top + centre.y);
    }
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade())
    {
        sounds->StartMusicFadeIn(kFrontEndMusicFadeMs);
        sounds->PlayMusic(kMusic, true);
    }
    // Until the mask exists, OnMouseMove treats the pointer as outside it.
    cursorMask_ = std::make_unique<TMySprite>(kMask, true);
    Place(*cursorMask_, TPoint(kCentreX, kCentreY));
}

void TMapScreen::Rebuild()
{
    ++rebuilds_;
    TPlayer* player = TPlayer::GetInstance();
    const SProgress progress = player != nullptr ? SProgress::Of(*player) : SProgress();
    // The bird is reset on every rebuild. ApplyPlan enables it again outside the career.
    bird_.enabled = bird_.sleeping = bird_.flying = false;
    if (bird_.sprite)
    {
        bird_.sprite->GetSprite()->StopAll();
        bird_.sprite->visible = false;
    }
    plan_ = Plan(data_, progress);
    selected_ = plan_.selected;
    ApplyPlan();

    // A planned effect starts with a burst delay on the screen clock. It is recorded with the
    // player and shown by the helper.
    if (plan_.effectLocation >= 0)
    {
        effectRunning_ = true;
        effectLocation_ = plan_.effectLocation;
        effectStart_ = screenClock_.GetTime();
        burstDelay_ = kBurstDelayMs;
        if (player != nullptr) player->NoteMapEffectSeen(effectLocation_);
        GetGameHelper().ShowOnMap(effectLocation_);
        helperShown_ = true;
    }
}

void TMapScreen::ApplyPlan()
{
    const int32_t mode = data_.mode;
    if (plan_.career)
    {
        for (int32_t i = 0; i < kLocationCount; ++i)
        {
            // This relies on OnGroupsLoaded having made every location and paper sprite.
            TMySprite& location = *locations_[size_t(i)];
            TMySprite& paper = *papers_[size_t(i)];
            location.Load(Picture(TString::Format("locat_%d", int(i)).CStr()), true);
            paper.Load(Picture(TString::Format("up_paper/locat_%d_paper", int(i)).CStr()), true);
            // A location without its place is not shown.
            const bool placed = size_t(i) < data_.locationPlaces.size();
            if (placed)
            {
                Place(location, data_.locationPlaces[size_t(i)]);
                Place(paper, data_.locationPlaces[size_t(i)]);
            }
            // The alpha is reset to 1 because an earlier effect may have faded these sprites.
            location.SetAlpha(1.0f);
            paper.SetAlpha(1.0f);
            // A location or paper is visible only when it has a place and the plan shows it.
            location.visible = placed && plan_.locationShown[size_t(i)];
            paper.visible = placed && plan_.paperShown[size_t(i)];
        }
    }
    else
    {
        for (int32_t i = 0; i < kLocationCount; ++i)
            locations_[size_t(i)]->Load(Picture(TString::Format("locat_%d", int(i)).CStr()), true);
        // Outside the career the bird starts asleep, with its clock restarted.
        bird_.enabled = true;
        bird_.sleeping = true;
        bird_.clock.Reset();
        bird_.clock.Start();
    }
    background_->Load(data_.backgrounds[size_t(mode)], true);

    // Checkpoints and overlays are rebuilt on each apply, in the same order, so index i pairs one
    // with the other in Draw.
    checkpoints_.clear();
    overlays_.clear();
    for (const SCheckpoint& c : plan_.checkpoints)
    {
        auto sprite = std::make_unique<TMySprite>(Picture(c.picture.CStr()), true);
        Place(*sprite, c.place);
        // A checkpoint without a medal still gets an empty, hidden overlay to keep the pairing.
        auto overlay = std::make_unique<TMyAnimSprite>(c.flash ? TString(kFlash) : TString(), true);
        overlay->SetClock(&screenClock_);
        Place(*overlay, c.place);
        if (c.flash)
            overlay->Play("DoAnim");
        else
            overlay->visible = false;
        checkpoints_.push_back(std::move(sprite));
        overlays_.push_back(std::move(overlay));
    }

    anims_.clear();
    animSources_.clear();
    const std::vector<SMapObject>& animObjects = data_.animObjects[size_t(mode)];
    for (size_t i = 0; i < animObjects.size(); ++i)
    {
        const SMapObject& o = animObjects[i];
        auto sprite = std::make_unique<TMyAnimSprite>(o.name, true);
        sprite->SetClock(&screenClock_);
        Place(*sprite, TPoint(o.x, o.y));
        // Inactive objects are still made, but hidden and not played, so their indices stay in
        // step with the data.
        sprite->visible = o.active;
        if (o.active) sprite->Play("DoAnim");
        anims_.push_back(std::move(sprite));
        // animSources_ maps each sprite back to its data entry, which StepEffect uses to find the
        // sprite's location.
        animSources_.push_back(int32_t(i));
    }
    particles_.clear();
    particleSources_.clear();
    const std::vector<SMapObject>& particleObjects = data_.particleObjects[size_t(mode)];
    for (size_t i = 0; i < particleObjects.size(); ++i)
    {
        const SMapObject& o = particleObjects[i];
        auto particle = std::make_unique<TMyParticle>(o.name, o.image);
        particle->SetClock(&screenClock_);
        particle->SetPosition(float(o.x), float(o.y));
        particle->visible = o.active;
        if (o.active) particle->Start();
        particles_.push_back(std::move(particle));
        particleSources_.push_back(int32_t(i));
    }

    // Buttons are shown or hidden in plan order, so a later entry for a name wins.
    for (const auto& [name, shown] : plan_.buttons) ShowWindow(Child(name), shown);
    // The next-level text fills in the label's two numbers from the string table. Without a string
    // table, the label's key itself is shown.
    if (TWindow* next = Child("next_level"); next != nullptr && next->IsKindOf(TText::ClassId()))
    {
        const TStringTable* strings = GetWindowAppLink().GetStringTable();
        static_cast<TText*>(next)->SetText(
            strings != nullptr ? strings->GetString(plan_.nextLabel, TString::Format("%d", int(plan_.nextWin)),
                                                    TString::Format("%d", int(plan_.nextOpens)))
                               : plan_.nextLabel);
    }
    MoveRings(selected_);
}

TPoint TMapScreen::CheckpointCentre(int32_t index) const
{
    // An index with no checkpoint gives the screen centre.
    if (index < 0 || size_t(index) >= plan_.checkpoints.size()) return TPoint(kCentreX, kCentreY);
    return plan_.checkpoints[size_t(index)].place;
}

void TMapScreen::MoveRings(int32_t index)
{
    const TPoint c = CheckpointCentre(index);
    smallRing_.SetPosition(c.x, c.y);
    bigRing_.SetPosition(c.x, c.y);
}

namespace
{

// The label of the level's map (stem, stem "_sandbox" or stem "_defender")
// and the number the level has there.
TMapScreen::SSavedLevelWords WordsOnItsMap(const char* stem, int32_t level)
{
    // Sandbox is checked before Defender. For example, level 51 gives the stem with "_sandbox" and
    // the number 1, while a level in neither range keeps the stem and its number.
    for (const int32_t mode : {TMapScreen::kSandbox, TMapScreen::kDefender})
    {
        const int32_t base = kLevelBase[size_t(mode)];
        if (level > base && level <= base + TMapScreen::kLocationCount)
            return {TString(stem) + (mode == TMapScreen::kSandbox ? "_sandbox" : "_defender"), level - base};
    }
    return {stem, level};
}

}  // namespace

TMapScreen::SSavedLevelWords TMapScreen::SavedLevelWords(int32_t level)
{
    return WordsOnItsMap("load_level_question", level);
}

TMapScreen::SSavedLevelWords TMapScreen::LevelNameWords(int32_t level)
{
    return WordsOnItsMap("level_name", level);
}

int32_t TMapScreen::CheckpointAt(TPoint point) const
{
    // The first checkpoint hit in list order wins, and -1 means none was hit.
    for (size_t i = 0; i < checkpoints_.size(); ++i)
        if (checkpoints_[i]->HitTest(point.x, point.y, kHitAlpha, TMySpritePattern::NeutralParent()))
            return int32_t(i);
    return -1;
}

void TMapScreen::Tick()
{
    // The swap waits for a tick with no dialog over the map.
    if (comicSwapDue_ && !IsUnderDialog())
    {
        comicSwapDue_ = false;
        // A command for the script's loop, as a button's: the swap deletes
        // this screen, which is inside its own tick now.
        PostScriptCommand(TString::Format("SwapToModal(\"%s\")", kComicsScript), "TMapScreen");
    }
    // Until the map is built, only the comic swap runs.
    if (!built_) return;
    smallRing_.Update();
    bigRing_.Update();
    clearParticle1_->Update();
    clearParticle2_->Update();
    for (auto& particle : particles_) particle->Update();
    if (helperShown_) GetGameHelper().UpdateMapSlide();
    if (effectRunning_) StepEffect();
    if (data_.mode != kCareer) StepBird();
    // This runs last each tick, so the lens follows a pointer over a tracked button even when no
    // mouse move reaches the map.
    FollowPointerOverButtons();
}

void TMapScreen::StepEffect()
{
    const int32_t now = screenClock_.GetTime();
    const int32_t l = effectLocation_;
    // The burst phase waits burstDelay_ from the effect's start. It then restarts the timer so the
    // fade is measured from the burst.
    if (burstDelay_ != 0)
    {
        if (now - effectStart_ < burstDelay_) return;
        effectStart_ = now;
        burstDelay_ = 0;
        const std::vector<TPoint>& places = data_.clearPlaces[size_t(data_.mode)];
        // Without a clear place for the location, the fade still runs but no burst is shown.
        if (size_t(l) < places.size())
        {
            for (TMyParticle* p : {clearParticle1_.get(), clearParticle2_.get()})
            {
                p->SetPosition(float(places[size_t(l)].x), float(places[size_t(l)].y));
                p->Start();
            }
        }
        else
        {
            LogPrintf("ERROR: The map has no clear place for location %d; no burst", int(l));
        }
    }
    const int32_t elapsed = now - effectStart_;
    // The alpha falls from 1 to 0. For example, an elapsed time of half of kFadeMs gives 0.5.
    const float t = 1.0f - float(elapsed) / float(kFadeMs);
    // The paper faded is the next location's. The last location has none.
    TMySprite* paper = l + 1 < kLocationCount ? papers_[size_t(l + 1)].get() : nullptr;
    const std::vector<SMapObject>& anims = data_.animObjects[kCareer];
    const std::vector<SMapObject>& parts = data_.particleObjects[kCareer];
    // At the end the location, paper and its animations are hidden, their alpha is reset and their
    // particles stop. The helper then slides in.
    if (elapsed >= kFadeMs)
    {
        locations_[size_t(l)]->visible = false;
        if (paper != nullptr) paper->visible = false;
        for (size_t i = 0; i < anims_.size(); ++i)
        {
            const SMapObject& o = anims[size_t(animSources_[i])];
            if (o.location != l || !o.active) continue;
            anims_[i]->SetAlpha(1.0f);
            anims_[i]->visible = false;
        }
        for (size_t i = 0; i < particles_.size(); ++i)
        {
            const SMapObject& o = parts[size_t(particleSources_[i])];
            if (o.location == l && o.active) particles_[i]->Stop(true);
        }
        effectRunning_ = false;
        GetGameHelper().StartMapSlideIn();
        return;
    }
    locations_[size_t(l)]->SetAlpha(t);
    if (paper != nullptr) paper->SetAlpha(t);
    for (size_t i = 0; i < anims_.size(); ++i)
    {
        const SMapObject& o = anims[size_t(animSources_[i])];
        if (o.location != l || !o.active) continue;
        anims_[i]->SetAlpha(t);
        // Active animations of the fading location are made visible while they fade.
        anims_[i]->visible = true;
    }
}

void TMapScreen::StepBird()
{
    if (!bird_.enabled || !bird_.sprite) return;
    if (bird_.sleeping)
    {
        // The bird sleeps for sleepTime on its own clock before each flight.
        if (bird_.clock.GetTime() < bird_.sleepTime) return;
        bird_.sleeping = false;
        bird_.clock.Stop();
        // Without way points the bird keeps the path it has.
        if (!bird_.ways.empty())
        {
            // A random way point is chosen for each flight.
            const auto& way = bird_.ways[size_t(std::rand()) % bird_.ways.size()];
            bird_.start = way.first;
            bird_.end = way.second;
        }
        bird_.delta = TPoint(bird_.end.x - bird_.start.x, bird_.end.y - bird_.start.y);
        Place(*bird_.sprite, bird_.start);
        bird_.flying = true;
        bird_.clock.Reset();
        bird_.clock.Start();
        // The bird starts invisible and fades in over the first tenth of the flight.
        bird_.sprite->SetAlpha(0.0f);
        bird_.sprite->visible = true;
        bird_.sprite->Play("DoAnim");
        return;
    }
    if (!bird_.flying) return;
    // A flight of no length is over at once.
    const float t =
        bird_.moveTime > 0 ? float(bird_.clock.GetTime()) / float(bird_.moveTime) : 1.0f;
    // At the end of a flight, the bird's animation stops and it sleeps again.
    if (t >= 1.0f)
    {
        bird_.sprite->GetSprite()->StopAll();
        bird_.flying = false;
        bird_.sleeping = true;
        bird_.clock.Reset();
        bird_.clock.Start();
        return;
    }
    Place(*bird_.sprite, TPoint(bird_.start.x + int32_t(float(bird_.delta.x) * t),
                                bird_.start.y + int32_t(float(bird_.delta.y) * t)));
    // For example, t 0.05 gives alpha 0.5 and t 0.95 gives 0.5. Between 0.1 and 0.9 the alpha is
    // 1.
    if (t <= 0.1f)
        bird_.sprite->SetAlpha(10.0f * t);
    else if (t >= 0.9f)
        bird_.sprite->SetAlpha(10.0f * (1.0f - t));
    else
        bird_.sprite->SetAlpha(1.0f);
}

void TMapScreen::FollowPointerOverButtons()
{
    for (uint64_t word : tracked_)
    {
        if (word == 0) continue;
        TWindow* w = TWindow::FromHandle(TScriptHandle::FromWord(word));
        // Handles that no longer resolve, and windows that are not custom buttons, are skipped.
        if (w == nullptr || !w->IsKindOf(TCustomButton::ClassId())) continue;
        const TPoint p = static_cast<TCustomButton*>(w)->GetPointer();
        // A pointer of (-1, -1) from a button is skipped as no pointer.
        if (p.x == -1 && p.y == -1) continue;
        TWindow* parent = w->GetParent();
        const TPoint screen = parent != nullptr ? parent->ToScreen(p) : p;
        const TRect own = GetScreenRect();
        // The button's point is taken into screen space through its parent, then into this
        // screen's space. Only the first tracked button with a pointer moves the lens.
        OnMouseMove(TPoint(screen.x - own.left, screen.y - own.top));
        return;
    }
}

bool TMapScreen::OnMouseMove(TPoint point)
{
    if (firstFrame_ || !built_) return false;
    // Points outside the screen leave the lens and cursor as they are.
    if (point.x < 0 || point.x >= kScreenWidth || point.y < 0 || point.y >= kScreenHeight)
        return false;
    Place(*lens_.lens, point);
    Place(*lens_.textBack, point);
    int32_t w = 0, h = 0;
    lens_.lens->GetSize(&w, &h);
    // The box is centred on the pointer. For example, a 64×64 lens at (100, 100) gives the box
    // (68, 68, 132, 132).
    lens_.box = TRect(point.x - w / 2, point.y - h / 2, point.x - w / 2 + w, point.y - h / 2 + h);

    const bool inside = cursorMask_ != nullptr &&
                        cursorMask_->HitTest(point.x, point.y, kHitAlpha,
                                             TMySpritePattern::NeutralParent());
    // Inside the mask, the system cursor is hidden and the lens shows in its place.
    ShowCursor(!inside);
    lens_.visible = inside;

    TString text;
    const int32_t hit = CheckpointAt(point);
    // The lens shows 1-based checkpoint numbers. For example, hit 0 shows "<b>1</b>".
    if (hit >= 0) text = TString::Format("<b>%d</b>", int(hit + 1));
    // The text is set again only when it changes.
    if (!(text == lens_.textValue))
    {
        lens_.textValue = text;
        if (lens_.text) lens_.text->SetText(text);
    }
    // Pointer moves are never reported as handled.
    return false;
}

bool TMapScreen::OnMouseDown(TPoint point)
{
    if (firstFrame_ || !built_) return false;
    // The first press of the screen has no press before it to pair with.
    const bool doubleClick = pressedBefore_ && clickClock_.GetTime() <= kDoubleClickMs;
    pressedBefore_ = true;
    clickClock_.Reset();
    clickClock_.Start();
    const int32_t hit = CheckpointAt(point);
    if (hit < 0) return false;
    // Any press on a checkpoint selects it and moves the rings, even on the first click.
    selected_ = hit;
    MoveRings(hit);
    TPlayer* player = TPlayer::GetInstance();
    if (!doubleClick)
    {
        // A checkpoint past the story progress plays the locked sound. For example, with
        // completedStory 3, hit 5 is locked.
        const bool locked = player != nullptr && player->GetCompletedStory() < hit;
        if (TMySoundManager* sounds = TMySoundManager::GetIfMade())
            sounds->PlaySound(locked ? kClickLocked : kClick, false);
        return true;
    }
    // A second press within kDoubleClickMs presses "play_button".
    Press(Child("play_button"));
    return true;
}

bool TMapScreen::OnMouseUp(TPoint)
{
    return false;
}

bool TMapScreen::OnKeyDown(int8_t key, int32_t)
{
    // Under a dialog, keys are the dialog's.
    if (IsUnderDialog()) return false;
    if (key == kKeyEnter)
    {
        // The system cursor is shown again before the press, because the lens may have hidden it.
        ShowCursor(true);
        Press(Child("play_button"));
        return true;
    }
    if (key == kKeyEscape)
    {
        ShowCursor(true);
        Press(Child("main_menu_button"));
        return true;
    }
    return false;
}

void TMapScreen::Draw()
{
    if (firstFrame_ || !built_) return;
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    if (!dc->Is2d()) block.began = dc->Begin2d();
    const bool career = data_.mode == kCareer;
    background_->Draw();
    if (career)
        for (int32_t i = kLocationCount - 1; i >= 0; --i) locations_[size_t(i)]->Draw();
    for (auto& anim : anims_) anim->Draw();
    for (auto& particle : particles_) particle->Draw();
    for (size_t i = 0; i < checkpoints_.size(); ++i)
    {
        checkpoints_[i]->Draw();
        overlays_[i]->Draw();
    }
    if (career)
    {
        for (int32_t i = kLocationCount - 1; i >= 0; --i) papers_[size_t(i)]->Draw();
        if (!effectRunning_ && !checkpoints_.empty())
        {
            // The big ring marks a big checkpoint. No ring is drawn while the clear effect runs.
            const bool big = size_t(selected_) < plan_.checkpoints.size() &&
                             plan_.checkpoints[size_t(selected_)].big;
            (big ? bigRing_ : smallRing_).Draw();
        }
        clearParticle1_->Draw();
        clearParticle2_->Draw();
    }
    else
    {
        if (!checkpoints_.empty()) smallRing_.Draw();
        // The bird is drawn only while flying.
        if (bird_.enabled && !bird_.sleeping) bird_.sprite->Draw();
    }
    if (helperShown_) GetGameHelper().DrawOnMap();
}

void TMapScreen::DrawOverlay()
{
    if (firstFrame_ || !built_ || !lens_.visible) return;
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    if (!dc->Is2d()) block.began = dc->Begin2d();
    if (!lens_.textValue.IsEmpty() && lens_.text)
    {
        lens_.textBack->Draw();
        const TFloatVector4 white(1, 1, 1, 1);
        lens_.text->SetColor(white);
        // The text is drawn four times in white, shifted 2 pixels each way, and then in the lens
        // colour on top, which gives the number an outline.
        const TPoint shifts[4] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
        for (const TPoint& s : shifts)
        {
            TRect r = lens_.box;
            r.left += s.x, r.right += s.x, r.top += s.y, r.bottom += s.y;
            DrawTextGraphicAt(lens_.text, r);
        }
        lens_.text->SetColor(lens_.color);
        DrawTextGraphicAt(lens_.text, lens_.box);
    }
    // The lens picture is drawn last, over the text.
    lens_.lens->Draw();
}
