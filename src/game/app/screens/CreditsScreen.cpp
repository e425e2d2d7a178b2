// The credits.
#include "game/app/screens/CreditsScreen.h"

#include <algorithm>

#include "core/Event.h"
#include "core/Log.h"
#include "core/Saturate.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MySoundManager.h"
#include "game/app/MySprite.h"
#include "game/app/ScreenSize.h"
#include "game/app/TextFormat.h"
#include "graphics/DrawContext.h"
#include "graphics/TextGraphic.h"
#include "script/LuaTable.h"
#include "script/Script.h"
#include "ui/WindowStyle.h"

namespace
{

// Every item is centred on this x; only the width differs between items.
constexpr int32_t kCentreX = kScreenWidth / 2;
// An entry without "text" gets this value and becomes an image, and so does one whose text is
// literally "no_text".
constexpr const char* kNoText = "no_text";
// Offsets, heights and the speed from the list are cut to this many pixels:
// far past any screen, yet a column of as many entries as TLuaRows reads
// still fits the 32-bit coordinates it is laid out and scrolled in.
constexpr int32_t kMaxOffset = 50000;

int32_t OffsetOf(const TLuaTable& table, const char* key, int32_t def)
{
    // A value of 70000, for example, becomes 50000, and -70000 becomes -50000.
    return std::clamp(table.GetInt(key, def), -kMaxOffset, kMaxOffset);
}

class TTextItem : public TCreditsScreen::SItem
{
public:
    TTextItem(int32_t spacing, int32_t height, std::shared_ptr<TTextGraphic> text)
        : SItem(spacing), height_(height), text_(std::move(text))
    {
    }
    int32_t Layout(int32_t y, int32_t width) override
    {
        // The rect uses the width and height_ passed in, but the next y moves on by the text's
        // measured bounds. With y 100, bounds 40 high and spacing 20, the next item starts at 160.
        rect_ = TRect(kCentreX - width / 2, y, kCentreX + width / 2, y + height_);
        const TRect bounds = text_->GetTextBounds(1.0f);
        return y + spacing_ + (bounds.bottom - bounds.top);
    }

protected:
    // Text draws into rect_, so moving the rect moves the text, and alpha_ is passed through.
    void DrawOnScreen() override { DrawTextGraphicAt(text_, rect_, 1.0f, alpha_); }

private:
    int32_t height_;
    std::shared_ptr<TTextGraphic> text_;
};

class TImageItem : public TCreditsScreen::SItem
{
public:
    TImageItem(int32_t spacing, const TString& image)
        : SItem(spacing), sprite_(std::make_unique<TMySprite>(image, true))
    {
    }
    int32_t Layout(int32_t y, int32_t) override
    {
        int32_t w = 0, h = 0;
        sprite_->GetSize(&w, &h);
        rect_ = TRect(kCentreX - w / 2, y, kCentreX + w / 2, y + h);
        // The sprite is placed by its centre, half its height below the top y, while rect_ keeps
        // the edges for the visibility test.
        sprite_->SetPosition(float(kCentreX), float(y + h / 2));
        sprite_->UpdateTransform();
        // An image advances by its own height plus its spacing. The width passed in is ignored.
        return y + h + spacing_;
    }
    void Scroll(int32_t dy) override
    {
        SItem::Scroll(dy);
        const TFloatPoint at = sprite_->GetPosition();
        // An image draws from its sprite's position and not from rect_, so both must move by dy.
        sprite_->SetPosition(at.x, at.y - float(dy));
        sprite_->UpdateTransform();
    }
    void SetAlpha(float alpha) override
    {
        SItem::SetAlpha(alpha);
        // The base class keeps alpha_, and the sprite needs its own copy for drawing.
        sprite_->SetAlpha(alpha);
    }

protected:
    void DrawOnScreen() override { sprite_->Draw(); }

private:
    std::unique_ptr<TMySprite> sprite_;
};

}  // namespace

void TCreditsScreen::SItem::Scroll(int32_t dy)
{
    rect_.top -= dy;
    rect_.bottom -= dy;
}

int32_t TCreditsScreen::SItem::Draw()
{
    // Items wholly off the screen on any side count 0. That includes items still below it, so a
    // column that starts wholly below the screen ends the scroll phase at once.
    if (rect_.right < 0 || rect_.bottom < 0 || rect_.left > kScreenWidth ||
        rect_.top > kScreenHeight)
        return 0;
    // An item on the screen counts 1 even without a draw context, so the scroll phase can still
    // end.
    if (TDrawContext::GetIfMade() != nullptr) DrawOnScreen();
    return 1;
}

