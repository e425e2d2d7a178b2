// The main menu.
#include "game/app/screens/MainMenuScreen.h"

#include <algorithm>

#include "core/Event.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "host/App.h"
#include "game/app/AppEvents.h"
#include "game/app/GameMain.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MyParticle.h"
#include "game/app/MySoundManager.h"
#include "game/app/MySprite.h"
#include "game/app/Player.h"
#include "game/app/Res.h"
#include "game/app/ScreenSize.h"
#include "game/app/screens/FrontEndGroups.h"
#include "graphics/DrawContext.h"
#include "graphics/TextGraphic.h"
#include "script/LuaTable.h"
#include "script/Script.h"
#include "ui/Message.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"
#include "ui/WindowStyle.h"

namespace
{

constexpr int kCentreX = kScreenWidth / 2;
constexpr int kCentreY = kScreenHeight / 2;
constexpr int kPulseFrames = 70;

const char* const kBackground = "main_menu:images/core/main_menu/fon_open";
const char* const kHud = "main_menu:images/core/main_menu/hud";
const char* const kClosed = "main_menu:images/core/main_menu/fon_close";
const char* const kFlash1 = "main_menu:images/core/main_menu/flash_1";
const char* const kFlash2 = "main_menu:images/core/main_menu/flash_2";
const char* const kIntroMusic = "core_audio:audio/music/main_menu_intro";
const char* const kMenuMusic = "core_audio:audio/music/main_menu";


}  // namespace

ORVELLE_WINDOW_RECORD(TMainMenuScreen)

TMainMenuScreen::TMainMenuScreen() : TGameScreen(TGameScreen::kTickMs)
{
    PublishBindings();
    // The screen clock starts at construction, so the animations, particles, flash and scroll all
    // share one time base. StartScroll measures the slide from this clock.
    screenClock_.Start();
}

TMainMenuScreen::~TMainMenuScreen()
{
    // GetIfMade is null when no sound manager exists at teardown, and then nothing is paused. Only
    // the menu track is paused, by name.
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade())
        sounds->PauseMusicByName(kMenuMusic);
}

void TMainMenuScreen::PostInit(TWindowStyle& style)
{
    TGameScreen::PostInit(style);
    TRes* res = TRes::GetInstance();
    // flashOn_ steers the rest of the screen's life. It decides whether the flash and prompt are
    // read here, which picture and music OnGroupsLoaded uses, and whether the first key or click
    // starts the flash. With no TRes instance it is false and the menu opens at once.
    flashOn_ = res != nullptr && res->IsFirstLoad();
    locationY_ = style.GetInt("locat_image_y", 0);
    locationX_ = style.GetInt("locat_image_x", 0);
    // The closed picture is made empty here and loaded only in OnGroupsLoaded when flashOn_. The
    // object therefore always exists for DrawOverlay and OnGroupsLoaded to use.
    closedPicture_ = std::make_unique<TMySprite>(TString(), true);
    closedPicture_->SetPosition(float(kCentreX), float(kCentreY));
    closedPicture_->UpdateTransform();
    if (flashOn_)
    {
        ReadFlash(style);
        ReadPrompt(style);
    }
    // Animations, particles and the scroll path are read on every menu, with or without the flash.
    ReadAnimations(style);
    ReadParticles(style);
    ReadScroll(style);
    // "shell" stays hidden until the groups are in. On a first menu it stays hidden longer, until
    // Tick sees the flash leave its in phase.
    ShowWindow(Required("shell"), false);
    if (TWindow* editor = Required("editor")) editor->SetPosition(400, -200);
}

