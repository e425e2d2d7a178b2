// The story gallery.
#include "game/app/screens/StoryScreen.h"

#include <algorithm>

#include "core/Event.h"
#include "core/Log.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MySoundManager.h"
#include "game/app/MySprite.h"
#include "game/app/Player.h"
#include "game/app/screens/FrontEndGroups.h"
#include "graphics/DrawContext.h"
#include "script/LuaTable.h"
#include "ui/WindowStyle.h"

namespace
{


// Rotation comes from "rotate" and the position from "x" and "y", each 0 when absent. The
// transform is updated once, after both are set, so a sprite is fully placed before it is first
// drawn or hit-tested.
void Place(TMySpritePattern& picture, const TLuaTable& entry)
{
    picture.SetRotation(float(entry.GetNumber("rotate", 0)));
    picture.SetPosition(float(entry.GetInt("x", 0)), float(entry.GetInt("y", 0)));
    picture.UpdateTransform();
}

template <class List>
void SortByZ(List& list)
{
    // Sorts by ascending z. The sort is stable, so equal z keeps insertion order: images are read
    // before anims and comics, so at equal z a comics picture draws over them.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->z < b->z; });
}

}  // namespace

TStoryScreen::SObject::~SObject() = default;

void TStoryScreen::SObject::Draw()
{
    // An object whose picture was never set draws nothing.
    if (picture) picture->Draw();
}

void TStoryScreen::SComics::DrawHighlight()
{
    if (highlight) highlight->Draw();
}

ORVELLE_WINDOW_RECORD(TStoryScreen)

TStoryScreen::TStoryScreen() : TGameScreen(TGameScreen::kTickMs)
{
    // The clock runs from construction because every animation read in PostInit is tied to it.
    PublishBindings();
    clock_.Start();
}

TStoryScreen::~TStoryScreen()
{
    // The sound manager may not exist; the music is paused only when it does.
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PauseMusic();
}

void TStoryScreen::PostInit(TWindowStyle& style)
{
    TGameScreen::PostInit(style);
    const TLuaTable* table = style.GetLuaTable();
    // Images are read before animations and comics, so each object's id is its index in objects_,
    // in that reading order.
    ReadObjects(table, "images", false);
    ReadObjects(table, "anims", true);
    hovered_ = -1;
    selected_ = -1;
    TPlayer* player = TPlayer::GetInstance();
    // A negative count from the profile is clamped to 0. With no player, no comics picture is
    // made.
    comicsShown_ = player != nullptr ? std::max(player->GetComicsSeen(), 0) : 0;
    // Comics are read after images and anims, so their ids continue the objects_ indices.
    ReadComics(table);
    // order_ holds every object, comics included, and drives Draw. comics_ alone drives hit
    // testing.
    for (auto& object : objects_) order_.push_back(object.get());
    SortByZ(order_);
    SortByZ(comics_);
    // Cleared so the first Tick after setup starts the music.
    musicStarted_ = false;
}

void TStoryScreen::ReadObjects(const TLuaTable* style, const char* key, bool anim)
{
    std::unique_ptr<TLuaTable> list = style != nullptr ? style->GetTable(key) : nullptr;
    if (!list) return;
    for (const TLuaRow& row : TLuaRows(*list, "TStoryScreen: pictures"))
    {
        // Rows that are not tables are skipped without taking an id, so ids stay equal to indices.
        if (!row.table) continue;
        std::unique_ptr<SObject> object;
        if (anim)
        {
            object = std::make_unique<SAnim>();
            auto sprite = std::make_unique<TMyAnimSprite>(TString(), true);
            sprite->SetClock(&clock_);
            sprite->Load(row.table->GetString("file"), true);
            sprite->Play("DoAnim");
            object->picture = std::move(sprite);
        }
        else
        {
            object = std::make_unique<SImage>();
            object->picture = std::make_unique<TMySprite>(row.table->GetString("file"), true);
        }
        object->id = int32_t(objects_.size());
        object->z = row.table->GetInt("z", 0);
        Place(*object->picture, *row.table);
        objects_.push_back(std::move(object));
    }
}

