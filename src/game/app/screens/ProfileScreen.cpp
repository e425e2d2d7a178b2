// The profile list.
#include "game/app/screens/ProfileScreen.h"

#include <algorithm>

#include "core/Event.h"
#include "game/app/MySprite.h"
#include "game/app/Player.h"
#include "graphics/DrawContext.h"
#include "graphics/TextGraphic.h"
#include "graphics/TextLayout.h"
#include "ui/Message.h"
#include "ui/WindowManager.h"
#include "ui/WindowStyle.h"

namespace
{

// Both the current and the fading previous highlight use this picture.
const char* const kHighlightPicture = "images/core/window/element_3";
// Rows laid out centred both ways.
constexpr int kRowTextFlags = kTextCentre | kTextMiddle;
// A long name is drawn smaller, down to this share of the rows' size, rather
// than wrapping inside its row.
constexpr int kSmallestNamePercent = 50;
// The buttons with nothing to act on while the list is empty.
const char* const kProfileButtons[] = {"rename_button", "delete", "select_button"};

void PlaceSprite(TMySprite& sprite, TFloatPoint at, float alpha, float scale)
{
    sprite.SetAlpha(alpha);
    sprite.SetScale(scale, scale);
    sprite.SetPosition(at.x, at.y);
    // The transform is rebuilt only after all three settings, so one update covers them.
    sprite.UpdateTransform();
}

}  // namespace

ORVELLE_WINDOW_RECORD(TProfileScreen)

TProfileScreen::TProfileScreen()
    : TGameScreen(TGameScreen::kTickMs),
      previousHighlight_(std::make_unique<TMySprite>(TString(kHighlightPicture), false)),
      highlight_(std::make_unique<TMySprite>(TString(kHighlightPicture), false))
{
    PublishBindings();
    clock_.Start();
    // Both highlights start unseen until StartAnimation fades one in.
    previousHighlight_->SetAlpha(0.0f);
    highlight_->SetAlpha(0.0f);
}

TProfileScreen::~TProfileScreen() = default;

void TProfileScreen::Init(TWindowStyle& style)
{
    TGameScreen::Init(style);
    listY_ = style.GetInt("first_y", 0);
    listX_ = style.GetInt("first_x", 0);
    rowHeight_ = style.GetInt("rect_y", 30);
    rowWidth_ = style.GetInt("rect_x", 200);
    textSize_ = style.GetInt("text_size", 22);
    textFont_ = style.GetString("text_font");
    textColor_ = style.GetColor("text_color", TFloatVector4(0.0f, 0.0f, 0.0f, 1.0f));
    animationMs_ = style.GetInt("select_flag", 500);
    // A view of no rows would leave nothing to select or scroll to.
    rowsPerView_ = std::max(1, style.GetInt("cnt_rect", 6));
}

void TProfileScreen::PostInit(TWindowStyle& style)
{
    // The scroll buttons are children the script has built by now.
    noProfiles_ = false;
    Fill();
    TGameScreen::PostInit(style);
}

void TProfileScreen::Fill()
{
    TPlayer* player = TPlayer::GetInstance();
    const int n = player != nullptr ? player->GetNumUsers() : 0;
    if (n == 0)
    {
        noProfiles_ = true;
        UpdateVisibleRange();
        UpdateScrollButtons();
        UpdateProfileButtons();
        return;
    }
    // ShowRow selects each row it adds, so after this loop the last row is selected until the
    // search below.
    for (int slot = 0; slot < n; ++slot) ShowRow(player->GetUserName(slot));
    currentName_ = player->GetName();
    // The highlight appears on the current profile alone, not fading out of
    // the row added last.
    previousSelection_ = -1;
    selection_ = 0;
    // If no row has the current profile's name, the first row stays selected.
    for (int32_t i = 0; i < GetRowCount(); ++i)
    {
        if (rows_[size_t(i)].name == currentName_)
        {
            selection_ = i;
            break;
        }
    }
    StartAnimation();
    PlaceHighlights();
    UpdateVisibleRange();
    UpdateScrollButtons();
    UpdateProfileButtons();
}

TString TProfileScreen::GetRowName(int32_t index) const
{
    return IsRow(index) ? rows_[size_t(index)].name : TString();
}

TRect TProfileScreen::GetRowRect(int32_t index) const
{
    return IsRow(index) ? rows_[size_t(index)].rect : TRect();
}

const TTextGraphic* TProfileScreen::GetRowText(int32_t index) const
{
    return IsRow(index) ? rows_[size_t(index)].text.get() : nullptr;
}

TString TProfileScreen::GetSelectPlayerName() const
{
    return IsRow(selection_) ? rows_[size_t(selection_)].name : TString("noname");
}