ORVELLE_WINDOW_RECORD(TCreditsScreen)

TCreditsScreen::TCreditsScreen() : TGameScreen(TGameScreen::kTickMs)
{
    // The animation clock runs from construction, so the looping animations play in every phase.
    animationClock_.Start();
}

TCreditsScreen::~TCreditsScreen()
{
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PauseMusic();
}

void TCreditsScreen::PostInit(TWindowStyle& style)
{
    TGameScreen::PostInit(style);
    int32_t maskX = 0, maskY = 0;
    std::unique_ptr<TLuaTable> info(style.GetTable("window_info"));
    if (info)
    {
        // Only the item start is cut to kMaxOffset; the mask's position is used as read.
        itemStartY_ = OffsetOf(*info, "item_start_y", 0);
        maskX = info->GetInt("mask_x", 0);
        maskY = info->GetInt("mask_y", 0);
    }
    mask_ = std::make_unique<TMySprite>(kMask, true);
    mask_->SetPosition(float(maskX), float(maskY));
    mask_->UpdateTransform();
    if (std::unique_ptr<TLuaTable> anims(info ? info->GetTable("anim") : nullptr); anims)
    {
        for (const TLuaRow& row : TLuaRows(*anims, "TCreditsScreen: anim"))
        {
            const TLuaTable* entry = row.table.get();
            // Animation rows that are no tables are skipped without a log.
            if (entry == nullptr) continue;
            auto anim = std::make_unique<TMyAnimSprite>(entry->GetStringAt(1), true);
            anim->SetClock(&animationClock_);
            anim->SetPosition(float(entry->GetNumberAt(2, 0)), float(entry->GetNumberAt(3, 0)));
            anim->UpdateTransform();
            anim->Play("DoAnim");
            animations_.push_back(std::move(anim));
        }
    }
    // The order matters: the items must exist before they are laid out and set transparent, and
    // the fade-in then starts from alpha 0.
    LoadList();
    LayOut();
    SetColumnAlpha(0.0f);
    SetPhase(kFadeIn);
    if (TMySoundManager* sounds = TMySoundManager::GetInstance()) sounds->PlayMusic(kMusic, true);
}

void TCreditsScreen::LoadList()
{
    TScript script;
    if (!script.RunScript(kListScript))
    {
        LogPrintf("ERROR: TCreditsScreen: \"%s\" did not run; the credits are empty", kListScript);
        return;
    }
    if (std::unique_ptr<TLuaTable> main(script.GetGlobalTable("gMain")); main)
    {
        if (std::unique_ptr<TLuaTable> times(main->GetTable("stage_time")); times)
        {
            for (const TLuaRow& row : TLuaRows(*times, "TCreditsScreen: stage_time"))
                durations_.push_back(times->GetIntAt(row.index, 0));
        }
        // The speed is in pixels per second, as Tick divides it by 1000 per millisecond. The text
        // width defaults to 100.
        speed_ = OffsetOf(*main, "speed", 0);
        textWidth_ = OffsetOf(*main, "text_width", 100);
    }
    if (std::unique_ptr<TLuaTable> list(script.GetGlobalTable("gTextStyle")); list)
    {
        for (const TLuaRow& row : TLuaRows(*list, "TCreditsScreen: gTextStyle"))
        {
            const TLuaTable* entry = row.table.get();
            if (entry == nullptr) continue;
            SStyle s;
            s.font = entry->GetString("font");
            s.size = entry->GetInt("size", 0);
            s.flag = entry->GetInt("flag", 0);
            s.color = entry->GetColor("color", s.color);
            styles_.push_back(s);
        }
    }
    std::unique_ptr<TLuaTable> list(script.GetGlobalTable("gCreditsList"));
    if (!list) return;
    for (const TLuaRow& row : TLuaRows(*list, "TCreditsScreen: gCreditsList"))
    {
        const TLuaTable* entry = row.table.get();
        if (entry == nullptr) continue;
        const int32_t spacing = OffsetOf(*entry, "y_disp", 0);
        const TString text = entry->GetString("text", kNoText);
        // A missing "image" is passed on as GetString's default.
        if (text == TString(kNoText))
        {
            items_.push_back(std::make_unique<TImageItem>(spacing, entry->GetString("image")));
            continue;
        }
        const int32_t index = entry->GetInt("style", 0);
        SStyle style;
        if (index >= 0 && size_t(index) < styles_.size())
        {
            style = styles_[size_t(index)];
        }
        else
        {
            // With no styles at all, a default SStyle is used, and the error is still logged.
            if (!styles_.empty()) style = styles_.front();
            LogPrintf("ERROR: TCreditsScreen: entry %d names style %d of %d; the first is used",
                      row.index, int(index), int(styles_.size()));
        }
        // The text box is 60 high unless the entry says otherwise. Layout still moves on by the
        // rendered text's height.
        const int32_t height = OffsetOf(*entry, "height", 60);
        std::shared_ptr<TTextGraphic> graphic = TTextGraphic::Create(
            TString(), textWidth_, height, style.flag, style.font, style.size, style.color);
        graphic->SetText(LookUpLabel(text));
        items_.push_back(std::make_unique<TTextItem>(spacing, height, std::move(graphic)));
    }
}

