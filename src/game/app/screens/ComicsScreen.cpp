// The comics: its scenes, their timeline and the screen that plays them.
#include "game/app/screens/ComicsScreen.h"

#include <algorithm>
#include <cstring>

#include "core/Event.h"
#include "core/Log.h"
#include "game/app/MySoundManager.h"
#include "game/app/MySprite.h"
#include "game/app/Player.h"
#include "game/app/ScreenSize.h"
#include "game/app/TextFormat.h"
#include "game/app/screens/FrontEndGroups.h"
#include "graphics/DrawContext.h"
#include "graphics/TextGraphic.h"
#include "script/LuaTable.h"
#include "script/Script.h"
#include "ui/WindowManager.h"
#include "ui/WindowStyle.h"

namespace
{

// The subtitle box runs from x 50 to x 750, so its width of 700 must stay equal to kSubtitleRight
// minus kSubtitleLeft; the text graphic is made that wide and drawn into that box.
constexpr int32_t kSubtitleLeft = 50;
constexpr int32_t kSubtitleRight = 750;
constexpr int32_t kSubtitleWidth = 700;
constexpr int32_t kSubtitleFlags = 5;

}  // namespace

// --- the scene ---

TString TComicsScene::FileName(int32_t scene)
{
    // Scene 3, for example, reads "scripts/comics/comics_3.lua".
    return TString::Format("scripts/comics/comics_%d.lua", int(scene));
}

TString TComicsScene::SoundName(const TString& name, int32_t comics)
{
    const char* text = name.CStr();
    const char* colon = std::strchr(text, ':');
    // The cut is at the first ':', so with comics 2 the name "x:door" becomes
    // "comics_2_audio:door", "a:b:c" becomes "comics_2_audio:b:c", and "door" without a colon
    // becomes "comics_2_audio:door".
    return TString::Format("comics_%d_audio:", int(comics)) + TString(colon ? colon + 1 : text);
}

void TComicsScene::Clear()
{
    // drawOrder_ holds raw pointers into objects_, so it is emptied before the objects it points
    // to are destroyed.
    drawOrder_.clear();
    objects_.clear();
    subtitles_.clear();
    sounds_.clear();
    currentSubtitle_ = -1;
    shownText_ = TString();
    length_ = kDefaultLength;
}

bool TComicsScene::Load(int32_t scene, int32_t comicsNumber, TClock* clock)
{
    // Clearing first means a failed load leaves an empty scene of default length behind, not the
    // previous scene.
    Clear();
    const TString file = FileName(scene);
    // A host of its own: the scene's globals go with it.
    TScript script;
    if (!script.RunScript(file))
    {
        LogPrintf("ERROR: Comics: scene \"%s\" did not run; it is skipped", file.CStr());
        return false;
    }
    // The table is read from this function's own script, so Build runs here, while that script is
    // still alive.
    std::unique_ptr<TLuaTable> comics = script.GetGlobalTable("comics");
    if (!comics)
    {
        LogPrintf("ERROR: Comics: scene \"%s\" has no \"comics\" table; it is skipped",
                  file.CStr());
        return false;
    }
    Build(*comics, comicsNumber, clock);
    return true;
}

void TComicsScene::Build(const TLuaTable& comics, int32_t comicsNumber, TClock* clock)
{
    // Build clears by itself, so a table built directly, without Load, also starts from an empty
    // scene.
    Clear();
    // A scene without "comics_time" lasts kDefaultLength, 10000 ms of scene time.
    length_ = comics.GetInt("comics_time", kDefaultLength);
    if (std::unique_ptr<TLuaTable> root = comics.GetTable("object"); root)
        BuildComicsObject(*root, nullptr, "main", clock, objects_);
    else if (comics.PushField("object"))
    {
        // PushField left a value on the Lua stack; it is popped so the stack ends as it was found
        // before the error is logged.
        lua_pop(comics.GetThread(), 1);
        LogPrintf("ERROR: Comics: the scene's \"object\" is no table; it is skipped");
    }
    if (std::unique_ptr<TLuaTable> list = comics.GetTable("subtitle"); list)
    {
        for (const TLuaRow& row : TLuaRows(*list, "Comics: subtitle"))
        {
            if (!row.table)
            {
                LogPrintf("ERROR: Comics: subtitle %d is no table; it is skipped", row.index);
                continue;
            }
            SSubtitle s;
            // A row reads as {label, start, end}, and the label is translated once, here. A row
            // without times gets 0 and 0, so it shows at the first step and ends at the next.
            s.text = LookUpLabel(row.table->GetStringAt(1));
            s.start = row.table->GetIntAt(2, 0);
            s.end = row.table->GetIntAt(3, 0);
            subtitles_.push_back(std::move(s));
        }
    }
    if (std::unique_ptr<TLuaTable> list = comics.GetTable("sound"); list)
    {
        for (const TLuaRow& row : TLuaRows(*list, "Comics: sound"))
        {
            if (!row.table)
            {
                LogPrintf("ERROR: Comics: sound %d is no table; it is skipped", row.index);
                continue;
            }
            SSound s;
            s.name = SoundName(row.table->GetStringAt(1), comicsNumber);
            s.start = row.table->GetIntAt(2, 0);
            // Without a stop time, stop stays -1 and the sound plays once. With one, for example
            // {"x:rain", 500, 2000}, it plays looped from 500 ms and is stopped at 2000 ms.
            s.stop = row.table->GetIntAt(3, -1);
            s.looping = s.stop != -1;
            sounds_.push_back(std::move(s));
        }
    }
}