void TStoryScreen::ReadComics(const TLuaTable* style)
{
    std::unique_ptr<TLuaTable> list = style != nullptr ? style->GetTable("comics") : nullptr;
    const int count = list ? list->GetCount() : 0;
    // A list shorter than the comics seen shows what it holds.
    if (count < comicsShown_)
        LogPrintf("ERROR: The story has %d comics pictures; %d comics are seen", count,
                  int(comicsShown_));
    // With 3 comics seen and 5 entries, entries 1 to 3 are read. With 5 seen and 3 entries, only 3
    // are read, after the logged error.
    for (int32_t i = 0; i < comicsShown_ && i < count; ++i)
    {
        // Lua lists are 1-based: comics 0 is entry 1.
        std::unique_ptr<TLuaTable> entry = list->GetTableAt(i + 1);
        // A missing entry is skipped, but later comics keep their own number i, so comics numbers
        // can have gaps.
        if (!entry) continue;
        auto comics = std::make_unique<SComics>();
        comics->comics = i;
        comics->id = int32_t(objects_.size());
        comics->z = entry->GetInt("z", 0);
        // Comics made here are unlocked; ComicsAt ignores locked ones.
        comics->locked = false;
        comics->picture = std::make_unique<TMySprite>(entry->GetString("file"), true);
        comics->highlight = std::make_unique<TMySprite>(entry->GetString("file_select"), true);
        // Both pictures get the same placement, so the highlight lies exactly over its picture.
        Place(*comics->picture, *entry);
        Place(*comics->highlight, *entry);
        comics_.push_back(comics.get());
        objects_.push_back(std::move(comics));
    }
}

std::vector<TString> TStoryScreen::WantedGroups()
{
    if (starting_ < 0) return {};
    // The comics number is passed 1-based: comics 0 asks for FrontEndGroups(1).
    return FrontEndGroups(starting_ + 1);
}

void TStoryScreen::OnGroupsLoaded()
{
    // Only a load started by a click in OnMouseDown goes on to the comics screen.
    if (starting_ < 0) return;
    const int32_t comics = starting_;
    // Cleared before the press, so WantedGroups asks for nothing more and a later click can start
    // a comics again.
    starting_ = -1;
    if (TPlayer* player = TPlayer::GetInstance())
    {
        // Stored 1-based too: comics 2 is stored as 3.
        player->SetComicsNumber(comics + 1);
        player->SetReturnScript(kScript);
    }
    PressButton("start_comics");
}

void TStoryScreen::Tick()
{
    // Runs once; every later tick returns here.
    if (musicStarted_) return;
    musicStarted_ = true;
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade())
    {
        sounds->StartMusicFadeIn(kFrontEndMusicFadeMs);
        sounds->PlayMusic(kMusic, true);
    }
}

void TStoryScreen::Draw()
{
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    // began records whether this call opened 2d drawing; when 2d is already on, nothing is begun.
    if (!dc->Is2d()) block.began = dc->Begin2d();
    for (SObject* object : order_)
    {
        object->Draw();
        // Only SComics overrides DrawHighlight, so a highlight shows only for the hovered comics,
        // drawn right after its picture.
        if (object->id == hovered_) object->DrawHighlight();
    }
}

TStoryScreen::SComics* TStoryScreen::ComicsAt(TPoint point) const
{
    // comics_ is in ascending z, so the lowest-z unlocked comics under the point wins, not the one
    // drawn on top.
    for (SComics* c : comics_)
        if (!c->locked &&
            c->picture->HitTest(point.x, point.y, kHitAlpha, TMySpritePattern::NeutralParent()))
            return c;
    return nullptr;
}

bool TStoryScreen::OnMouseMove(TPoint point)
{
    SComics* hit = ComicsAt(point);
    // hovered_ keeps the object id that Draw compares; selected_ keeps the comics number. Both are
    // -1 off any comics.
    hovered_ = hit != nullptr ? hit->id : -1;
    selected_ = hit != nullptr ? hit->comics : -1;
    return hit != nullptr;
}

bool TStoryScreen::OnMouseDown(TPoint point)
{
    // A click counts only after a move has hovered a comics; the click point is then tested again.
    if (hovered_ < 0) return false;
    SComics* hit = ComicsAt(point);
    if (hit == nullptr) return false;
    // One comics at a time: a second click while its groups load is taken.
    if (starting_ >= 0) return true;
    // The comics number is kept for WantedGroups and OnGroupsLoaded. After the groups reload,
    // OnGroupsLoaded presses "start_comics".
    starting_ = hit->comics;
    RequestGroupsAgain();
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PauseMusic();
    return true;
}

bool TStoryScreen::OnKeyDown(int8_t key, int32_t)
{
    if (key == kKeyEscape) PressButton("ok_button");
    // Returns false for every key, Escape included.
    return false;
}