void TProfileScreen::AddRow(const TString& given)
{
    // The row shows the name as the profile keeps it.
    TString name = BoundPlayerName(given);
    if (TPlayer* player = TPlayer::GetInstance())
    {
        const int before = player->GetNumUsers();
        player->CreateNewUser(name);
        // A larger count shows the profile was added. Its stored name, possibly bounded or
        // numbered, sits in the new last slot. Otherwise the row shows the bounded name.
        if (player->GetNumUsers() > before) name = player->GetUserName(before);
    }
    ShowRow(name);
}

void TProfileScreen::ShowRow(const TString& name)
{
    SRow row;
    row.name = name;
    row.text = TTextGraphic::Create(name, rowWidth_, rowHeight_, kRowTextFlags, textFont_,
                                    textSize_, textColor_);
    FitName(row);
    // Rows are placed relative to the scrolled view. With listY_ 100, rowHeight_ 30, eight rows
    // and firstVisible_ 2, the ninth row's top is 100 + 6 × 30 = 280. Rows past the view get a
    // place but are not drawn.
    const int32_t top = listY_ + (GetRowCount() - firstVisible_) * rowHeight_;
    row.rect = TRect(listX_, top, listX_ + rowWidth_, top + rowHeight_);
    rows_.push_back(std::move(row));
    UpdateVisibleRange();

    // The old selection becomes the fading highlight and the new row takes the growing one.
    previousSelection_ = selection_;
    selection_ = GetRowCount() - 1;
    StartAnimation();
    UpdateProfileButtons();
}

void TProfileScreen::RenameSelected(const TString& given)
{
    if (!IsRow(selection_)) return;
    TString name = BoundPlayerName(given);
    SRow& row = rows_[size_t(selection_)];
    if (TPlayer* player = TPlayer::GetInstance())
    {
        // The profile is found by the row's old name, so the row keeps that name until the profile
        // has been renamed.
        const int slot = player->FindUser(row.name);
        if (slot >= 0)
        {
            player->SetUserName(slot, name);
            name = player->GetUserName(slot);
        }
    }
    row.name = name;
    if (row.text) row.text->SetText(name);
    FitName(row);
}

void TProfileScreen::FitName(SRow& row) const
{
    if (!row.text) return;
    // A renamed row starts again from the rows' size.
    row.text->SetFontSize(textSize_);
    // With textSize_ 22 the name may shrink to 11. The max keeps the smallest size at least 1 for
    // tiny text sizes.
    row.text->ShrinkToOneLine(std::max(1, textSize_ * kSmallestNamePercent / 100));
}

void TProfileScreen::DeleteRow(int32_t index)
{
    if (index < 0 || index >= GetRowCount()) return;
    if (TPlayer* player = TPlayer::GetInstance())
    {
        const int slot = player->FindUser(rows_[size_t(index)].name);
        if (slot >= 0) player->DeleteUser(slot);
    }
    rows_.erase(rows_.begin() + index);
    // The selection steps back one from its old value, or stays at 0 when the first row goes.
    // Clearing previousSelection_ shows no fade from the deleted row.
    selection_ = index != 0 ? selection_ - 1 : 0;
    previousSelection_ = -1;

    // The rows below close the gap, also when exactly one row lay below the
    // view: left in place they would show a hole and a row under the list.
    MoveRows(size_t(index), -rowHeight_);
    PlaceHighlights();
    UpdateVisibleRange();
    if (firstVisible_ > 0)
    {
        // A view that ran past the end takes the row above back in.
        if (GetRowCount() != firstVisible_ + visibleCount_)
        {
            --firstVisible_;
            MoveRows(0, rowHeight_);
            PlaceHighlights();
        }
        UpdateVisibleRange();
    }
    UpdateScrollButtons();
    UpdateProfileButtons();
    StartAnimation();
}

void TProfileScreen::AskToDelete(int32_t answer)
{
    if (answer == 1) DeleteRow(selection_);
}

void TProfileScreen::OnButton(int32_t kind)
{
    switch (kind)
    {
        case 0:
            UpdateVisibleRange();
            // The scroll happens only when the view is full. With ten rows, six per view and
            // firstVisible_ 0, k = 5 − 10 + 1 = −4, which shows rows 4 to 9.
            if (lastVisible_ >= rowsPerView_ - 1) ScrollRows(lastVisible_ - GetRowCount() + 1);
            UpdateVisibleRange();
            UpdateScrollButtons();
            return;
        case 2:
            if (TPlayer* player = TPlayer::GetInstance())
                player->SetCurrentUser(player->FindUser(GetSelectPlayerName()));
            return;
        case 3:
        case 4:
            // Kind 3 gives k = 1, which shows the row above. Kind 4 gives k = −1, which shows the
            // row below.
            ScrollRows(kind == 3 ? 1 : -1);
            PlaceHighlights();
            UpdateVisibleRange();
            UpdateScrollButtons();
            return;
        case 5:
            if (TWindowManager* wm = GetWindowManager())
                if (TWindow* top = wm->GetTopModal()) wm->PopModal(top->GetIdString());
            return;
        default:
            return;
    }
}