void TComicsScene::Step(int32_t t)
{
    // Parents come first in the list, so a child sees its parent's values
    // of this step.
    for (auto& object : objects_) object->Step(t);
    StepSubtitles(t);
    StepSounds(t);
    // The draw order is rebuilt every step because actions can change finalZ. The sort is stable,
    // so objects of equal z keep list order, and a child draws over its parent.
    drawOrder_.clear();
    for (auto& object : objects_) drawOrder_.push_back(object.get());
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                     [](const SComicsObject* a, const SComicsObject* b)
                     { return a->finalZ < b->finalZ; });
}

void TComicsScene::StepSubtitles(int32_t t)
{
    // currentSubtitle_ ends as the highest index that is showing, or that started or ended in this
    // step. shownText_ is not reset, so it keeps the last started text until an end clears it.
    currentSubtitle_ = -1;
    for (size_t i = 0; i < subtitles_.size(); ++i)
    {
        SSubtitle& s = subtitles_[i];
        if (s.done) continue;
        if (s.showing)
        {
            currentSubtitle_ = int32_t(i);
            // With A from 0 to 3000 and B from 2000 to 5000, B's text appears at 2000 and is
            // cleared at 3000 when A ends. The band stays up until 5000 because B is still
            // current.
            if (t >= s.end)
            {
                // An earlier subtitle still showing keeps the band up, now
                // without text.
                shownText_ = TString();
                s.done = true;
            }
        }
        else if (t >= s.start)
        {
            currentSubtitle_ = int32_t(i);
            s.showing = true;
            shownText_ = s.text;
        }
    }
}

void TComicsScene::StepSounds(int32_t t)
{
    // The sound state moves on even without a sound manager, so sounds that came due are not
    // played late once one exists.
    TMySoundManager* sounds = TMySoundManager::GetIfMade();
    for (SSound& s : sounds_)
    {
        if (s.started)
        {
            if (s.looping && t >= s.stop)
            {
                if (sounds != nullptr) sounds->StopSound(s.name);
                // looping doubles as "a stop is still due", so clearing it makes StopSound run
                // only once.
                s.looping = false;
            }
        }
        else if (t >= s.start)
        {
            if (sounds != nullptr) sounds->PlaySound(s.name, s.looping);
            s.started = true;
        }
    }
}

void TComicsScene::DrawObjects()
{
    // Until the first Step after a Load, drawOrder_ is empty and nothing is drawn.
    for (SComicsObject* object : drawOrder_) object->Draw();
}

// --- the screen ---

ORVELLE_WINDOW_RECORD(TComicsScreen)

TComicsScreen::TComicsScreen() : TGameScreen(kTimerMs)
{
    PublishBindings();
    TPlayer* player = TPlayer::GetInstance();
    if (TScript* script = GetWindowManagerScript())
        script->SetGlobalString("gSwapTo", player ? player->GetReturnScript() : TString());
    if (player != nullptr) player->SetHeldClock(&sceneClock_);
}

TComicsScreen::~TComicsScreen()
{
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PauseAll();
    // scene_ is declared before sceneClock_ and so would be destroyed after it. Clearing here
    // removes the animations and particles that run on that clock while the clock still exists.
    scene_.Clear();
    // A comics opened after this one holds its own clock by now.
    if (TPlayer* player = TPlayer::GetIfMade(); player && player->GetHeldClock() == &sceneClock_)
        player->SetHeldClock(nullptr);
}

