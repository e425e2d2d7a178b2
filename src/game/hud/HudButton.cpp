/*
 * Draws and runs one HUD button: a frame picture chosen by the button's state, an icon, an
 * optional overlay, a pulsing highlight, a progress bar, a caption, and a row of cost icons with
 * amounts, or a single note in that row's place. All pictures are placed about the button's centre
 * (x_, y_) at one scale, so SetPosition and SetScale re-place every part, and changing the frame
 * size calls for a re-layout. Hover, press and release move the state between normal, select and
 * down; a release over the button runs its callback, and a press on a disabled button reports its
 * hint through the hint sink. Update steps the pulse and the particle once per call, and Draw
 * paints the parts in a fixed order.
 */
#include "game/hud/HudButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/app/MyParticle.h"
#include "game/app/MySoundManager.h"
#include "game/app/MySprite.h"
#include "game/app/TextFormat.h"
#include "core/Saturate.h"
#include "graphics/DrawParams.h"
#include "graphics/TextGraphic.h"

namespace
{

// The icon's offset from the frame's centre, scaled with the button.
constexpr int32_t kIconOffsetX = 11;
constexpr int32_t kIconOffsetY = -2;
// The bar's top below the frame's top.
constexpr int32_t kProgressOffsetY = 5;
// Cost texts and the cost note share this box, flags, font and size.
constexpr int32_t kCostGap = 5;
constexpr int32_t kCostTextWidth = 100;
constexpr int32_t kCostTextHeight = 20;
constexpr int32_t kCostTextFlags = 4;
constexpr int32_t kCostFontSize = 16;
const char* const kCostFont = "fonts/tnr.mvec";

// The cost text's number: digits after an optional "~" (which asks for the
// "~%d" format); anything else reads as far as it is a number.
int32_t ReadAmount(const TString& text, bool* estimate)
{
    const char* s = text.CStr();
    *estimate = s[0] == '~';
    if (*estimate) ++s;
    // strtoll stops at the first non-digit: "~1200" gives 1200 with estimate set, "12abc" gives
    // 12, and text with no leading number gives 0; clamping keeps an oversized number within
    // int32.
    const long long n = std::strtoll(s, nullptr, 10);
    return ClampToInt32(n);
}

int32_t TextWidth(const TTextGraphic& text, float scale)
{
    const TRect b = text.GetTextBounds(scale);
    // A text whose bounds have no positive width counts as 0 wide.
    return std::max(0, b.right - b.left);
}

// v pixels of a picture drawn at scale, to the nearest pixel.
int32_t Scaled(int32_t v, float scale)
{
    // Rounded to nearest, halves away from zero: Scaled(11, 0.5f) = llround(5.5) = 6.
    return ClampToInt32(std::llround(static_cast<double>(v) * scale));
}

}  // namespace

// All five pictures start unnamed; the overlay stays hidden until SetOverlay gives it a name.
HudButton::HudButton()
    : frame_(std::make_unique<TMySprite>(TString(), true)),
      icon_(std::make_unique<TMySprite>(TString(), true)),
      overlay_(std::make_unique<TMySprite>(TString(), true)),
      pulse_(std::make_unique<TMySprite>(TString(), true)),
      progressSprite_(std::make_unique<TMySprite>(TString(), true))
{
    overlay_->visible = false;
    // The bar is placed by its top-left corner, so that the rows it shows
    // rise from a fixed bottom as the work goes on.
    progressSprite_->SetOriginEnabled(true);
    // The source rectangle is enabled so that PlaceProgress can crop the bar to the rows the
    // progress shows.
    progressSprite_->SetOrigin(0, 0);
    progressSprite_->SetSourceRectEnabled(true);
}

HudButton::~HudButton() = default;

void HudButton::SetStateImages(const std::vector<TString>& names)
{
    stateImages_ = names;
    // Reloading at once lets new images show without a state change.
    ApplyState();
}

void HudButton::SetIconImages(const std::vector<TString>& names)
{
    iconImages_ = names;
    ApplyState();
}

void HudButton::SetState(int32_t state)
{
    state_ = state;
    ApplyState();
}