void TProfileScreen::ScrollRows(int32_t k)
{
    if (k == 0) return;
    if (k > 0 && firstVisible_ <= 0) return;
    if (k < 0 && lastVisible_ + 1 >= GetRowCount()) return;
    // Never past the first or the last row.
    k = std::clamp(k, lastVisible_ + 1 - GetRowCount(), firstVisible_);
    firstVisible_ -= k;
    // Every row moves, including those outside the view, so the rects stay one row height apart.
    MoveRows(0, k * rowHeight_);
    UpdateVisibleRange();
    PlaceHighlights();
}

void TProfileScreen::MoveRows(size_t from, int32_t dy)
{
    for (size_t i = from; i < rows_.size(); ++i)
    {
        rows_[i].rect.top += dy;
        rows_[i].rect.bottom += dy;
    }
}

void TProfileScreen::UpdateVisibleRange()
{
    visibleCount_ = std::min(GetRowCount(), rowsPerView_);
    // With no rows, visibleCount_ is 0 and lastVisible_ is one below firstVisible_, so the loops
    // over the view do nothing.
    lastVisible_ = firstVisible_ + visibleCount_ - 1;
}

void TProfileScreen::UpdateScrollButtons()
{
    ShowWindow(FindChild("up_button", -1), firstVisible_ != 0);
    ShowWindow(FindChild("down_button", -1), GetRowCount() != lastVisible_ + 1);
}

void TProfileScreen::UpdateProfileButtons()
{
    const bool any = GetRowCount() > 0;
    for (const char* name : kProfileButtons)
    {
        TWindow* button = FindChild(name, -1);
        // A button whose visibility already matches is skipped, so OnMouseLeave runs only when a
        // shown button is hidden.
        if (button == nullptr || ((button->GetFlags() & kWindowVisible) != 0) == any) continue;
        // Hidden as a dialog hides the controls it disables; a hidden
        // button no longer hovers.
        ShowWindow(button, any);
        if (!any) button->OnMouseLeave();
    }
}

TFloatPoint TProfileScreen::RowCentre(int32_t index) const
{
    const TRect& r = rows_[size_t(index)].rect;
    // There is no bounds check here, so callers first check the index with IsRow.
    return TFloatPoint(float(r.left + rowWidth_ / 2), float(r.top + rowHeight_ / 2));
}

void TProfileScreen::PlaceHighlights()
{
    if (IsRow(previousSelection_))
    {
        const TFloatPoint at = RowCentre(previousSelection_);
        previousHighlight_->SetPosition(at.x, at.y);
        previousHighlight_->UpdateTransform();
    }
    if (IsRow(selection_))
    {
        const TFloatPoint at = RowCentre(selection_);
        highlight_->SetPosition(at.x, at.y);
        highlight_->UpdateTransform();
    }
}

void TProfileScreen::StartAnimation()
{
    animating_ = true;
    if (IsRow(previousSelection_))
    {
        // The previous highlight fades out from where the current one stands.
        PlaceSprite(*previousHighlight_, highlight_->GetPosition(), highlight_->GetAlpha(),
                    highlight_->GetScale().x);
    }
    // The current highlight jumps to its new row at alpha and scale 0 and grows from there.
    PlaceSprite(*highlight_, IsRow(selection_) ? RowCentre(selection_) : highlight_->GetPosition(),
                0.0f, 0.0f);
    animationStart_ = uint32_t(clock_.GetTime());
    // The first frame is set at once rather than on the next tick.
    AnimateSelection();
}

void TProfileScreen::AnimateSelection()
{
    // Unsigned subtraction keeps elapsed correct even when the clock's low 32 bits wrap.
    const uint32_t elapsed = uint32_t(clock_.GetTime()) - animationStart_;
    // A highlight time of 0 or less ends at once instead of dividing by it.
    if (animationMs_ <= 0 || elapsed >= uint32_t(animationMs_))
    {
        animating_ = false;
        PlaceSprite(*previousHighlight_, previousHighlight_->GetPosition(), 0.0f, 0.0f);
        PlaceSprite(*highlight_, highlight_->GetPosition(), 1.0f, 1.0f);
        return;
    }
    // With 500 ms and 125 ms elapsed, t is 0.25: the current highlight shows at 0.25 and the
    // previous one at 0.75.
    const float t = float(elapsed) / float(animationMs_);
    PlaceSprite(*highlight_, highlight_->GetPosition(), t, t);
    PlaceSprite(*previousHighlight_, previousHighlight_->GetPosition(), 1.0f - t, 1.0f - t);
}

