// The level's task card: its layout, its texts and its close.
#include "game/app/screens/IntroScreen.h"

#include <algorithm>
#include <cmath>

#include "core/Event.h"
#include "core/Log.h"
#include "game/app/MySprite.h"
#include "game/app/RunningLevel.h"
#include "game/app/TextFormat.h"
#include "graphics/DrawContext.h"
#include "graphics/TextGraphic.h"
#include "graphics/VecDraw.h"
#include "script/LuaTable.h"
#include "ui/Image.h"
#include "ui/WindowStyle.h"

ORVELLE_WINDOW_RECORD(TIntroScreen)

TIntroScreen::TIntroScreen() : TGameScreen(kTickMs)
{
    PublishBindings();
}

TIntroScreen::~TIntroScreen() = default;

TIntroScreen::SIntroText* TIntroScreen::Text(int32_t index)
{
    // Null for any index outside the list, including the anchor value -1, so callers skip missing
    // roles and missing anchors.
    return index >= 0 && index < int32_t(texts_.size()) ? &texts_[size_t(index)] : nullptr;
}

TPoint TIntroScreen::GetTextExtent(int32_t index) const
{
    if (index < 0 || index >= int32_t(texts_.size())) return TPoint();
    const TRect bounds = texts_[size_t(index)].graphic->GetTextBounds(1.0f);
    return TPoint(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void TIntroScreen::PostInit(TWindowStyle& style)
{
    TGameScreen::PostInit(style);
    // Images are read before texts because each text's parent is checked against the image count.
    // Layout runs last, since it needs both lists.
    ReadInfo(style);
    ReadImages(style);
    ReadTexts(style);
    Layout();
}

void TIntroScreen::ReadInfo(TWindowStyle& style)
{
    std::unique_ptr<TLuaTable> info = style.GetTable("Info");
    // Without "Info" every layout value keeps its default; closeTime_ stays -1, so the close ends
    // at its first step.
    if (!info)
    {
        LogPrintf("ERROR: The intro card has no \"Info\" table");
        return;
    }
    closeTime_ = info->GetInt("time", 0);
    start_ = TFloatPoint(float(info->GetNumber("start_x")), float(info->GetNumber("start_y")));
    finish_.x = float(info->GetNumber("finish_x"));
    openScale_ = float(info->GetNumber("scale_x"));
    for (int32_t n = 0; n < kTaskRows; ++n)
    {
        // Slot n holds the values for n + 1 tasks: "finish_y_1" fills slot 0, and "finish_y_4"
        // fills slot 3.
        finishYByTasks_[n] = float(info->GetNumber(TString::Format("finish_y_%d", int(n + 1)).CStr()));
        finishScaleByTasks_[n] = float(info->GetNumber(TString::Format("scale_y_%d", int(n + 1)).CStr()));
    }
    yAfterStory_ = info->GetInt("y_after_story", 0);
    yAfterTask_ = info->GetInt("y_after_task", 0);
    yCentre_ = info->GetInt("y_centre", 0);
}

void TIntroScreen::ReadImages(TWindowStyle& style)
{
    images_.clear();
    std::unique_ptr<TLuaTable> list = style.GetTable("Images");
    if (!list) return;
    for (const TLuaRow& row : TLuaRows(*list, "intro card images"))
    {
        if (!row.table) continue;
        SIntroImage image;
        image.sprite = std::make_unique<TMySprite>(row.table->GetStringAt(1), true);
        image.own = TFloatPoint(float(row.table->GetNumberAt(2)), float(row.table->GetNumberAt(3)));
        // The first image is the root: its parent stays -1, and it is placed at its own point,
        // unscaled. Every later image needs an earlier parent, and a bad one falls back to the
        // root.
        if (!images_.empty())
        {
            const int32_t parent = row.table->GetIntAt(4, 0);
            if (parent < 0 || parent >= int32_t(images_.size()))
            {
                LogPrintf("ERROR: Intro card image %d names parent %d, which is no earlier image",
                          int(images_.size()), int(parent));
                image.parent = 0;
            }
            else
            {
                image.parent = parent;
            }
        }
        int32_t w = 0, h = 0;
        image.sprite->GetSize(&w, &h);
        image.sprite->SetOriginEnabled(true);
        // The origin is the top edge's middle, so x positions are centres.
        image.sprite->SetOrigin(w / 2, 0);
        images_.push_back(std::move(image));
        // Placed at once, so later images and texts can use its absolute point; its parent is
        // earlier and so is already placed.
        PlaceImage(int32_t(images_.size()) - 1, 1.0f);
    }
}

void TIntroScreen::ReadTexts(TWindowStyle& style)
{
    texts_.clear();
    std::unique_ptr<TLuaTable> list = style.GetTable("Texts");
    if (!list) return;
    for (const TLuaRow& row : TLuaRows(*list, "intro card texts"))
    {
        const int32_t index = int32_t(texts_.size());
        SIntroText item;
        // A row that is not a table still takes its index, with an empty text, so the roles after
        // it keep their numbers.
        if (row.table)
        {
            const TLuaTable& t = *row.table;
            item.own = TFloatPoint(float(t.GetNumberAt(1)), float(t.GetNumberAt(2)));
            item.width = std::max(0, t.GetIntAt(3, 0));
            item.height = std::max(0, t.GetIntAt(4, 0));
            const TString font = t.GetStringAt(5);
            const TFloatVector4 color = t.GetColorAt(6, TFloatVector4(0, 0, 0, 1));
            const int32_t size = t.GetIntAt(7, 0);
            const int32_t flags = t.GetIntAt(8, 0);
            item.graphic = TTextGraphic::Create(TString(), item.width, item.height, flags, font, size, color);
            item.parent = t.GetIntAt(9, 0);
            item.anchor = t.GetIntAt(10, -1);
        }
        else
        {
            item.graphic = TTextGraphic::Create(TString(), 0, 0, 0, TString(), 0, TFloatVector4(0, 0, 0, 1));
        }
        // With no images, the parent 0 gives the point (0, 0) through ParentPosition, and nothing
        // is logged.
        if (item.parent < 0 || item.parent >= int32_t(images_.size()))
        {
            if (!images_.empty())
                LogPrintf("ERROR: Intro card text %d names image %d, which does not exist", int(index),
                          int(item.parent));
            item.parent = 0;
        }
        // An anchor must be -1 or an earlier text. Example: text 5 naming text 5 or text 7 gets
        // -1.
        if (item.anchor >= index || item.anchor < -1)
        {
            LogPrintf("ERROR: Intro card text %d follows text %d, which is no earlier text", int(index),
                      int(item.anchor));
            item.anchor = -1;
        }
        texts_.push_back(std::move(item));
        PlaceItem(texts_.back(), 1.0f);
    }
    // Missing roles make Text return null, so SetItemText and SetItemY pass over them.
    if (texts_.size() < size_t(kTextRoles))
        LogPrintf("ERROR: The intro card has %d texts of its %d; the missing ones are left out",
                  int(texts_.size()), int(kTextRoles));
}

TFloatPoint TIntroScreen::ParentPosition(int32_t imageIndex) const
{
    if (imageIndex < 0 || imageIndex >= int32_t(images_.size())) return TFloatPoint();
    return images_[size_t(imageIndex)].absolute;
}

void TIntroScreen::PlaceImage(int32_t index, float scale)
{
    SIntroImage& image = images_[size_t(index)];
    // A child's own offset is scaled about its parent's absolute point. Example: own (10, 20),
    // scale 0.5, parent at (100, 100) gives (105, 110).
    if (image.parent >= 0)
    {
        const TFloatPoint parent = ParentPosition(image.parent);
        image.absolute = TFloatPoint(image.own.x * scale + parent.x, image.own.y * scale + parent.y);
    }
    else
    {
        image.absolute = image.own;
    }
    image.sprite->SetScale(scale, scale);
    image.sprite->MoveTo(image.absolute.x, image.absolute.y);
}

void TIntroScreen::PlaceItem(SIntroText& item, float scale)
{
    const TFloatPoint parent = ParentPosition(item.parent);
    item.absolute = TFloatPoint(item.own.x * scale + parent.x, item.own.y * scale + parent.y);
    item.scale = scale;
}

void TIntroScreen::RenderText(SIntroText& item)
{
    // The old picture is dropped first, so every early return leaves the item to be drawn as plain
    // text.
    item.texture.reset();
    item.surface = 0;
    TDrawContext* dc = TDrawContext::GetIfMade();
    // Inside a frame the display cannot draw into a texture, and without the
    // vector drawer text draws nothing: the text is then drawn as it is.
    if (dc == nullptr || dc->IsDrawing() || GetVecDraw() == nullptr || item.width <= 0 ||
        item.height <= 0 || item.graphic->GetText().IsEmpty())
        return;
    TTextureRef texture = TTexture::CreateEmpty(item.width, item.height, true);
    if (!texture) return;
    // The box's corner is found from its centre, and phase is that corner's fraction of a pixel.
    // Example: absolute.x 100.3 and width 51 give left 74.8 and phase.x 0.8.
    const float left = item.absolute.x - float(item.width) / 2.0f;
    const float top = item.absolute.y - float(item.height) / 2.0f;
    item.phase = TFloatPoint(left - std::floor(left), top - std::floor(top));
    if (!dc->BeginRenderTarget(texture, kRenderTargetTransparent)) return;
    item.graphic->Draw(item.phase, item.height, 1.0f, 0.0f, 1.0f, true);
    dc->EndRenderTarget();
    item.texture = texture;
    // The surface serial is kept; HasItsPicture compares it to see whether the surface was
    // replaced.
    item.surface = texture->GetDxData()->GetSurfaceSerial();
}

bool TIntroScreen::HasItsPicture(const SIntroText& item) const
{
    const TDxTextureData* data = item.texture ? item.texture->GetDxData() : nullptr;
    return data && data->GetSurface() && data->GetSurfaceSerial() == item.surface;
}

void TIntroScreen::SetItemText(int32_t index, const TString& text, int32_t stars)
{
    SIntroText* item = Text(index);
    if (item == nullptr) return;
    item->graphic->SetText(text);
    // The text is moved so that its box starts where the anchor's text ends, past the anchor's
    // stars. Example: anchor at x 100, width 80, text right edge 30, no stars, and this item 60
    // wide give 100 - 40 + 30 + 30 = 120.
    if (const SIntroText* anchor = Text(item->anchor))
    {
        const TRect bounds = anchor->graphic->GetTextBounds(1.0f);
        item->own.x = anchor->own.x - float(anchor->width) / 2.0f + float(bounds.right) +
                      float(anchor->starsRight) + float(item->width) / 2.0f;
    }
    PlaceItem(*item, 1.0f);
    item->stars = std::max(0, stars);
    MakeStars(index);
}

void TIntroScreen::MakeStars(int32_t index)
{
    SIntroText& item = texts_[size_t(index)];
    item.starsRight = 0;
    item.firstStar = -1;
    // Stars hang from the root image, so none are made without images.
    if (item.stars <= 0 || images_.empty()) return;
    const TFloatPoint root = images_[0].absolute;
    const TRect bounds = item.graphic->GetTextBounds(1.0f);
    // The first star starts kStarGap past the right end of the text.
    float left = item.absolute.x - float(item.width) / 2.0f + float(bounds.right) + float(kStarGap);
    item.firstStar = int32_t(images_.size());
    for (int32_t n = 0; n < item.stars; ++n)
    {
        SIntroImage star;
        star.parent = 0;
        star.sprite = std::make_unique<TMySprite>(kStarPicture, true);
        int32_t w = 0, h = 0;
        star.sprite->GetSize(&w, &h);
        star.sprite->SetOriginEnabled(true);
        star.sprite->SetOrigin(w / 2, 0);
        // The star's point is relative to the root, so the close moves and scales it with the
        // card. Half the width is added because the origin is centred. Taking half the height off
        // the text's centre puts the star's middle on the text's line.
        star.own = TFloatPoint(left + float(w) / 2.0f - root.x, item.absolute.y - float(h) / 2.0f - root.y);
        left += float(w);
        images_.push_back(std::move(star));
        PlaceImage(int32_t(images_.size()) - 1, 1.0f);
    }
    // The stars' reach includes the gap. Example: a gap of 5 and three stars 20 wide give 65.
    item.starsRight = int32_t(left - (item.absolute.x - float(item.width) / 2.0f + float(bounds.right)));
}

void TIntroScreen::SetItemY(int32_t index, float y)
{
    SIntroText* item = Text(index);
    if (item == nullptr) return;
    // The same change in y is given to each of the item's stars, so they stay on its line.
    const float delta = y - item->own.y;
    item->own.y = y;
    PlaceItem(*item, 1.0f);
    for (int32_t n = 0; n < item->stars && item->firstStar >= 0; ++n)
    {
        const int32_t star = item->firstStar + n;
        images_[size_t(star)].own.y += delta;
        PlaceImage(star, 1.0f);
    }
}

void TIntroScreen::Layout()
{
    const IRunningLevel& level = GetRunningLevel();
    SetItemText(kStoryText, level.GetStoryTexts().start, 0);
    SetItemText(kPlayText, LookUpLabel("play"), 0);
    SetItemText(kIntroText, LookUpLabel(level.GetIntroTextLabel()), 0);

    std::vector<SIntroTask> tasks = level.GetIntroTasks();
    if (tasks.size() > size_t(kTaskRows))
    {
        LogPrintf("ERROR: The level has %d tasks; the intro card shows its first %d", int(tasks.size()),
                  int(kTaskRows));
        tasks.resize(size_t(kTaskRows));
    }
    taskCount_ = int32_t(tasks.size());
    for (int32_t r = 0; r < taskCount_; ++r)
    {
        const SIntroTask& task = tasks[size_t(r)];
        // Row r uses roles 3r + 1 to 3r + 3: row 0 uses 1 to 3, and row 3 uses 10 to 12.
        SetItemText(3 * r + 1, task.first, task.stars);
        // Each text follows the one before it on its line, a space apart.
        SetItemText(3 * r + 2, TString(" ") + task.second, 0);
        // An empty third text stays empty instead of becoming a lone space.
        SetItemText(3 * r + 3, task.third.IsEmpty() ? task.third : TString(" ") + task.third, 0);
    }
    for (int32_t r = taskCount_; r < kTaskRows; ++r)
        for (int32_t k = 1; k <= 3; ++k)
            if (SIntroText* item = Text(3 * r + k)) item->hidden = true;

    // No task: the one-task values.
    const size_t values = size_t(std::max(taskCount_, 1) - 1);
    finish_.y = finishYByTasks_[values];
    finishScale_ = finishScaleByTasks_[values];

    // Centre the story and the rows' first texts as one block about y_centre.
    const float storyHeight = float(GetTextExtent(kStoryText).y);
    const float firstHeight = taskCount_ > 0 ? float(GetTextExtent(1).y) : 0.0f;
    const float lastHeight = taskCount_ > 0 ? float(GetTextExtent(3 * (taskCount_ - 1) + 1).y) : 0.0f;
    const float span = taskCount_ > 0
                           ? float((taskCount_ - 1) * yAfterTask_) + firstHeight / 2.0f + lastHeight / 2.0f
                           : 0.0f;
    const float total = float(yAfterStory_) + storyHeight + span;
    float y = float(yCentre_) + storyHeight / 2.0f - total / 2.0f;
    SetItemY(kStoryText, y);
    y += storyHeight / 2.0f + float(yAfterStory_) + firstHeight / 2.0f;
    for (int32_t r = 0; r < taskCount_; ++r)
    {
        // The three texts of a row share the row's y, and the stars move with the first text.
        for (int32_t k = 1; k <= 3; ++k) SetItemY(3 * r + k, y);
        y += float(yAfterTask_);
    }

    // Each text is drawn once, where it rests, and scaled as a picture.
    for (SIntroText& item : texts_)
        if (!item.hidden) RenderText(item);
}

void TIntroScreen::IntroButtonDepress(int32_t n)
{
    // Only button 0 starts the close, and only once; presses during the close are ignored.
    if (n != 0 || closing_) return;
    // The button is hidden so that it cannot be pressed again while the card flies.
    ShowWindow(FindChild("ok_button", -1), false);
    closing_ = true;
    // The clock is reset and then started, so it measures time from this press.
    closeClock_.Reset();
    closeClock_.Start();
}

void TIntroScreen::Tick()
{
    // The lost pictures are drawn again here, on the tick, because RenderText will not draw into a
    // texture inside a frame.
    if (renderAgain_)
    {
        renderAgain_ = false;
        for (SIntroText& item : texts_)
            if (!item.hidden && item.texture && !HasItsPicture(item)) RenderText(item);
    }
    if (closing_) CloseStep();
}

void TIntroScreen::CloseStep()
{
    if (!closing_) return;
    // t runs from 0 to 1 over closeTime_. Example: a time of 400 and a clock reading of 100 give t
    // 0.25 and r 0.75.
    const float t =
        closeTime_ > 0 ? std::min(1.0f, float(closeClock_.GetTime()) / float(closeTime_)) : 1.0f;
    const float r = 1.0f - t;

    // The veil is the card's child, or its sibling laid under it (drawn
    // before the card, so that it darkens the whole level).
    TWindow* dark = FindChild("dark_fon", -1);
    if (dark == nullptr && GetParent() != nullptr) dark = GetParent()->FindChild("dark_fon", 1);
    if (dark != nullptr && dark->IsKindOf(TImage::ClassId())) static_cast<TImage*>(dark)->SetAlpha(r);

    TFloatPoint root = finish_;
    float scale = openScale_ - (openScale_ - finishScale_) * (1.0f - 4.0f * r);
    // While r > 0.25, the root moves from start_ toward finish_ at 1.33 times the pace and is
    // almost there by t 0.75. The scale is 1 at r = 1. In the last quarter the root rests at
    // finish_, and the scale goes from openScale_ to finishScale_ as r falls to 0.
    if (r > 0.25f)
    {
        root = TFloatPoint(start_.x + (finish_.x - start_.x) * 1.33f * t,
                           start_.y + (finish_.y - start_.y) * 1.33f * t);
        scale = 0.75f * openScale_ + r * (1.0f - 0.75f * openScale_);
    }
    // Fully opaque until r reaches 0.2, then fading in a straight line. Example: r 0.1 gives alpha
    // 0.5.
    const float alpha = r <= 0.2f ? 5.0f * r : 1.0f;

    for (size_t i = 0; i < images_.size(); ++i)
    {
        // Only the root is moved. The others follow because images are placed in list order, after
        // their parents.
        if (i == 0) images_[0].own = root;
        images_[i].sprite->SetAlpha(alpha);
        PlaceImage(int32_t(i), scale);
    }
    for (SIntroText& item : texts_)
    {
        if (item.hidden) continue;
        PlaceItem(item, scale);
        item.alpha = alpha;
    }

    // closing_ is cleared before the level is told, so the close cannot run again. The modal is
    // ended last, since that may take the card away.
    if (t < 1.0f) return;
    closing_ = false;
    IRunningLevel& level = GetRunningLevel();
    level.OnIntroClosed();
    level.Pause(false, false);
    PopTopModal();
}

void TIntroScreen::Draw()
{
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    // 2D drawing is begun only when it is not already on, and the scoped block is told whether
    // this call began it.
    if (!dc->Is2d()) block.began = dc->Begin2d();
    // Images, stars included, are drawn first, so the texts lie over them.
    for (SIntroImage& image : images_) image.sprite->Draw();
    for (SIntroText& item : texts_)
    {
        if (item.hidden) continue;
        // The text's box is centred on the item's place, scaled about it.
        if (HasItsPicture(item))
        {
            // The phase is scaled with the item, so at scale 1 the box's corner lands on whole
            // pixels.
            TDrawParams params(TFloatPoint(item.absolute.x - item.phase.x * item.scale,
                                           item.absolute.y - item.phase.y * item.scale),
                               item.alpha, item.scale, 0);
            params.blendMode = 0;
            item.texture->Draw(params);
            continue;
        }
        // A display change took the picture: drawn as it is until the next
        // tick draws it again.
        if (item.texture) renderAgain_ = true;
        const float left = item.absolute.x - float(item.width) * item.scale / 2.0f;
        const float top = item.absolute.y - float(item.height) * item.scale / 2.0f;
        item.graphic->Draw(TFloatPoint(left, top), item.height, item.scale, 0.0f, item.alpha);
    }
}

bool TIntroScreen::OnKeyDown(int8_t key, int32_t)
{
    // Pressing the button runs its own command, as a click would.
    if (key == kKeyEnter || key == kKeyEscape) PressButton("ok_button");
    return false;
}
