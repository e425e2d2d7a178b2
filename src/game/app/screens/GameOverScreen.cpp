// The level result card: its set-up, the fade, the rows' reveal and drawing.
#include "game/app/screens/GameOverScreen.h"

#include <algorithm>

#include "core/Event.h"
#include "core/Log.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MyParticle.h"
#include "game/app/MySoundManager.h"
#include "game/app/MySprite.h"
#include "game/app/Player.h"
#include "game/app/RunningLevel.h"
#include "game/app/TextFormat.h"
#include "game/app/controls/WindowProcess1.h"
#include "graphics/DrawContext.h"
#include "graphics/TextGraphic.h"
#include "graphics/Texture.h"
#include "script/LuaTable.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/WindowStyle.h"

ORVELLE_WINDOW_RECORD(TGameOverScreen)

namespace
{

// By grade; the resource names are fixed, what the player sees is beside
// each: grade 0 ("master", "game_over_mas"), the level finished in time: the
// silver medal and "Expert showman!"; grade 1 ("expert", "game_over_exp"),
// finished early, the best: the gold medal and "Master of the fair!"; grade
// 2 ("winner", "game_over_win"), finished after the clock: the bronze medal.
const char* const kTitles[] = {"game_over_mas", "game_over_exp", "game_over_win"};
// Indexed by grade like kTitles; grades 0 and 2 play the same open_win sound.
const char* const kGradeSounds[] = {"game_logic_audio:audio/sound/game_logic/open_win",
                                    "game_logic_audio:audio/sound/game_logic/open_exp",
                                    "game_logic_audio:audio/sound/game_logic/open_win"};
// Silver (grade 0), gold (grade 1), bronze (grade 2).
const char* const kMedals[] = {"images/core/game_over/master", "images/core/game_over/expert",
                               "images/core/game_over/winner"};
// The star laid on the silver (grade 0) and the gold (grade 1) medal.
const char* const kMedalsUp[] = {"images/core/game_over/master_up", "images/core/game_over/expert_up"};
// The rows' children, row by row.
const char* const kLabelNames[] = {"total_money", "lucky", "good"};
// Row i uses entry i of kLabelNames, kValueNames, kValueFormats and kRowNames, so all four keep
// the same row order.
const char* const kValueNames[] = {"total_money_value", "lucky_value", "good_value"};
// Each is looked up as a label and filled with its row's amount through FormatDataAmounts.
const char* const kValueFormats[] = {"game_over_money_value", "game_over_lucky_value", "game_over_good_value"};
// The picture each row's label and value text lie on, when the script gives
// one: a row the level does not show draws none of it.
const char* const kRowNames[] = {"total_money_row", "lucky_row", "good_row"};

}  // namespace

// Both clocks start here, so the 1500 ms fade counts from construction, not from PostInit;
// fadeClock_ also drives the medal, the sparkle and the timing of each row's label.
TGameOverScreen::TGameOverScreen() : TGameScreen(kTickMs)
{
    PublishBindings();
    fadeClock_.Start();
    characterClock_.Start();
}

TGameOverScreen::~TGameOverScreen() = default;

// Null when the child is absent or not a TText, so every caller checks before use.
TText* TGameOverScreen::ChildText(const char* name)
{
    TWindow* w = FindChild(name, -1);
    return w != nullptr && w->IsKindOf(TText::ClassId()) ? static_cast<TText*>(w) : nullptr;
}

// A null window is ignored, which lets callers pass FindChild results straight in.
void TGameOverScreen::FadeAll(TWindow* window, float alpha)
{
    if (window == nullptr) return;
    TWindowProcess1 fade(alpha);
    window->VisitChildren(fade, true);
}