float TProfileScreen::GetHighlightAlpha(bool previous) const
{
    return (previous ? previousHighlight_ : highlight_)->GetAlpha();
}

float TProfileScreen::GetHighlightScale(bool previous) const
{
    return (previous ? previousHighlight_ : highlight_)->GetScale().x;
}

TFloatPoint TProfileScreen::GetHighlightPosition(bool previous) const
{
    return (previous ? previousHighlight_ : highlight_)->GetPosition();
}

bool TProfileScreen::OnTimer()
{
    if (noProfiles_)
    {
        // Nothing to choose from: straight to the script's name dialog.
        noProfiles_ = false;
        // The flag is cleared first, so "new" is pressed only once.
        PressButton("new");
    }
    return TGameScreen::OnTimer();
}

void TProfileScreen::Tick()
{
    // Tick advances the highlight only while a change is under way.
    if (animating_) AnimateSelection();
}

bool TProfileScreen::OnKeyDown(int8_t key, int32_t modifiers)
{
    if (key == kKeyEnter || key == kKeyEscape)
    {
        // Enter and Escape both confirm the selection.
        PressButton("select_button");
        return true;
    }
    if (key == kKeyDelete)
    {
        PressButton("delete");
        return true;
    }
    // The shortcut works only when the modifiers equal exactly 2.
    if ((key == 'N' || key == 'n') && modifiers == 2)
    {
        PressButton("new");
        return true;
    }
    if (key == kKeyUp)
    {
        if (selection_ <= 0) return true;
        previousSelection_ = selection_;
        --selection_;
        StartAnimation();
        // Moving past the view presses the scroll button, so the script's command runs as if it
        // were clicked.
        if (selection_ < firstVisible_) PressButton("up_button");
        return true;
    }
    if (key == kKeyDown)
    {
        if (selection_ >= GetRowCount() - 1) return true;
        previousSelection_ = selection_;
        ++selection_;
        StartAnimation();
        if (selection_ > lastVisible_) PressButton("down_button");
        return true;
    }
    return false;
}

bool TProfileScreen::OnMouseDown(TPoint point)
{
    for (int32_t i = firstVisible_; i <= lastVisible_ && IsRow(i); ++i)
    {
        if (!rows_[size_t(i)].rect.Contains(point.x, point.y)) continue;
        if (i != selection_)
        {
            previousSelection_ = selection_;
            selection_ = i;
            StartAnimation();
        }
        else if (uint32_t(clock_.GetTime()) - lastClick_ <= doubleClickMs_)
        {
            PressButton("rename_button");
        }
    }
    lastClick_ = uint32_t(clock_.GetTime());
    // Every press returns false, so a press is never reported as consumed here.
    return false;
}

bool TProfileScreen::OnMouseButton(TPoint point, int32_t button)
{
    switch (button)
    {
        case 1:
            // Every row is checked here, not just those in view.
            for (const SRow& row : rows_)
            {
                if (row.rect.Contains(point.x, point.y))
                {
                    PressButton("rename_button");
                    return true;
                }
            }
            return false;
        case 6:
            // Buttons 6 and 7 scroll as button kinds 3 and 4 do.
            OnButton(3);
            return true;
        case 7:
            OnButton(4);
            return true;
        default:
            return false;
    }
}

bool TProfileScreen::OnMouseUp(TPoint)
{
    return false;
}

bool TProfileScreen::OnMouseMove(TPoint)
{
    return false;
}

bool TProfileScreen::OnMessage(TMessage* message)
{
    // A closed dialog's notice goes on to the script: the button command
    // that opened the dialog is waiting for it.
    return message == nullptr || message->GetKind() != kModalClosed;
}

void TProfileScreen::Draw()
{
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    // 2D drawing is begun here only if it is not already on, and block records whether it was.
    if (!dc->Is2d()) block.began = dc->Begin2d();
    // Highlights and texts both draw relative to this window.
    if (previousSelection_ >= 0 && InView(previousSelection_)) previousHighlight_->Draw();
    if (InView(selection_)) highlight_->Draw();
    for (int32_t i = firstVisible_; i <= lastVisible_ && IsRow(i); ++i)
    {
        const SRow& row = rows_[size_t(i)];
        if (row.text)
            row.text->Draw(TFloatPoint(float(row.rect.left), float(row.rect.top)), rowHeight_,
                           1.0f);
    }
}