void TComicsScreen::PostInit(TWindowStyle& style)
{
    TGameScreen::PostInit(style);
    if (TWindow* skip = FindChild("skip", -1))
        skip->SetPosition(-skip->GetRect().left, skip->GetRect().top);
    else
        LogPrintf("ERROR: The comics has no \"skip\"");
    if (FindChild("skip_hide", -1) == nullptr) LogPrintf("ERROR: The comics has no \"skip_hide\"");

    TPlayer* player = TPlayer::GetInstance();
    // Without a profile, comics 1 is played.
    comicsNumber_ = player != nullptr ? player->GetComicsNumber() : 1;
    ReadQueue(style, comicsNumber_);
    // Comics numbers count from 1, but the seen note takes comics 1 as 0.
    if (player != nullptr) player->NoteComicsSeen(comicsNumber_ - 1);

    overlay_ = std::make_unique<TMySprite>(kOverlay, true);
    overlay_->SetPosition(float(kScreenWidth / 2), float(kScreenHeight / 2));
    overlay_->UpdateTransform();
    overlay_->SetAlpha(1.0f);
    // The overlay starts opaque but hidden; StartFadeIn shows it when the first scene loads.
    overlay_->visible = false;
    fadingIn_ = fadingOut_ = false;

    stripe_ = std::make_unique<TMySprite>(kStripe, true);
    int32_t stripeW = 0, stripeH = 0;
    stripe_->GetSize(&stripeW, &stripeH);
    stripe_->SetOriginEnabled(true);
    stripe_->SetOrigin(0, 0);
    // With the origin at the top-left corner, the stripe's bottom edge lies on the screen's
    // bottom. A stripe 100 high on a screen 600 high sits at y 500.
    stripe_->SetPosition(0.0f, float(kScreenHeight - stripeH));
    stripe_->UpdateTransform();

    int32_t height = 0;
    TFloatVector4 color(0, 0, 0, 0);
    TString font;
    int32_t size = 0;
    if (std::unique_ptr<TLuaTable> subtitle = style.GetTable("subtitle"); subtitle)
    {
        color = subtitle->GetColor("color", color);
        size = subtitle->GetInt("size", 0);
        font = subtitle->GetString("font");
        height = subtitle->GetInt("height", 0);
    }
    // The box stays on the screen whatever height the script asks for.
    height = std::clamp(height, 0, int32_t(kScreenHeight));
    subtitleText_ =
        TTextGraphic::Create(TString(), kSubtitleWidth, height, kSubtitleFlags, font, size, color);
    subtitleBox_ = TRect(kSubtitleLeft, kScreenHeight - height, kSubtitleRight, kScreenHeight);

    inPostInit_ = true;
    // inPostInit_ tells NextScene to put off the end-of-comics press until the window is whole.
    NextScene();
    inPostInit_ = false;
}

void TComicsScreen::ReadQueue(TWindowStyle& style, int32_t comicsNumber)
{
    queue_.clear();
    std::unique_ptr<TLuaTable> scenes = style.GetTable("scene");
    // The style's "scene" list is indexed by the comics number, and each entry is that comics'
    // list of scene numbers.
    std::unique_ptr<TLuaTable> list = scenes ? scenes->GetTableAt(comicsNumber) : nullptr;
    if (!list)
    {
        LogPrintf("ERROR: The comics has no scene list for comics %d", int(comicsNumber));
        return;
    }
    for (const TLuaRow& row : TLuaRows(*list, "Comics: scene"))
        queue_.push_back(list->GetIntAt(row.index, 0));
}

void TComicsScreen::NextScene()
{
    // Sounds pause on every call, even after the end, so nothing from the scene just left keeps
    // playing.
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PauseSounds();
    // Once the comics has ended, further clicks, Enter presses and script calls press nothing
    // again.
    if (ended_) return;
    scene_.Clear();
    while (!queue_.empty())
    {
        const int32_t number = queue_.front();
        queue_.pop_front();
        // Scenes that fail to load are dropped from the queue, and the next one is tried in the
        // same call.
        if (!scene_.Load(number, comicsNumber_, &sceneClock_)) continue;
        sceneClock_.Reset();
        // The clock restarts for each scene, so every scene's times count from 0, and the fade-in
        // starts at that reading.
        sceneClock_.Start();
        StartFadeIn(sceneClock_.GetTime());
        return;
    }
    ended_ = true;
    // From PostInit the swap that the press starts would build the next
    // screen inside this half-made one.
    if (inPostInit_)
        pressPending_ = true;
    else
        PressSkip();
}

