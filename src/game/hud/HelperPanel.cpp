// The helper's panel: its sprites and layouts, faces and eyes, shifting,
// dismissing, the tooltip over the helper button, drawing in the HUD, and the
// career map's panel with its slide in, stay and slide out.
#include <algorithm>

#include "core/Log.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MyParticle.h"
#include "game/app/MySoundManager.h"
#include "game/app/MySprite.h"
#include "game/app/Res.h"
#include "game/hud/Helper.h"
#include "game/hud/HudButton.h"
#include "game/level/GameLogic.h"
#include "graphics/TextGraphic.h"

namespace
{

// Alpha threshold that OnHelperButton hands to HitTest when a click is tested against the panel's
// background and face.
constexpr int32_t kPanelAlphaThreshold = 10;

void Move(TMySpritePattern& sprite, float dx, float dy)
{
    const TFloatPoint p = sprite.GetPosition();
    sprite.MoveTo(p.x + dx, p.y + dy);
}

// Returns r shifted by (dx, dy). Each edge is summed in 64 bits and clamped to the int32 range, so
// a shift past the limit saturates instead of wrapping: left INT32_MAX - 1 plus 5 gives INT32_MAX.
TRect Moved(const TRect& r, int32_t dx, int32_t dy)
{
    auto add = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
    };
    return TRect(add(r.left, dx), add(r.top, dy), add(r.right, dx), add(r.bottom, dy));
}

}  // namespace

// Blank sprites and a 10x10 opaque black text graphic are made first, because ReadPanelSettings
// then loads the layouts into them and restyles text_ in place.
Helper::Helper()
    : background_(std::make_unique<TMySprite>(TString(), true)),
      face_(std::make_unique<TMySprite>(TString(), true)),
      eyes_(std::make_unique<TMyAnimSprite>(TString(), true)),
      text_(TTextGraphic::Create(TString(), 10, 10, 0, TString(), 10, TFloatVector4(0.0f, 0.0f, 0.0f, 1.0f))),
      tooltipImage_(std::make_unique<TMySprite>(TString(), true)),
      tooltipArrow_(std::make_unique<TMySprite>(TString(), true))
{
    ReadPanelSettings();
}

Helper::~Helper()
{
    // The level may be gone already (singletons end newest first): a shown
    // part is let go here without reaching it.
    if (tutorialShown_) tutorialClosed_ = true;
    // The eyes drop their clock first. The movers, built on tutorClock_, are cleared before that
    // clock is reset, so nothing keeps a freed clock.
    eyes_->SetClock(nullptr);
    movers_.clear();
    arrows_.clear();
    tutorClock_.reset();
    // The button's callback captures this helper, so the button goes with it.
    helperButton_.reset();
}

// Plays through the level while one is set. Otherwise it plays through the sound manager when
// GetIfMade returns one, and not at all when it returns null.
void Helper::PlaySound(const char* name)
{
    if (level_ != nullptr)
    {
        level_->PlaySound(name, false);
        return;
    }
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PlaySound(name, false);
}

void Helper::SetClock(TClock* clock)
{
    // levelClock_ is what the eyes get back when a tutorial clock ends (EndTutorialClock,
    // CloseBubble).
    levelClock_ = clock;
    eyes_->SetClock(clock);
}

// One alpha serves the whole panel. The text keeps textColor_'s colour and only its w changes, so
// a fade never compounds on an earlier faded value.
void Helper::SetPanelAlpha(float alpha)
{
    alpha_ = alpha;
    background_->SetAlpha(alpha);
    face_->SetAlpha(alpha);
    eyes_->SetAlpha(alpha);
    TFloatVector4 c = textColor_;
    c.w = alpha;
    text_->SetColor(c);
}

void Helper::HideEyes()
{
    eyes_->GetSprite()->StopAnimation();
    eyes_->playing = false;
    eyes_->visible = false;
}

// face indexes faces_ directly; hints, messages and steps pass their script face plus one. An
// index outside the list, such as 3 with three faces, logs and loads an empty face. The eyes
// restart unless the face is in noEyes_, and the panel returns to full alpha.
void Helper::ShowFaceText(const TString& text, int32_t face)
{
    text_->SetText(text);
    if (face >= 0 && static_cast<size_t>(face) < faces_.size())
    {
        face_->Load(faces_[static_cast<size_t>(face)], true);
    }
    else
    {
        LogPrintf("helper: face %d is not in the face list (%d); no face", face, static_cast<int>(faces_.size()));
        face_->Load(TString(), true);
    }
    eyes_->visible = true;
    eyes_->Play("DoAnim");
    if (std::find(noEyes_.begin(), noEyes_.end(), face) != noEyes_.end()) HideEyes();
    SetPanelAlpha(1.0f);
}

// Restores the normal background and text box, both lowered by keptShift: 40 puts a text box read
// at top 100 at 140. The face and eyes are not moved here.
void Helper::ApplyNormalLayout(int32_t keptShift)
{
    background_->Load(bgName_, true);
    background_->MoveTo(static_cast<float>(bgPlace_.x), static_cast<float>(int64_t{bgPlace_.y} + keptShift));
    text_->SetSize(textStyle_.w, textStyle_.h);
    text_->SetFontSize(textStyle_.size);
    textRect_ = Moved(textStyle_.rect, 0, keptShift);
}