// The order matters: result_ must be read before ReadMedal and SetUpResults use its grade,
// ReadValue must fill places_ and the cell style before SetUpResults builds the digit cells, and
// ReadCharacter dereferences the sprites that SetUpResults creates.
void TGameOverScreen::PostInit(TWindowStyle& style)
{
    TGameScreen::PostInit(style);
    // Everything starts transparent so nothing shows before the first Tick raises the alpha.
    FadeAll(this, 0.0f);
    // Without a player, result_ keeps its default value.
    if (const TPlayer* player = TPlayer::GetIfMade()) result_ = player->GetLastResult();
    level_ = GetRunningLevel().GetLevelNumber();

    medal_ = std::make_unique<TMyAnimSprite>(TString(), true);
    medal_->SetClock(&fadeClock_);
    sparkle_ = std::make_unique<TMyParticle>(kSparkleFile, kSparkleImage);
    sparkle_->SetClock(&fadeClock_);
    fadePending_ = true;

    ReadMedal(style);
    ReadValue(style);
    SetUpResults();
    ReadCharacter(style);
    // A lost level (result below 0) hides the win button panel; a won one hides the lose panel.
    ShowWindow(FindChild(result_.result < 0 ? "shell_button_win" : "shell_button_lose", -1), false);
}

void TGameOverScreen::ReadMedal(TWindowStyle& style)
{
    const int32_t grade = result_.result;
    // Only grades 0 and 1 have an animated medal and a sparkle position; grade 2 and losses leave
    // both unplaced.
    if (grade != 0 && grade != 1) return;
    std::unique_ptr<TLuaTable> medal = style.GetTable("Medal");
    if (!medal)
    {
        LogPrintf("ERROR: The result card has no \"Medal\" table");
        return;
    }
    // Entry grade+1 holds {image, x, y} for the medal and entry grade+3 holds {x, y} for the
    // sparkle, so grade 1 reads entries 2 and 4.
    if (std::unique_ptr<TLuaTable> image = medal->GetTableAt(grade + 1); image)
    {
        medal_->Load(image->GetStringAt(1), true);
        medal_->MoveTo(float(image->GetNumberAt(2)), float(image->GetNumberAt(3)));
        medal_->Play("DoAnim");
    }
    else
    {
        LogPrintf("ERROR: The result card's \"Medal\" has no entry %d", int(grade + 1));
    }
    if (std::unique_ptr<TLuaTable> place = medal->GetTableAt(grade + 3); place)
        sparkle_->MoveTo(float(place->GetNumberAt(1)), float(place->GetNumberAt(2)));
    else
        LogPrintf("ERROR: The result card's \"Medal\" has no entry %d", int(grade + 3));
}

// Each place_N_x/place_N_y pair (N from 1 to 3) becomes places_[N-1], the right edge of row N's
// digits; missing keys read as 0.
void TGameOverScreen::ReadValue(TWindowStyle& style)
{
    std::unique_ptr<TLuaTable> value = style.GetTable("Value");
    if (!value)
    {
        LogPrintf("ERROR: The result card has no \"Value\" table");
        return;
    }
    for (int32_t i = 0; i < kRows; ++i)
    {
        const int32_t y = value->GetInt(TString::Format("place_%d_y", int(i + 1)).CStr(), 0);
        const int32_t x = value->GetInt(TString::Format("place_%d_x", int(i + 1)).CStr(), 0);
        places_[i] = TPoint(x, y);
    }
    cellWidth_ = value->GetInt("w", 0);
    cellHeight_ = value->GetInt("h", 0);
    cellFlags_ = value->GetInt("flag", 0);
    cellFontSize_ = value->GetInt("size", 0);
    cellFont_ = value->GetString("font");
    cellColor_ = value->GetColor("color", TFloatVector4(0, 0, 0, 0));
    digitTime_ = value->GetInt("time", 0);
    maxScale_ = float(value->GetNumber("max_scale"));
}