void TMainMenuScreen::ReadFlash(TWindowStyle& style)
{
    // A missing "Flash" table does not skip the flash. Both lambdas read every key as 0, giving
    // steps of zero duration, turns and scale.
    std::unique_ptr<TLuaTable> table{style.GetTable("Flash")};
    auto value = [&](const char* key) { return table ? float(table->GetNumber(key, 0)) : 0.0f; };
    auto whole = [&](const char* key) { return table ? table->GetInt(key, 0) : 0; };
    // The two elements differ only in picture and in their rotation keys. Timing, scale and alpha
    // keys are shared. The out step's name is left at its default.
    for (int n = 1; n <= 2; ++n)
    {
        TAnimatedElementList::SStep in;
        in.duration = whole("up_time");
        in.name = n == 1 ? kFlash1 : kFlash2;
        in.turns = value(n == 1 ? "up_rotate_1" : "up_rotate_2");
        in.scaleStart = value("up_scale_start");
        in.scaleEnd = value("up_scale_stop");
        in.alphaFraction = value("up_alpha_time");
        TAnimatedElementList::SStep out;
        out.duration = whole("down_time");
        out.turns = value(n == 1 ? "down_rotate_1" : "down_rotate_2");
        out.scaleStart = value("down_scale_start");
        out.scaleEnd = value("down_scale_stop");
        out.alphaFraction = value("down_alpha_time");
        flash_.AddElement(in, out);
    }
    // Both elements are centred on the screen, the same place as the closed picture.
    flash_.SetPosition(kCentreX, kCentreY);
}

void TMainMenuScreen::ReadPrompt(TWindowStyle& style)
{
    std::unique_ptr<TLuaTable> table{style.GetTable("PAK")};
    if (!table) return;
    // Width and height become the right and bottom edges. For example, x 100 and w 200 give left
    // 100 and right 300. DrawOverlay turns them back into a top-left point and a height.
    const int32_t x = table->GetInt("x");
    const int32_t y = table->GetInt("y");
    const int32_t w = table->GetInt("w");
    const int32_t h = table->GetInt("h");
    pressRect_ = TRect(x, y, x + w, y + h);
    pressSize_ = table->GetInt("size");
    // The current size starts at the base size. Tick later sets it to the base size plus
    // pulseToggle_, which is 0 or 1.
    pressFontSize_ = pressSize_;
    TString text = table->GetString("text");
    TWindowManager* wm = GetWindowManager();
    // The label is translated only when a window manager exists and asks for translated labels.
    text = TText::TranslateLabel(text, wm != nullptr && wm->GetTranslateLabels());
    pressText_ = TTextGraphic::Create(text, w, h, table->GetInt("flag"),
                                      table->GetString("font", "__DEFAULT"), pressSize_,
                                      table->GetColor("color", TFloatVector4(1, 1, 1, 1)));
}

void TMainMenuScreen::ReadAnimations(TWindowStyle& style)
{
    std::unique_ptr<TLuaTable> table{style.GetTable("Anim")};
    if (!table) return;
    // Each row is {picture name, x, y}, and rows that are not tables are skipped. The sprite is
    // made empty here and loaded by name in OnGroupsLoaded, once the groups are in.
    for (const TLuaRow& row : TLuaRows(*table, "TMainMenuScreen: Anim"))
    {
        const TLuaTable* entry = row.table.get();
        if (entry == nullptr) continue;
        SAnim anim;
        anim.name = entry->GetStringAt(1);
        anim.sprite = std::make_unique<TMyAnimSprite>(TString(), true);
        anim.sprite->SetClock(&screenClock_);
        anim.sprite->SetPosition(float(entry->GetNumberAt(2)), float(entry->GetNumberAt(3)));
        anim.sprite->UpdateTransform();
        anims_.push_back(std::move(anim));
    }
}

void TMainMenuScreen::ReadParticles(TWindowStyle& style)
{
    std::unique_ptr<TLuaTable> table{style.GetTable("Part")};
    if (!table) return;
    // Each row gives the particle's two strings, then its x and y. Particles are only started in
    // OnGroupsLoaded.
    for (const TLuaRow& row : TLuaRows(*table, "TMainMenuScreen: Part"))
    {
        const TLuaTable* entry = row.table.get();
        if (entry == nullptr) continue;
        auto particle = std::make_unique<TMyParticle>(entry->GetStringAt(1), entry->GetStringAt(2));
        particle->SetClock(&screenClock_);
        particle->SetPosition(float(entry->GetNumberAt(3)), float(entry->GetNumberAt(4)));
        particles_.push_back(std::move(particle));
    }
}