// Switches to the tutorial background and text box at their read places, so any earlier shift is
// dropped.
void Helper::ApplyTutorLayout()
{
    background_->Load(tutorBgName_, true);
    background_->MoveTo(static_cast<float>(tutorBgPlace_.x), static_cast<float>(tutorBgPlace_.y));
    text_->SetSize(tutorW_, tutorH_);
    text_->SetFontSize(tutorSize_);
    textRect_ = tutorRect_;
}

void Helper::ShiftPanel(int32_t k, bool flag)
{
    // The product is taken in 64 bits and clamped: k = 2 with displace_ (0, -40) gives dy = -80.
    const int32_t dx = static_cast<int32_t>(std::clamp<int64_t>(int64_t{k} * displace_.x, INT32_MIN, INT32_MAX));
    const int32_t dy = static_cast<int32_t>(std::clamp<int64_t>(int64_t{k} * displace_.y, INT32_MIN, INT32_MAX));
    // CloseBubble reads this flag. True brings the normal layout back unshifted; false keeps the
    // text box's current offset.
    lastShiftFlag_ = flag;
    for (TMySpritePattern* s : {static_cast<TMySpritePattern*>(background_.get()),
                                static_cast<TMySpritePattern*>(face_.get()), static_cast<TMySpritePattern*>(eyes_.get())})
        Move(*s, static_cast<float>(dx), static_cast<float>(dy));
    textRect_ = Moved(textRect_, dx, dy);
    // The button and the action line move with the panel only while a tutorial part is shown.
    if (!tutorialShown_) return;
    if (helperButton_)
    {
        const TPoint p = helperButton_->GetPosition();
        const TRect moved = Moved(TRect(p.x, p.y, p.x, p.y), dx, dy);
        helperButton_->SetPosition(moved.left, moved.top);
    }
    actionRect_ = Moved(actionRect_, dx, dy);
}

bool Helper::OnHelperButton(int32_t x, int32_t y)
{
    // Only a shown hint can be dismissed. A press over an opaque part of the background or face
    // hides it and returns true; anything else returns false.
    if (!hintShown_) return false;
    const TDrawParams& parent = TMySpritePattern::NeutralParent();
    if (!background_->HitTest(x, y, kPanelAlphaThreshold, parent) && !face_->HitTest(x, y, kPanelAlphaThreshold, parent))
        return false;
    hintShown_ = false;
    HideEyes();
    return true;
}

bool Helper::OnMouseMove(int32_t x, int32_t y)
{
    // Returns false only while a tutorial part is shown and the pointer is over the helper button,
    // after showing its tooltip. Moving off the button hides the tooltip.
    if (!tutorialShown_) return true;
    if (helperButton_ && helperButton_->UpdateHover(x, y))
    {
        ShowButtonTooltip();
        return false;
    }
    tooltipShown_ = false;
    return true;
}

void Helper::ShowButtonTooltip()
{
    // Placement happens once per showing. tooltipRel_ is relative to the bubble, so (0, 0, 100,
    // 20) with the bubble at (300, 50) becomes (300, 50, 400, 70).
    if (tooltipShown_) return;
    tooltipImage_->MoveTo(static_cast<float>(bubblePlace_.x), static_cast<float>(bubblePlace_.y));
    tooltipArrow_->MoveTo(static_cast<float>(bubbleArrowPlace_.x), static_cast<float>(bubbleArrowPlace_.y));
    tooltipRect_ = Moved(tooltipRel_, bubblePlace_.x, bubblePlace_.y);
    tooltipShown_ = true;
}

void Helper::DrawInHud()
{
    // Drawn back to front: background, face, eyes and text, then the tutorial's button, action
    // line and tooltip on top.
    if (hintShown_)
    {
        background_->Draw();
        face_->Draw();
        eyes_->Draw();
        DrawTextGraphicAt(text_, textRect_);
        if (tutorialShown_)
        {
            if (helperButton_) helperButton_->Draw();
            if (actionText_) DrawTextGraphicAt(actionText_, actionRect_);
            if (tooltipShown_)
            {
                tooltipImage_->Draw();
                tooltipArrow_->Draw();
                if (tooltipText_) DrawTextGraphicAt(tooltipText_, tooltipRect_);
            }
        }
    }
    // Tutorial arrows draw even when no panel is shown, for example during a step's wait that has
    // no wait text.
    if (!tutorialShown_) return;
    for (auto& arrow : arrows_) arrow->Draw();
}

void Helper::ReleaseImages()
{
    for (TMySpritePattern* s :
         {static_cast<TMySpritePattern*>(face_.get()), static_cast<TMySpritePattern*>(background_.get()),
          static_cast<TMySpritePattern*>(eyes_.get()), static_cast<TMySpritePattern*>(tooltipImage_.get()),
          static_cast<TMySpritePattern*>(tooltipArrow_.get())})
        s->Load(TString(), true);
    eyes_->playing = false;
    DropTutorialState();
    level_ = nullptr;
    // The clock goes with the level.
    SetClock(nullptr);
}