// The character sprites are created even for a loss so that ReadCharacter and DrawOverlay can use
// them unconditionally; a loss leaves them unloaded, returns before any rows are built, and keeps
// rowCount_ at 0 and cells_ empty.
void TGameOverScreen::SetUpResults()
{
    body_ = std::make_unique<TMySprite>(TString(), true);
    eyes_ = std::make_unique<TMyAnimSprite>(TString(), true);
    ear1_ = std::make_unique<TMyAnimSprite>(TString(), true);
    ear2_ = std::make_unique<TMyAnimSprite>(TString(), true);
    for (TMyAnimSprite* sprite : {eyes_.get(), ear1_.get(), ear2_.get()}) sprite->SetClock(&characterClock_);
    digitPhase_ = false;

    if (result_.result < 0)
    {
        ShowWindow(FindChild("shell_lose", -1), true);
        ShowWindow(FindChild("shell_win", -1), false);
        ShowWindow(FindChild("shell_win_story", -1), false);
        return;
    }
    if (result_.result > 2)
    {
        LogPrintf("ERROR: The result card has grade %d; it shows the lowest win", int(result_.result));
        // Clamped so the grade indexes the three-entry tables below.
        result_.result = 2;
    }
    const int32_t grade = result_.result;
    const SResultRowLevels thresholds = GetRunningLevel().GetResultRowLevels();
    // The money row always shows; the lucky and goods rows show once the level number reaches
    // their thresholds, e.g. level 5 with thresholds 3 and 8 gives rowCount_ 2.
    const bool lucky = level_ >= thresholds.lucky;
    const bool goods = level_ >= thresholds.goods;
    rowCount_ = 1 + (lucky ? 1 : 0) + (goods ? 1 : 0);
    labels_.clear();
    // labels_, rows_ and values_ each get exactly kRows entries, null where a child is missing, so
    // indexing them by row stays in range.
    for (const char* name : kLabelNames) labels_.push_back(ChildText(name));
    rows_.clear();
    for (const char* name : kRowNames)
    {
        TWindow* row = FindChild(name, -1);
        rows_.push_back(row != nullptr && row->IsKindOf(TImage::ClassId()) ? static_cast<TImage*>(row) : nullptr);
    }

    TWindow* shellWin = FindChild("shell_win", -1);
    ShowWindow(shellWin, true);
    // The win panel is shown but made transparent so the fade in Tick brings it in; its "param"
    // panel stays hidden until EndFade.
    FadeAll(shellWin, 0.0f);
    ShowWindow(FindChild("shell_win_param", -1), false);
    ShowWindow(FindChild("shell_win_story", -1), true);
    ShowWindow(FindChild("shell_lose", -1), false);

    if (TText* title = ChildText("game_over_title_win"))
    {
        // won_ is set only here, so a card without this title behaves as lost for keys, drawing
        // and the count.
        won_ = true;
        title->SetText(LookUpLabel(kTitles[grade]));
        if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PlaySound(kGradeSounds[grade], false);
    }
    else
    {
        LogPrintf("ERROR: The result card has no \"game_over_title_win\" text");
    }

    const int32_t amounts[kRows] = {result_.money, result_.coverage, result_.goodsSold};
    values_.clear();
    for (int32_t i = 0; i < kRows; ++i)
    {
        TText* value = ChildText(kValueNames[i]);
        if (value != nullptr) value->SetText(FormatDataAmounts(LookUpLabel(kValueFormats[i]), {amounts[i]}));
        values_.push_back(value);
    }
    // Rows past the count are not there at all, not merely transparent.
    for (int32_t i = rowCount_; i < kRows; ++i)
    {
        ShowWindow(rows_[size_t(i)], false);
        ShowWindow(labels_[size_t(i)], false);
        ShowWindow(values_[size_t(i)], false);
    }

    // The level's finish text goes into "story_text" and replaces the money row's label.
    const SLevelStoryTexts story = GetRunningLevel().GetStoryTexts();
    if (TText* text = ChildText("story_text")) text->SetText(story.finish);
    if (labels_[0] != nullptr) labels_[0]->SetText(story.money);

    // Art files are numbered from 1, so grade 0 loads character_1.
    const int32_t n = grade + 1;
    body_->Load(TString::Format("game_over:images/core/character/character_%d", int(n)), true);
    eyes_->Load(TString::Format("game_over:images/core/character/bat_glaza_%d", int(n)), true);
    ear1_->Load(TString::Format("game_over:images/core/character/uho_0_%d", int(n)), true);
    ear2_->Load(TString::Format("game_over:images/core/character/uho_1_%d", int(n)), true);
    for (TMyAnimSprite* sprite : {eyes_.get(), ear1_.get(), ear2_.get()}) sprite->Play("DoAnim");

    TWindow* medal = FindChild("medal", -1);
    if (medal != nullptr && medal->IsKindOf(TImage::ClassId()))
        static_cast<TImage*>(medal)->SetTexture(TTexture::Get(kMedals[grade], 0), 1.0f);
    TWindow* medalUp = FindChild("medal_up", -1);
    // kMedalsUp has only two entries, so the star is laid only on grades 0 and 1.
    if (grade < 2 && medalUp != nullptr && medalUp->IsKindOf(TImage::ClassId()))
        static_cast<TImage*>(medalUp)->SetTexture(TTexture::Get(kMedalsUp[grade], 0), 1.0f);

    // Amounts are collected in shown-row order for SetUpRows, which builds one row of cells per
    // value.
    std::vector<int32_t> values = {result_.money};
    if (lucky) values.push_back(result_.coverage);
    if (goods) values.push_back(result_.goodsSold);
    SetUpRows(values);
}