void TMainMenuScreen::ReadScroll(TWindowStyle& style)
{
    std::unique_ptr<TLuaTable> table{style.GetTable("Scroll")};
    // Without a "Scroll" table all five values stay 0. The slide then has time 0, and StepScroll
    // puts the button straight at its finish, (0, 0).
    if (table)
    {
        scrollStartX_ = table->GetInt("start_x");
        scrollStartY_ = table->GetInt("start_y");
        scrollEndX_ = table->GetInt("finish_x");
        scrollEndY_ = table->GetInt("finish_y");
        scrollTime_ = table->GetInt("time");
    }
    // The button waits at the slide's start until StartScroll runs.
    if (TWindow* button = Required("profile_button"))
        button->SetPosition(scrollStartX_, scrollStartY_);
}

TWindow* TMainMenuScreen::Required(const char* name)
{
    TWindow* child = FindChild(name, -1);
    if (child == nullptr) LogPrintf("ERROR: The main menu has no \"%s\"; it is skipped", name);
    return child;
}

std::vector<TString> TMainMenuScreen::GroupsFor(int users, int comicDue)
{
    // Before any profile the story's first comics is loaded with the menu.
    if (users != 0) return FrontEndGroups(comicDue);
    // With no profiles, FrontEndGroups gets -1 and "comics_1" is appended. With one or more
    // profiles, FrontEndGroups gets the comic due unchanged.
    std::vector<TString> groups = FrontEndGroups(-1);
    groups.push_back("comics_1");
    return groups;
}

std::vector<TString> TMainMenuScreen::WantedGroups()
{
    TPlayer* player = TPlayer::GetInstance();
    // Having no player object counts as having no profiles, so the first comic's group is still
    // loaded. The comic due is asked for only when there is at least one profile.
    if (player == nullptr) return GroupsFor(0, -1);
    const int users = player->GetNumUsers();
    return GroupsFor(users, users != 0 ? player->GetComicDue() : -1);
}

void TMainMenuScreen::OnGroupsLoaded()
{
    // Clearing firstFrame_ first lets Draw, DrawOverlay and the input handlers act from this point
    // on.
    firstFrame_ = false;
    if (TApp* app = GetApp()) app->ShowSystemCursor(true);
    // The manager tells this screen of the change itself.
    if (TWindowManager* wm = GetWindowManager()) wm->SetFocusWindow(this);

    background_ = std::make_unique<TMySprite>(kBackground, true);
    background_->SetPosition(float(kCentreX), float(kCentreY));
    background_->UpdateTransform();
    if (TPlayer* player = TPlayer::GetIfMade()) player->SetComicsNumber(1);
    locationPicture_ = std::make_unique<TMySprite>(TString(), true);
    locationPicture_->SetPosition(float(locationX_), float(locationY_));
    locationPicture_->UpdateTransform();
    hud_ = std::make_unique<TMySprite>(kHud, true);
    int32_t hudWidth = 0;
    int32_t hudHeight = 0;
    // The origin at (width, 0) and the position (kScreenWidth, 0) put the hud's top-right corner
    // on the screen's top-right corner, whatever the hud's width.
    hud_->GetSize(&hudWidth, &hudHeight);
    hud_->SetOriginEnabled(true);
    hud_->SetOrigin(hudWidth, 0);
    hud_->SetPosition(float(kScreenWidth), 0.0f);
    hud_->UpdateTransform();

    // The animation names read in PostInit are loaded only now that their groups are in.
    for (SAnim& anim : anims_)
    {
        anim.sprite->Load(anim.name, true);
        anim.sprite->Play("DoAnim");
    }
    for (auto& particle : particles_) particle->Start();

    // On a first menu, "shell" and the slide wait for the flash, which Tick drives. On any other
    // menu, both start here.
    if (flashOn_)
    {
        closedPicture_->Load(kClosed, true);
        flash_.SetClock(&screenClock_);
    }
    else
    {
        ShowWindow(Required("shell"), true);
        StartScroll();
    }
    // The parent window is stretched to the full screen.
    if (TWindow* parent = GetParent())
    {
        parent->SetPosition(0, 0);
        parent->SetSize(kScreenWidth, kScreenHeight);
    }
    SetCurrentPlayerName();
    PlayMenuMusic(flashOn_ ? kIntroMusic : kMenuMusic);
    if (TScript* script = GetWindowManagerScript())
        script->DoLuaString("if type(FirstPlayer) == 'function' then FirstPlayer() end");
    if (TWindowManager* wm = GetWindowManager()) wm->Invalidate();
}