// --- The career map ---

void Helper::PlaceMapPanel(int32_t offset)
{
    // offset pushes the panel left of its rest place, and mapDisplaceY_ lowers it. With bgPlace_.x
    // 100 and offset 300 the background stands at x -200; offset 0 is the rest place.
    const float dx = -static_cast<float>(offset);
    const float dy = static_cast<float>(mapDisplaceY_);
    background_->MoveTo(static_cast<float>(bgPlace_.x) + dx, static_cast<float>(bgPlace_.y) + dy);
    face_->MoveTo(facePlace_.x + dx, facePlace_.y + dy);
    eyes_->MoveTo(eyePlace_.x + dx, eyePlace_.y + dy);
    textRect_ = Moved(textStyle_.rect, -offset, mapDisplaceY_);
}

void Helper::ShowOnMap(int32_t n)
{
    // -1 asks for no message and leaves every state as it was.
    if (n == -1) return;
    slidingIn_ = slidingOut_ = mapVisible_ = false;
    // ReadMapSettings replaces faces_, the layouts and the timings with the map's values before
    // the index is checked.
    TRes::GetInstance()->LoadGroupNow("helper");
    ReadMapSettings();
    if (n < 0 || static_cast<size_t>(n) >= mapTexts_.size())
    {
        LogPrintf("helper: no map message %d (%d read); the panel shows none", n, static_cast<int>(mapTexts_.size()));
        return;
    }
    const int32_t face = mapFaces_[static_cast<size_t>(n)];
    const bool known = face >= 0 && static_cast<size_t>(face) < faces_.size();
    if (!known) LogPrintf("helper: map message %d names face %d, which the list lacks", n, face);
    eyes_->Load(known ? faces_[static_cast<size_t>(face)] : TString(), true);
    // The eyes sprite takes the message's entry; the face shows the first
    // face, so the panel never stands without one.
    face_->Load(faces_.size() > 1 ? faces_[1] : TString(), true);
    eyes_->visible = true;
    background_->Load(bgName_, true);
    hintShown_ = false;
    // StartMapSlideIn starts this clock. Without ShowOnMap's clock, the slide calls do nothing.
    mapClock_ = std::make_unique<TClock>();
    text_->SetText(mapTexts_[static_cast<size_t>(n)]);
    // The panel starts fully off to the left, at offset mapDisplaceX_, at full alpha.
    PlaceMapPanel(mapDisplaceX_);
    background_->SetAlpha(1.0f);
    face_->SetAlpha(1.0f);
    eyes_->SetAlpha(1.0f);
    TFloatVector4 c = textColor_;
    c.w = 1.0f;
    text_->SetColor(c);
}

void Helper::StartMapSlideIn()
{
    if (!mapClock_) return;
    slidingIn_ = true;
    mapVisible_ = true;
    mapClock_->Start();
}

void Helper::StartMapSlideOut()
{
    if (!mapClock_) return;
    slidingOut_ = true;
    mapVisible_ = true;
    // The clock restarts from zero, so the slide out is timed from its own start.
    mapClock_->Reset();
    mapClock_->Start();
}

void Helper::UpdateMapSlide()
{
    if (!mapVisible_ || !mapClock_) return;
    // A slide of no length ends at once.
    const float t = mapTimeShow_ > 0 ? static_cast<float>(mapClock_->GetTime()) / static_cast<float>(mapTimeShow_)
                                     : 1.0f;
    // Slide in: with mapDisplaceX_ 400 and mapTimeShow_ 500, 250 elapsed gives t 0.5 and offset
    // 200. At t 1 the clock restarts, so the stay is timed from the rest place.
    if (slidingIn_)
    {
        const int32_t offset = t >= 1.0f ? 0 : static_cast<int32_t>(static_cast<float>(mapDisplaceX_) * (1.0f - t));
        PlaceMapPanel(offset);
        if (t >= 1.0f)
        {
            slidingIn_ = false;
            mapClock_->Reset();
            mapClock_->Start();
        }
        return;
    }
    if (slidingOut_)
    {
        // Slide out mirrors it, with the offset growing with t. At the end the clock is dropped,
        // so only a new ShowOnMap shows the panel again.
        const int32_t offset = t >= 1.0f ? mapDisplaceX_ : static_cast<int32_t>(static_cast<float>(mapDisplaceX_) * t);
        PlaceMapPanel(offset);
        if (t >= 1.0f)
        {
            slidingOut_ = false;
            mapVisible_ = false;
            mapClock_.reset();
        }
        return;
    }
    // Stay phase: once mapTimeVisible_ has passed since the panel came to rest, the slide out
    // begins.
    if (mapClock_->GetTime() >= mapTimeVisible_) StartMapSlideOut();
}

void Helper::DrawOnMap()
{
    if (!mapVisible_) return;
    background_->Draw();
    face_->Draw();
    eyes_->Draw();
    DrawTextGraphicAt(text_, textRect_);
}