// Walks from the end: each character steps back over at most three continuation bytes (10xxxxxx)
// to its lead byte, so "1 234" gives "4", "3", "2", " ", "1"; an empty text gives no characters.
std::vector<TString> TGameOverScreen::SplitCharactersBackwards(const TString& text)
{
    std::vector<TString> characters;
    const char* bytes = text.CStr();
    const size_t length = text.Length();
    size_t end = length;
    while (end > 0)
    {
        size_t begin = end - 1;
        // Continuation bytes belong to the lead byte before them.
        while (begin > 0 && (static_cast<unsigned char>(bytes[begin]) & 0xC0u) == 0x80u && end - begin < 4)
            --begin;
        characters.emplace_back(std::string(bytes + begin, end - begin).c_str());
        end = begin;
    }
    return characters;
}

// Cells are laid right to left from place.x: the first cell (the last character) spans [place.x -
// w, place.x], and each later box moves left by the width minus its text's left inset at scale 1.
// For example, with w 20 and an inset of 6, the next box ends at place.x - 14. Values beyond kRows
// are ignored.
void TGameOverScreen::SetUpRows(const std::vector<int32_t>& values)
{
    cells_.clear();
    for (size_t i = 0; i < values.size() && i < size_t(kRows); ++i)
    {
        const TPoint place = places_[i];
        std::vector<SDigitCell> row;
        int32_t offset = 0;
        for (const TString& character : SplitCharactersBackwards(FormatThousands(values[i], "%d")))
        {
            SDigitCell cell;
            cell.graphic = TTextGraphic::Create(character, cellWidth_, cellHeight_, cellFlags_, cellFont_,
                                                cellFontSize_, cellColor_);
            cell.box = TRect(place.x - offset - cellWidth_, place.y, place.x - offset, place.y + cellHeight_);
            offset += cellWidth_ - cell.graphic->GetTextBounds(1.0f).left;
            row.push_back(std::move(cell));
        }
        cells_.push_back(std::move(row));
    }
}

// Without the table the sprites stay where they were created; must run after SetUpResults.
void TGameOverScreen::ReadCharacter(TWindowStyle& style)
{
    std::unique_ptr<TLuaTable> character = style.GetTable("Character");
    if (!character)
    {
        LogPrintf("ERROR: The result card has no \"Character\" table");
        return;
    }
    auto place = [&](TMySpritePattern& sprite, const char* x, const char* y)
    { sprite.MoveTo(float(character->GetNumber(x)), float(character->GetNumber(y))); };
    place(*body_, "telo_x", "telo_y");
    place(*eyes_, "eyes_x", "eyes_y");
    place(*ear1_, "uho1_x", "uho1_y");
    place(*ear2_, "uho2_x", "uho2_y");
}

// Rises linearly from 0 to maxScale over the first three quarters of T, then falls linearly back
// to 1. With T=400 and max 1.5: q=300, t=150 gives 0.75, t=300 gives 1.5, t=350 gives 1.25, and
// t≥400 gives 1. When T is 1, q is 0, so t=0 returns maxScale.
float TGameOverScreen::DigitScale(int32_t t, int32_t digitTime, float maxScale)
{
    if (digitTime <= 0 || t >= digitTime) return 1.0f;
    const int32_t q = 3 * digitTime / 4;
    if (t <= q) return q > 0 ? maxScale * float(t) / float(q) : maxScale;
    return 1.0f + (maxScale - 1.0f) * (1.0f - float(t - q) / float(digitTime - q));
}