void TMainMenuScreen::PlayMenuMusic(const char* name)
{
    TMySoundManager* sounds = TMySoundManager::GetIfMade();
    // Without a sound manager the music is left as it is.
    if (sounds == nullptr) return;
    sounds->StartMusicFadeIn(kFrontEndMusicFadeMs);
    sounds->PlayMusic(name, true);
}

void TMainMenuScreen::StartScroll()
{
    scrolling_ = true;
    // The first StepScroll runs at once, so the button is placed on the slide's start on the same
    // call, or on its finish when the time is 0 or less.
    scrollStart_ = screenClock_.GetTime();
    StepScroll();
}

void TMainMenuScreen::StepScroll()
{
    // A slide of no length ends where it was going.
    float t = 1.0f;
    if (scrollTime_ > 0)
    {
        // For example, with scrollTime_ 500 and 250 ms elapsed, t is 0.5, so a start x of 100 and
        // a finish x of 300 give x 200. Once t passes 1 it is held at 1.
        t = float(screenClock_.GetTime() - scrollStart_) / float(scrollTime_);
        if (t > 1.0f) t = 1.0f;
    }
    if (TWindow* button = FindChild("profile_button", -1))
        button->SetPosition(scrollStartX_ + int32_t(float(scrollEndX_ - scrollStartX_) * t),
                            scrollStartY_ + int32_t(float(scrollEndY_ - scrollStartY_) * t));
    // Clearing scrolling_ stops Tick from calling this again.
    if (t >= 1.0f) scrolling_ = false;
}

void TMainMenuScreen::Tick()
{
    if (flashOn_)
    {
        // While the flash waits, only the prompt pulses. Once StartFlash has run, the flash
        // advances each tick instead.
        if (flash_.GetFirstPhase() == TAnimatedElementList::kNotStarted)
        {
            if (++pulseFrames_ % kPulseFrames == 0)
            {
                // For example, pulseFrames_ reaching 70 flips the toggle to 1 (base size + 1), and
                // reaching 140 flips it back to 0.
                pulseToggle_ ^= 1;
                pressFontSize_ = pressSize_ + pulseToggle_;
                if (pressText_) pressText_->SetFontSize(pressFontSize_);
            }
        }
        else
        {
            const int32_t before = flash_.GetFirstPhase();
            flash_.Update();
            // before must be kIn, so "shell" is shown once, on the tick the first element moves
            // into kOut or a later phase.
            if (before == TAnimatedElementList::kIn &&
                flash_.GetFirstPhase() >= TAnimatedElementList::kOut)
                ShowWindow(Required("shell"), true);
            if (flash_.HasEnded())
            {
                // Clearing flashOn_ ends the overlay and the flash's claim on input. The slide and
                // the menu track then take over from the intro music.
                flashOn_ = false;
                StartScroll();
                PlayMenuMusic(kMenuMusic);
            }
        }
    }
    // Particles advance every tick, with or without the flash.
    for (auto& particle : particles_) particle->Update();
    if (scrolling_) StepScroll();
}