void HudButton::ApplyState()
{
    // A state with no image of its own keeps whatever frame was loaded last.
    if (state_ >= 0 && static_cast<size_t>(state_) < stateImages_.size())
        frame_->Load(stateImages_[static_cast<size_t>(state_)], true);
    if (!iconImages_.empty())
    {
        // The icon index is the state clamped to the list: with two icon images, a negative state
        // uses image 0 and any state above 1 uses image 1.
        const size_t i = std::min(static_cast<size_t>(std::max(state_, 0)), iconImages_.size() - 1);
        icon_->Load(iconImages_[i], true);
    }
}

void HudButton::SetPosition(int32_t x, int32_t y)
{
    x_ = x;
    y_ = y;
    // The scale is set on every move, which is how SetScale reaches all parts.
    for (TMySprite* sprite : {frame_.get(), icon_.get(), overlay_.get(), pulse_.get(), progressSprite_.get()})
        sprite->SetScale(scale_, scale_);
    frame_->MoveTo(x, y);
    icon_->MoveTo(ClampToInt32(int64_t{x} + Scaled(kIconOffsetX, scale_)),
                  ClampToInt32(int64_t{y} + Scaled(kIconOffsetY, scale_)));
    overlay_->MoveTo(x, y);
    pulse_->MoveTo(x, y);
    // Every move resets the bar's offset to 0 across and kProgressOffsetY down.
    progressOffX_ = 0;
    progressOffY_ = kProgressOffsetY;
    PlaceProgress();
    // The cost row is laid out only when it has entries; LayoutCostNote returns by itself when
    // there is no note.
    if (!costAmounts_.empty()) LayoutCosts();
    LayoutCostNote();
}

void HudButton::SetScale(float scale)
{
    // A scale outside (0, 1], NaN included, falls back to 1, so buttons can shrink but never grow.
    scale_ = scale > 0.0f && scale <= 1.0f ? scale : 1.0f;
    SetPosition(x_, y_);
}

void HudButton::GetSize(int32_t* width, int32_t* height) const
{
    int32_t w = 0;
    int32_t h = 0;
    // The frame's own size times the scale: a 90 x 60 frame at 0.8 reports 72 x 48.
    frame_->GetSize(&w, &h);
    *width = Scaled(w, scale_);
    *height = Scaled(h, scale_);
}

void HudButton::SetOverlay(const TString& enabledName, const TString& disabledName, int32_t order)
{
    overlayNames_[0] = enabledName;
    // With no disabled name the overlay looks the same in both states.
    overlayNames_[1] = disabledName.IsEmpty() ? enabledName : disabledName;
    overlayOrder_ = order;
    overlay_->Load(enabledName, true);
    // SetEnabled swaps the overlay's picture only while it is visible, so an unnamed overlay stays
    // hidden.
    overlay_->visible = !enabledName.IsEmpty();
}

void HudButton::SetEnabled(bool enabled, int32_t hintId)
{
    if (enabled)
    {
        // Enabling lifts only the disabled state; a select or down state is kept, and hintId_ is
        // left as it was.
        if (state_ == kDisabled) SetState(kNormal);
        if (overlay_->visible) overlay_->Load(overlayNames_[0], true);
        return;
    }
    if (progressOn_)
    {
        // A running progress keeps the icon lit: the disabled frame, the
        // first icon, and the hint as it was.
        state_ = kDisabled;
        if (stateImages_.size() > static_cast<size_t>(kDisabled)) frame_->Load(stateImages_[kDisabled], true);
        if (!iconImages_.empty()) icon_->Load(iconImages_[0], true);
        return;
    }
    if (state_ != kDisabled) SetState(kDisabled);
    // Kept for OnPress, which shows it when the disabled button is pressed.
    hintId_ = hintId;
    if (overlay_->visible) overlay_->Load(overlayNames_[1], true);
}

void HudButton::SetProgressImage(const TString& name)
{
    progressSprite_->Load(name, true);
    // Once set, the bar is drawn every frame; nothing here hides it again.
    progressVisible_ = true;
    progressSprite_->visible = true;
    PlaceProgress();
}