void TCreditsScreen::LayOut()
{
    int32_t y = itemStartY_;
    // Each item's top is the previous item's returned y, starting from itemStartY_.
    for (auto& item : items_) y = item->Layout(y, textWidth_);
}

void TCreditsScreen::SetColumnAlpha(float alpha)
{
    for (auto& item : items_) item->SetAlpha(alpha);
}

void TCreditsScreen::SetPhase(int32_t phase)
{
    phase_ = phase;
    phaseClock_.Stop();
    phaseClock_.Reset();
    // Each phase's time counts from 0, which Progress relies on.
    phaseClock_.Start();
}

float TCreditsScreen::Progress() const
{
    const int32_t duration = size_t(phase_) < durations_.size() ? durations_[size_t(phase_)] : 0;
    if (duration <= 0) return 1.0f;
    // With a duration of 2000, 500 ms gives 0.25. The result is not capped and exceeds 1 once the
    // time has run out.
    return float(phaseClock_.GetTime()) / float(duration);
}

void TCreditsScreen::Tick()
{
    const float c = Progress();
    switch (phase_)
    {
        case kFadeIn:
            if (c < 1.0f)
            {
                SetColumnAlpha(c);
            }
            else
            {
                SetColumnAlpha(1.0f);
                SetPhase(kHold);
            }
            break;
        case kHold:
            if (c >= 1.0f)
            {
                SetPhase(kScroll);
                // The phase clock has just restarted, so the scrolled offset starts again from 0
                // as well.
                scrolled_ = 0;
            }
            break;
        case kScroll:
        {
            // The offset follows the phase's whole time, so slow speeds move
            // too: per tick, 45 px/s is less than a pixel.
            const int32_t total =
                SaturateTo<int32_t>(float(speed_) / 1000.0f * float(phaseClock_.GetTime()));
            // Only the difference from the last tick moves the items. At speed 45, 1000 ms gives
            // 45 px in total, however the ticks fall.
            const int32_t dy = total - scrolled_;
            scrolled_ = total;
            for (auto& item : items_) item->Scroll(dy);
            // drawnCount_ comes from the last Draw: when no item was on the screen there, the
            // column has scrolled off.
            if (drawnCount_ == 0) SetPhase(kPause);
            break;
        }
        default:
            if (c >= 1.0f)
            {
                // After the pause, or any other phase number, the column is laid out again from
                // itemStartY_ and fades in again, so the credits loop.
                LayOut();
                SetColumnAlpha(0.0f);
                SetPhase(kFadeIn);
            }
            break;
    }
}

void TCreditsScreen::Draw()
{
    TDrawContext* dc = TDrawContext::GetIfMade();
    TScoped2d block(false);
    if (dc != nullptr && !dc->Is2d()) block.began = dc->Begin2d();
    drawnCount_ = 0;
    // The count is kept up even without a draw context, so Tick can still see the column leave the
    // screen.
    for (auto& item : items_) drawnCount_ += item->Draw();
    if (dc == nullptr) return;
    if (mask_) mask_->Draw();
    for (auto& anim : animations_) anim->Draw();
}

bool TCreditsScreen::OnKeyDown(int8_t key, int32_t)
{
    // Enter and Escape both press "ok_button", yet the key is still reported as not handled.
    if (key == kKeyEnter || key == kKeyEscape) PressButton("ok_button");
    return false;
}