void TMainMenuScreen::Draw()
{
    // Nothing is drawn until the groups are in. After that, a black fill and each layer follow,
    // each drawn over the one before.
    if (firstFrame_) return;
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    // block.began records whether this call opened 2d mode. A 2d pass that is already open is used
    // as it is.
    TScoped2d block(false);
    if (!dc->Is2d()) block.began = dc->Begin2d();
    dc->FillRect(TRect(0, 0, kScreenWidth, kScreenHeight), TFloatVector4(0, 0, 0, 1),
                 TTextureRef());
    if (background_) background_->Draw();
    if (locationPicture_) locationPicture_->Draw();
    for (SAnim& anim : anims_) anim.sprite->Draw();
    for (auto& particle : particles_) particle->Draw();
    if (hud_) hud_->Draw();
}

void TMainMenuScreen::DrawOverlay()
{
    // The overlay exists only while the flash belongs to the menu.
    if (firstFrame_ || !flashOn_) return;
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    if (!dc->Is2d()) block.began = dc->Begin2d();
    const int32_t phase = flash_.GetFirstPhase();
    // The closed picture covers the menu until the first element passes its in phase.
    if (phase <= TAnimatedElementList::kIn) closedPicture_->Draw();
    if (phase == TAnimatedElementList::kNotStarted)
    {
        // Under a dialog (the first player's name, the quit question) keys
        // are the dialog's: no prompt to press one.
        if (pressText_ && !IsUnderDialog())
            pressText_->Draw(TFloatPoint(float(pressRect_.left), float(pressRect_.top)),
                             pressRect_.bottom - pressRect_.top, 1.0f);
    }
    else if (phase != TAnimatedElementList::kDone)
    {
        // The flash draws only between StartFlash and its end.
        flash_.Draw();
    }
}

bool TMainMenuScreen::OnMessage(TMessage* message)
{
    // The press of "quit" has run its command: when that put up no question
    // (the script that failed left the window script unable to: the
    // command was stopped or refused), the way out is still there. A screen
    // failure that the command ended in is told first, then the program asks.
    if (message != nullptr && message->GetKind() == kButtonPress && message->GetName() == TString("quit") &&
        !IsQuitQuestionUp())
    {
        LogPrintf("the main menu's Quit put up no question that can be answered");
        // The unanswerable question is dropped and the screen's failure is handled before the
        // program's own question is tried.
        DropUnanswerableQuestion();
        HandleFailedScreen();
        // The script's question was tried: running it again would fail as
        // it did, in the coroutine just given back.
        if (!IsQuitQuestionUp()) OnQuitRequest(false, true);
    }
    // Every message is reported as handled, "quit" or not.
    return true;
}

bool TMainMenuScreen::OnMouseDown(TPoint)
{
    // Clicks made while the groups load are swallowed.
    if (firstFrame_) return true;
    if (IsUnderDialog()) return false;
    if (flashOn_ && flash_.GetFirstPhase() == TAnimatedElementList::kNotStarted)
    {
        StartFlash();
        return true;
    }
    // Any other click goes on to other handlers.
    return false;
}

bool TMainMenuScreen::OnMouseMove(TPoint)
{
    // Pointer moves are never handled here.
    return false;
}

bool TMainMenuScreen::OnKeyDown(int8_t key, int32_t)
{
    if (firstFrame_) return true;
    if (IsUnderDialog()) return false;
    if (flashOn_ && flash_.GetFirstPhase() == TAnimatedElementList::kNotStarted)
    {
        StartFlash();
        return true;
    }
    // Escape and Enter press their buttons, yet the key is reported as not handled, so it goes on.
    if (key == kKeyEscape)
        PressButton("quit");
    else if (key == kKeyEnter)
        PressButton("play_button");
    return false;
}