void TComicsScreen::PressSkip()
{
    PressButton("skip_hide");
}

void TComicsScreen::StartFadeIn(int32_t t)
{
    overlay_->visible = true;
    overlay_->SetAlpha(1.0f);
    fadeStart_ = t;
    fadingIn_ = true;
    fadingOut_ = false;
}

void TComicsScreen::StepFade(int32_t t)
{
    if (fadingIn_)
    {
        const int32_t e = t - fadeStart_;
        // The overlay fades out linearly over kFadeMs, so 250 ms in gives alpha 0.5. While this
        // runs, the fade-out check below is skipped.
        if (e >= kFadeMs)
        {
            overlay_->SetAlpha(0.0f);
            overlay_->visible = false;
            fadingIn_ = fadingOut_ = false;
        }
        else
        {
            overlay_->SetAlpha(1.0f - float(e) / float(kFadeMs));
        }
        return;
    }
    // The fade back to black starts once kFadeMs or less is left. With the default length that is
    // at t 9500.
    if (scene_.GetLength() - t > kFadeMs) return;
    if (!fadingOut_)
    {
        overlay_->visible = true;
        overlay_->SetAlpha(0.0f);
        fadeStart_ = t;
        fadingOut_ = true;
    }
    const int32_t e = t - fadeStart_;
    if (e >= kFadeMs)
    {
        overlay_->SetAlpha(1.0f);
        fadingIn_ = fadingOut_ = false;
    }
    else
    {
        // The alpha rises linearly, so with fadeStart_ at 9500 and t at 9750 it is 0.5.
        overlay_->SetAlpha(float(e) / float(kFadeMs));
    }
}

bool TComicsScreen::OnTimer()
{
    if (pressPending_)
    {
        pressPending_ = false;
        // This is the press that NextScene put off during PostInit.
        PressSkip();
    }
    return TGameScreen::OnTimer();
}

void TComicsScreen::Tick()
{
    // The music starts on the first tick only, and not in the constructor or in PostInit.
    if (!musicStarted_)
    {
        musicStarted_ = true;
        if (TMySoundManager* sounds = TMySoundManager::GetIfMade())
        {
            sounds->StartMusicFadeIn(kFrontEndMusicFadeMs);
            sounds->PlayMusic(kMusic, true);
        }
    }
    const int32_t t = sceneClock_.GetTime();
    // The tick that reaches the scene's length loads the next scene and does not step; NextScene
    // already cleared the old scene's draw order.
    if (t >= scene_.GetLength())
    {
        NextScene();
        return;
    }
    StepFade(t);
    scene_.Step(t);
    // The text graphic is set again only when the shown text changes, and not every tick.
    if (!(scene_.GetShownText() == textOnGraphic_))
    {
        textOnGraphic_ = scene_.GetShownText();
        if (subtitleText_) subtitleText_->SetText(textOnGraphic_);
    }
}

float TComicsScreen::GetOverlayAlpha() const
{
    return overlay_ ? overlay_->GetAlpha() : 0.0f;
}

bool TComicsScreen::IsOverlayShown() const
{
    return overlay_ && overlay_->visible;
}

void TComicsScreen::Draw()
{
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    // block.began is set only when this call opened 2D mode.
    if (!dc->Is2d()) block.began = dc->Begin2d();
    scene_.DrawObjects();
    // The stripe and text are drawn whenever a subtitle is current, even while the shown text is
    // empty.
    if (scene_.GetCurrentSubtitle() >= 0)
    {
        if (stripe_) stripe_->Draw();
        if (subtitleText_) DrawTextGraphicAt(subtitleText_, subtitleBox_, 1.0f);
    }
    // The overlay is drawn last so that the fade covers the objects and subtitles too.
    if (overlay_) overlay_->Draw();
}

bool TComicsScreen::OnMessage(TMessage*)
{
    return true;
}

bool TComicsScreen::OnMouseDown(TPoint)
{
    // A click moves to the next scene but still reports the mouse event as not handled.
    NextScene();
    return false;
}

bool TComicsScreen::OnKeyDown(int8_t key, int32_t)
{
    if (key == kKeyEscape)
    {
        PressSkip();
        return true;
    }
    if (key == kKeyEnter)
    {
        NextScene();
        return true;
    }
    return false;
}