void TGameOverScreen::PlayClick()
{
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PlaySound(kClickSound, false);
}

void TGameOverScreen::SetRowAlpha(int32_t row, float alpha)
{
    // Out-of-range rows and missing children are skipped.
    if (row < 0 || row >= kRows) return;
    if (size_t(row) < labels_.size() && labels_[size_t(row)] != nullptr) labels_[size_t(row)]->SetAlpha(alpha);
    if (size_t(row) < values_.size() && values_[size_t(row)] != nullptr) values_[size_t(row)]->SetAlpha(alpha);
    if (size_t(row) < rows_.size() && rows_[size_t(row)] != nullptr) rows_[size_t(row)]->SetAlpha(alpha);
}

void TGameOverScreen::ShowAllCells()
{
    for (std::vector<SDigitCell>& row : cells_)
        for (SDigitCell& cell : row)
        {
            cell.scale = 1.0f;
            cell.visible = true;
        }
}

// Called at the end of the timed fade (skipped false) or on a click (skipped true). A lost card
// stops once everything is opaque. A skip shows the param panel at once, then makes rows past
// rowCount_ transparent again, since the panel fade just made them visible, and shows every digit.
// Otherwise the panel starts transparent and the count begins at row 0, timed from now on the fade
// clock.
void TGameOverScreen::EndFade(bool skipped)
{
    FadeAll(this, 1.0f);
    TWindow* fon = FindChild("fon_image_win", -1);
    if (fon != nullptr && fon->IsKindOf(TImage::ClassId())) static_cast<TImage*>(fon)->SetAlpha(1.0f);
    medal_->SetAlpha(1.0f);
    sparkle_->Start();
    fadePending_ = false;
    if (!won_) return;
    TWindow* param = FindChild("shell_win_param", -1);
    ShowWindow(param, true);
    if (skipped)
    {
        FadeAll(param, 1.0f);
        for (int32_t row = rowCount_; row < kRows; ++row) SetRowAlpha(row, 0.0f);
        ShowAllCells();
        return;
    }
    FadeAll(param, 0.0f);
    counting_ = true;
    currentRow_ = 0;
    rowStart_ = fadeClock_.GetTime();
}

void TGameOverScreen::Tick()
{
    sparkle_->Update();
    if (fadePending_)
    {
        const int32_t now = fadeClock_.GetTime();
        // Alpha is elapsed over 1500 ms, capped at 1, e.g. 750 ms gives 0.5.
        const float alpha = std::min(1.0f, float(now) / float(kFadeMs));
        FadeAll(this, alpha);
        medal_->SetAlpha(alpha);
        if (now >= kFadeMs) EndFade(false);
    }
    // StartRow can set digitPhase_, so the first digit's StepDigit runs in the same tick.
    if (counting_ && !digitPhase_) StartRow();
    if (counting_ && digitPhase_) StepDigit();
}

void TGameOverScreen::StartRow()
{
    // A row without cells (a place the script lacks) has nothing to reveal.
    if (currentRow_ >= int32_t(cells_.size()) || currentRow_ >= rowCount_)
    {
        counting_ = false;
        return;
    }
    // The label and its picture fade in over kLabelFadeMs from rowStart_; only then is the value
    // text made opaque and the first digit starts.
    const int32_t passed = fadeClock_.GetTime() - rowStart_;
    const float shown = std::min(1.0f, float(passed) / float(kLabelFadeMs));
    if (size_t(currentRow_) < labels_.size() && labels_[size_t(currentRow_)] != nullptr)
        labels_[size_t(currentRow_)]->SetAlpha(shown);
    // The row's picture comes with its label.
    if (size_t(currentRow_) < rows_.size() && rows_[size_t(currentRow_)] != nullptr)
        rows_[size_t(currentRow_)]->SetAlpha(shown);
    if (passed < kLabelFadeMs) return;
    SetRowAlpha(currentRow_, 1.0f);
    currentDigit_ = 0;
    std::vector<SDigitCell>& row = cells_[size_t(currentRow_)];
    if (row.empty()) return;
    // With a positive digit time this scale is 0, so the digit pops up from nothing.
    row[0].scale = DigitScale(0, digitTime_, maxScale_);
    row[0].visible = true;
    digitPhase_ = true;
    digitClock_.Reset();
    digitClock_.Start();
    PlayClick();
}