void HudButton::SetProgress(float fraction)
{
    // Outside 0..1 the source rectangle would leave the picture.
    if (!(fraction >= 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    progress_ = fraction;
    // Zero ends the progress and calls SetState(kNormal) whatever the state was, kDisabled
    // included.
    if (fraction == 0.0f)
    {
        progressOn_ = false;
        SetState(kNormal);
    }
    else
    {
        progressOn_ = true;
    }
    PlaceProgress();
}

void HudButton::PlaceProgress()
{
    int32_t w = 0;
    int32_t h = 0;
    progressSprite_->GetSize(&w, &h);
    // row is the first row of the picture shown: with h = 40 and progress 0.25, row = 30 and rows
    // 30 to 39 are drawn.
    const int32_t row = h - static_cast<int32_t>(static_cast<float>(h) * progress_);
    progressSprite_->SetSourceRect(0, row, w, h - row);
    // The frame is drawn about its centre (x_, y_): the bar's top-left
    // follows from the frame's top and the bar's own width, all at the
    // button's scale.
    int32_t fw = 0;
    int32_t fh = 0;
    GetSize(&fw, &fh);
    // The bar is centred across the button's centre, plus its horizontal offset.
    const int64_t left = int64_t{x_} - Scaled(w, scale_) / 2 + Scaled(progressOffX_, scale_);
    // The top is the frame's top plus the offset and the hidden rows, so the bar's bottom stays
    // fixed: y_ = 500, fh = 60, scale 1, row 30 gives 470 + 35 = 505.
    const int64_t top = int64_t{y_} - fh / 2 + Scaled(progressOffY_ + row, scale_);
    progressSprite_->MoveTo(ClampToInt32(left), ClampToInt32(top));
}

void HudButton::StartPulse(int32_t intervalMs, float step)
{
    // Each start restarts the pulse's own clock from alpha 0.
    pulseOn_ = true;
    pulseInterval_ = intervalMs;
    pulseStep_ = step;
    pulseAlpha_ = 0.0f;
    pulseClock_.Reset();
    pulseClock_.Start();
    pulseLast_ = pulseClock_.GetTime();
    pulse_->SetAlpha(pulseAlpha_);
}

void HudButton::SetCaption(const TString& text, int32_t width, int32_t height, int32_t flags, const TString& font,
                           int32_t size, const TFloatVector4& color)
{
    // Each call replaces the caption; the stored height sets its drawn height in Draw.
    caption_ = TTextGraphic::Create(text, width, height, flags, font, size, color);
    captionW_ = width;
    captionH_ = height;
}

void HudButton::SetCostColours(const TFloatVector4& affordable, const TFloatVector4& notAffordable)
{
    affordable_ = affordable;
    notAffordable_ = notAffordable;
}

void HudButton::SetCosts(const std::vector<TCost>& costs)
{
    // The row is rebuilt from scratch; the six cost vectors are kept the same length, index by
    // index.
    ClearCosts();
    for (const TCost& cost : costs)
    {
        auto icon = std::make_unique<TMySprite>(cost.first, true);
        int32_t w = 0;
        int32_t h = 0;
        icon->GetSize(&w, &h);
        icon->SetOriginEnabled(true);
        // The origin at the left edge's middle lets LayoutCosts place each icon by its left end on
        // the row's centre line.
        icon->SetOrigin(0, h / 2);
        bool estimate = false;
        const int32_t amount = ReadAmount(cost.second, &estimate);
        costAmounts_.push_back(amount);
        costAffordable_.push_back(true);
        // Texts start in the affordable colour; SetCostColour changes it later. The "~" form is
        // used only here, since SetCostAmount always formats with "%d".
        costTexts_.push_back(TTextGraphic::Create(FormatThousands(amount, estimate ? "~%d" : "%d"), kCostTextWidth,
                                                  kCostTextHeight, kCostTextFlags, kCostFont, kCostFontSize,
                                                  affordable_));
        costIcons_.push_back(std::move(icon));
        costIconNames_.push_back(cost.first);
        // An empty rectangle until LayoutCosts fills it.
        costRects_.emplace_back();
    }
    LayoutCosts();
}

void HudButton::LayoutCosts()
{
    int32_t bw = 0;
    int32_t bh = 0;
    GetSize(&bw, &bh);
    const int32_t gap = Scaled(kCostGap, scale_);
    const int32_t half = Scaled(kCostTextHeight, scale_) / 2;
    int32_t total = 0;
    for (size_t i = 0; i < costIcons_.size(); ++i)
    {
        int32_t w = 0;
        int32_t h = 0;
        costIcons_[i]->GetSize(&w, &h);
        // Total width of the row: two pairs of a 20-pixel icon and a 30-pixel text at scale 1 with
        // a gap of 5 give 20 + 30 + 5 + 20 + 30 = 105, so the row starts at x_ - 52.
        total += Scaled(w, scale_) + TextWidth(*costTexts_[i], scale_) + (i > 0 ? gap : 0);
    }
    // The button is placed by its centre; the row runs along its lower part,
    // centred on it.
    int32_t x = ClampToInt32(int64_t{x_} - total / 2);
    // The row's centre line lies a quarter of the scaled height below the button's centre.
    const int32_t rowY = ClampToInt32(int64_t{y_} + bh / 4);
    for (size_t i = 0; i < costIcons_.size(); ++i)
    {
        int32_t w = 0;
        int32_t h = 0;
        costIcons_[i]->GetSize(&w, &h);
        costIcons_[i]->SetScale(scale_, scale_);
        costIcons_[i]->MoveTo(x, rowY);
        x = ClampToInt32(int64_t{x} + Scaled(w, scale_));
        const int32_t tw = TextWidth(*costTexts_[i], scale_);
        // Each text's rectangle starts at its icon's right end, kCostTextHeight tall at the
        // button's scale, centred on the row line.
        costRects_[i] = TRect(x, ClampToInt32(int64_t{rowY} - half), ClampToInt32(int64_t{x} + tw),
                              ClampToInt32(int64_t{rowY} + half));
        x = ClampToInt32(int64_t{x} + tw + gap);
    }
}

void HudButton::SetCostNote(const TString& text)
{
    // A text equal to the one shown, or an empty text with no note, changes nothing and rebuilds
    // nothing.
    if (costNote_ ? text == costNote_->GetText() : text.IsEmpty()) return;
    costNote_.reset();
    costNoteRect_ = TRect();
    if (text.IsEmpty()) return;
    costNote_ = TTextGraphic::Create(text, kCostTextWidth, kCostTextHeight, kCostTextFlags, kCostFont, kCostFontSize,
                                     affordable_);
    LayoutCostNote();
}

TString HudButton::GetCostNote() const
{
    // A note is reported, drawn and counted in the row rectangle only while the button has no cost
    // entries.
    return costNote_ && costIcons_.empty() ? costNote_->GetText() : TString();
}

void HudButton::LayoutCostNote()
{
    if (!costNote_) return;
    int32_t bw = 0;
    int32_t bh = 0;
    GetSize(&bw, &bh);
    // Centred on the row the costs would take.
    const int32_t tw = TextWidth(*costNote_, scale_);
    // Same row line and height as the costs, centred on x_.
    const int32_t half = Scaled(kCostTextHeight, scale_) / 2;
    const int32_t left = ClampToInt32(int64_t{x_} - tw / 2);
    const int32_t rowY = ClampToInt32(int64_t{y_} + bh / 4);
    costNoteRect_ = TRect(left, ClampToInt32(int64_t{rowY} - half), ClampToInt32(int64_t{left} + tw),
                          ClampToInt32(int64_t{rowY} + half));
}

namespace
{

// The smallest box holding both; an empty one adds nothing.
TRect Joined(const TRect& a, const TRect& b)
{
    // A box with no positive width or height is empty.
    if (b.right <= b.left || b.bottom <= b.top) return a;
    if (a.right <= a.left || a.bottom <= a.top) return b;
    return TRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

// Where a picture is drawn: about its origin (its centre without one), at
// its scale.
TRect PictureRect(TMySprite& sprite)
{
    int32_t w = 0;
    int32_t h = 0;
    sprite.GetSize(&w, &h);
    if (w <= 0 || h <= 0) return TRect();
    const TFloatPoint at = sprite.GetPosition();
    const TFloatPoint scale = sprite.GetScale();
    // Without an origin the picture is taken as drawn about its centre.
    const TPoint origin = sprite.IsOriginEnabled() ? sprite.GetOrigin() : TPoint(w / 2, h / 2);
    const double left = at.x - origin.x * scale.x;
    const double top = at.y - origin.y * scale.y;
    // Floor and ceiling make the box cover every partly covered pixel.
    return TRect(ClampToInt32(std::llround(std::floor(left))), ClampToInt32(std::llround(std::floor(top))),
                 ClampToInt32(std::llround(std::ceil(left + w * scale.x))),
                 ClampToInt32(std::llround(std::ceil(top + h * scale.y))));
}

}  // namespace

TRect HudButton::GetCostRowRect() const
{
    TRect row;
    for (size_t i = 0; i < costIcons_.size(); ++i)
    {
        row = Joined(row, PictureRect(*costIcons_[i]));
        row = Joined(row, costRects_[i]);
    }
    if (!GetCostNote().IsEmpty()) row = Joined(row, costNoteRect_);
    return row;
}

TRect HudButton::GetDrawnRect() const
{
    // Only the frame, the icon and the cost row count; the overlay, pulse, progress bar and
    // caption are left out.
    return Joined(Joined(PictureRect(*frame_), PictureRect(*icon_)), GetCostRowRect());
}

void HudButton::SetCostAmount(int32_t index, int32_t amount)
{
    if (index < 0 || index >= GetCostCount()) return;
    const size_t i = static_cast<size_t>(index);
    costAmounts_[i] = amount;
    const TString before = costTexts_[i]->GetText();
    const TString text = FormatThousands(amount, "%d");
    costTexts_[i]->SetText(text);
    // Only a change in the text's length lays the row out again; a text of the same length keeps
    // its rectangle.
    if (before.Length() != text.Length()) LayoutCosts();
}

int32_t HudButton::GetCostAmount(int32_t index) const
{
    if (index < 0 || index >= GetCostCount()) return 0;
    return costAmounts_[static_cast<size_t>(index)];
}

TString HudButton::GetCostText(int32_t index) const
{
    if (index < 0 || index >= GetCostCount()) return TString();
    return costTexts_[static_cast<size_t>(index)]->GetText();
}

TString HudButton::GetCostIcon(int32_t index) const
{
    if (index < 0 || index >= GetCostCount()) return TString();
    return costIconNames_[static_cast<size_t>(index)];
}

TRect HudButton::GetCostRect(int32_t index) const
{
    if (index < 0 || index >= GetCostCount()) return TRect();
    return costRects_[static_cast<size_t>(index)];
}

void HudButton::SetCostColour(int32_t index, bool affordable)
{
    if (index < 0 || index >= GetCostCount()) return;
    costTexts_[static_cast<size_t>(index)]->SetColor(affordable ? affordable_ : notAffordable_);
    // The colour and the flag change together; IsCostAffordable reads the flag.
    costAffordable_[static_cast<size_t>(index)] = affordable;
}

bool HudButton::IsCostAffordable(int32_t index) const
{
    return index >= 0 && index < GetCostCount() && costAffordable_[static_cast<size_t>(index)];
}

void HudButton::ClearCosts()
{
    costTexts_.clear();
    costRects_.clear();
    costIcons_.clear();
    costIconNames_.clear();
    costAmounts_.clear();
    costAffordable_.clear();
}

void HudButton::StartParticle(std::unique_ptr<TMyParticle> particle)
{
    particle_ = std::move(particle);
    // A null particle just stops the current one; a new one is placed once at the button's centre
    // and does not follow later moves.
    particleOn_ = particle_ != nullptr;
    if (!particle_) return;
    particle_->SetPosition(static_cast<float>(x_), static_cast<float>(y_));
    particle_->Start();
}

void HudButton::Update()
{
    if (pulseOn_)
    {
        const int32_t now = pulseClock_.GetTime();
        // At most one step per call, however much time has passed since the last.
        if (now - pulseLast_ >= pulseInterval_)
        {
            pulseLast_ = now;
            pulseAlpha_ += pulseStep_;
            // The alpha bounces: with step 0.25 it runs 0.25, 0.5, 0.75, then 1.0 reverses the
            // step and gives 0.75; falling, 0 reverses again and gives 0.25.
            if (pulseAlpha_ <= 0.0f || pulseAlpha_ >= 1.0f)
            {
                pulseStep_ = -pulseStep_;
                pulseAlpha_ += pulseStep_;
            }
            pulse_->SetAlpha(pulseAlpha_);
        }
    }
    if (particleOn_ && particle_)
    {
        particle_->Update();
        // A finished particle is dropped and not drawn again.
        if (!particle_->IsActive())
        {
            particle_.reset();
            particleOn_ = false;
        }
    }
}

void HudButton::Draw()
{
    // Draw order: frame, pulse, an overlay with order 0, progress bar, icon, an overlay with order
    // 1, caption, cost row or note, particle; any other order value never draws the overlay.
    frame_->Draw();
    if (pulseOn_) pulse_->Draw();
    if (overlayOrder_ == 0) overlay_->Draw();
    if (progressVisible_) progressSprite_->Draw();
    icon_->Draw();
    if (overlayOrder_ == 1) overlay_->Draw();
    if (caption_)
        caption_->Draw(TFloatPoint(static_cast<float>(x_), static_cast<float>(y_)), Scaled(captionH_, scale_),
                       scale_);
    for (size_t i = 0; i < costIcons_.size(); ++i)
    {
        costIcons_[i]->Draw();
        const TRect& r = costRects_[i];
        costTexts_[i]->Draw(TFloatPoint(static_cast<float>(r.left), static_cast<float>(r.top)), r.bottom - r.top,
                            scale_);
    }
    if (!GetCostNote().IsEmpty())
        costNote_->Draw(TFloatPoint(static_cast<float>(costNoteRect_.left), static_cast<float>(costNoteRect_.top)),
                        costNoteRect_.bottom - costNoteRect_.top, scale_);
    if (particleOn_ && particle_) particle_->Draw();
}

bool HudButton::HitTest(int32_t x, int32_t y) const
{
    // Only the frame is tested, with the button's threshold; the icon and cost row take no clicks.
    return frame_->HitTest(x, y, threshold_, TMySpritePattern::NeutralParent());
}

bool HudButton::UpdateHover(int32_t x, int32_t y)
{
    if (HitTest(x, y))
    {
        // Only a normal button lights up on hover; a disabled one is left as it is.
        if (state_ == kNormal) SetState(kSelect);
        return true;
    }
    // Leaving the button drops select or down back to normal.
    if (state_ == kSelect || state_ == kDown) SetState(kNormal);
    return false;
}

bool HudButton::OnPress(int32_t x, int32_t y)
{
    if (!HitTest(x, y)) return false;
    // The press is taken even while disabled; then only the hint is shown, and only when hintId_
    // is not -1.
    if (state_ != kDisabled)
    {
        SetState(kDown);
        if (!pressSound_.IsEmpty()) PlayPressSound();
    }
    else if (hintId_ != -1)
    {
        ShowHint(hintId_);
    }
    return true;
}

bool HudButton::OnRelease(int32_t x, int32_t y)
{
    if (!HitTest(x, y)) return false;
    // Any release over the button is taken, but only one from select or down runs the callback.
    if (state_ == kSelect || state_ == kDown)
    {
        SetState(kSelect);
        // The callback may rebuild the owner's buttons, this one among them.
        if (callback_)
        {
            // The copy keeps the function alive while it runs, even if the callback destroys this
            // button and its callback_.
            const std::function<void()> callback = callback_;
            callback();
        }
    }
    return true;
}

void HudButton::PlayPressSound()
{
    // A sound sink takes the place of the sound manager; with neither, no sound plays.
    if (soundSink_)
    {
        soundSink_(pressSound_);
        return;
    }
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PlaySound(pressSound_, false);
}

void HudButton::ShowHint(int32_t id)
{
    // Without a hint sink the hint is dropped.
    if (hintSink_) hintSink_(id);
}