// Grows the current cell until digitTime_ passes, settles it at 1, then moves to the next cell to
// its left with a click. After a row's last cell it moves on to the next row, restarting rowStart_
// so that row's label fades from now, and ends the count after rowCount_ rows.
void TGameOverScreen::StepDigit()
{
    std::vector<SDigitCell>& row = cells_[size_t(currentRow_)];
    SDigitCell& cell = row[size_t(currentDigit_)];
    const int32_t t = digitClock_.GetTime();
    cell.scale = DigitScale(t, digitTime_, maxScale_);
    if (t < digitTime_) return;
    digitClock_.Stop();
    cell.scale = 1.0f;
    ++currentDigit_;
    if (currentDigit_ >= int32_t(row.size()))
    {
        ++currentRow_;
        digitPhase_ = false;
        rowStart_ = fadeClock_.GetTime();
        if (currentRow_ >= rowCount_) counting_ = false;
        return;
    }
    SDigitCell& next = row[size_t(currentDigit_)];
    next.scale = DigitScale(0, digitTime_, maxScale_);
    next.visible = true;
    digitClock_.Reset();
    digitClock_.Start();
    PlayClick();
}

bool TGameOverScreen::OnMouseDown(TPoint)
{
    // A click during the fade skips straight to the full result; a click during the count shows
    // every shown row and digit at once; clicks later do nothing here.
    if (fadePending_)
    {
        EndFade(true);
    }
    else if (counting_)
    {
        counting_ = false;
        digitPhase_ = false;
        digitClock_.Stop();
        for (int32_t row = 0; row < rowCount_; ++row) SetRowAlpha(row, 1.0f);
        ShowAllCells();
    }
    return false;
}

bool TGameOverScreen::OnKeyDown(int8_t key, int32_t)
{
    // won_ decides which button name is pressed; other keys do nothing.
    if (key == kKeyEnter) PressButton(won_ ? "next_button" : "restart_button_lose");
    if (key == kKeyEscape) PressButton(won_ ? "map_button" : "map_button_lose");
    return false;
}

void TGameOverScreen::DrawDigit(const SDigitCell& cell)
{
    if (!cell.graphic) return;
    // The digit grows about the middle of its character: grown from its
    // box's corner it would slide over the next digit and the row below
    // while it is bigger than its box. Only part of the text's place in its
    // box scales (a right-aligned or centred line keeps its anchor, so does
    // a block centred or at the bottom), so the shift is the one between the
    // middles of what it covers at scale 1 and at its scale.
    const TRect whole = cell.graphic->GetTextBounds(1.0f);
    const TRect grown = cell.graphic->GetTextBounds(cell.scale);
    // For example, text spanning 4..16 at scale 1 and 4..22 when grown gives an x offset of
    // (20-26)/2 = -3, half the growth back to the left.
    const TFloatPoint offset(float(whole.left + whole.right - grown.left - grown.right) / 2.0f,
                             float(whole.top + whole.bottom - grown.top - grown.bottom) / 2.0f);
    DrawTextGraphicAt(cell.graphic, cell.box, cell.scale, 1.0f, 0.0f, offset);
}

void TGameOverScreen::DrawOverlay()
{
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc != nullptr)
    {
        // 2D mode is begun here only when the context is not already in it, and block.began
        // records that.
        TScoped2d block(false);
        if (!dc->Is2d()) block.began = dc->Begin2d();
        // The medal and sparkle are drawn only for a win; the digits come next.
        if (won_)
        {
            medal_->Draw();
            sparkle_->Draw();
        }
        for (const std::vector<SDigitCell>& row : cells_)
            for (const SDigitCell& cell : row)
                if (cell.visible) DrawDigit(cell);
        // Drawn in this order: the ears behind the body and the eyes over it.
        ear1_->Draw();
        ear2_->Draw();
        body_->Draw();
        eyes_->Draw();
    }
    // The base overlay is drawn even when there is no draw context.
    TGameScreen::DrawOverlay();
}
