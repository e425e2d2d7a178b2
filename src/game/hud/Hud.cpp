/*
 * HUD runs the level's panel: each frame Update steps the buttons, clock, info windows, progress
 * bars and tasks, and Draw paints the panel back to front, ending with at most one info bubble.
 * Mouse presses pass in turn through the menu and help buttons, the level helper, the little info
 * window's links, the tab strip and then the open tab's buttons. SelectTab lowers the previously
 * open tab, builds the new tab's buttons (MakeButtonRow replaces buttons_ and lays them out with
 * PlaceButtonRow), raises the new tab and replays the last mouse position so the hover info fits
 * the new buttons. openTab_ is the shared state most of these paths read.
 */
#include "game/hud/Hud.h"

#include <algorithm>
#include <cmath>

#include "game/app/MyAnimSprite.h"
#include "game/app/MySprite.h"
#include "game/app/TextFormat.h"
#include "game/hud/HudNeeds.h"
#include "game/level/BonusStall.h"
#include "core/Saturate.h"
#include "game/level/GameLogic.h"
#include "graphics/DrawParams.h"
#include "graphics/TextGraphic.h"

namespace
{

// Presses with x outside 0 to this width never reach the tab strip.
constexpr int32_t kScreenWidth = 800;
// Neighbouring buttons of a row too long for its room may share their
// two-pixel outline, never more of their faces.
constexpr int64_t kSharedOutline = 2;
// The tab strip takes presses strictly between these rows.
constexpr int32_t kStripAbove = 483;
constexpr int32_t kStripBelow = 525;
// Alpha threshold handed to each tab sprite's hit test in PressTabStrip.
constexpr int32_t kTabAlphaThreshold = 200;
// The open tab's label is drawn this much larger; SelectTab adds it on opening and sets the label
// back to its own fontSize on closing.
constexpr int32_t kLabelGrowth = 2;

const char* const kOpenTabSound = "game_logic_audio:audio/sound/game_logic/hud_open_tab";
const char* const kHudButtonImages[4] = {
    "hud:images/game_logic/hud/button/button_normal", "hud:images/game_logic/hud/button/button_select",
    "hud:images/game_logic/hud/button/button_down", "hud:images/game_logic/hud/button/button_disable"};
const char* const kProgressImage = "hud:images/game_logic/hud/button/button_progress_bar";
const char* const kMoneyIcon = "hud:images/game_logic/hud/ico/ico_money";

// Lets Draw skip parts of the panel that were never created.
void DrawIf(const std::unique_ptr<TMySprite>& sprite)
{
    if (sprite) sprite->Draw();
}

void DrawTexts(const std::vector<std::unique_ptr<HudText>>& texts)
{
    for (const auto& t : texts) t->Draw();
}

}  // namespace

HUD::HUD(TGameLogic& owner) : owner_(owner)
{
}

HUD::~HUD()
{
    // The open tab's buttons, the tabs, their texts, the menu and help
    // buttons, the icons and indicators, the task list, the clock, the info
    // windows, then the rest.
    buttons_.clear();
    tabSprites_.clear();
    tabTexts_.clear();
    stallTabTexts_.clear();
    menuButton_.reset();
    helpButton_.reset();
    backdrops_.clear();
    indicators_.clear();
    taskTextGroups_.clear();
    taskIcons_.clear();
    clockFace_.reset();
    expertHand_.reset();
    hand_.reset();
    peas_.clear();
    clockText_.reset();
    buttonInfo_.reset();
    stallInfo_.reset();
    middleInfo_.reset();
    littleInfo_.reset();
    taskHint_.reset();
}

int32_t HUD::Now() const
{
    // Purchase progress is measured against this level clock, not wall time.
    return owner_.GetMainClock().GetTime();
}

TMySprite* HUD::GetTabSprite(uint32_t tab) const
{
    // kNoTab, or any index past the tabs, yields nullptr, so callers test the result before moving
    // or drawing it.
    return tab < tabSprites_.size() ? tabSprites_[tab].get() : nullptr;
}

int32_t HUD::GetCurrentTab() const
{
    // Callers get -1 while no tab is open, otherwise the tab index.
    return openTab_ == kNoTab ? -1 : static_cast<int32_t>(openTab_);
}

void HUD::PlaySound(const char* name)
{
    owner_.PlaySound(name, false);
}

// --- The frame ---

void HUD::Update()
{
    // A stopped level freezes only the clock and the tasks; buttons, info windows and bars keep
    // stepping.
    const bool stopped = !owner_.IsRunning() || owner_.IsPaused();
    // The draft blink and the shop prices in the button info window come
    // with the tab builders; the buttons' own pulse and particle run here.
    for (auto& b : buttons_) b->Update();
    if (menuButton_) menuButton_->Update();
    if (helpButton_) helpButton_->Update();
    StepDraftBlink();
    RefreshTabButtons();
    if (!stopped) StepClock();
    CompletePurchases();
    StepInfoWindows();
    StepProfitBar();
    StepPurchaseProgress();
    StepPanelProgress();
    UpdateResourceTexts();
    // The tasks stand still while the level does and while it is being won.
    if (!stopped && !owner_.IsWinSequenceRunning())
    {
        EvaluateTasks();
        EvaluateTaskValues();
        RefreshTasks(false);
    }
}

void HUD::StepPurchaseProgress()
{
    const int32_t now = Now();
    // Only buttons of the open tab show a purchase's progress, matched by button id against the
    // purchase's item.
    auto show = [&](const SPurchase& p) {
        // A negative item marks no purchase running.
        if (p.item < 0) return;
        for (auto& b : buttons_)
        {
            if (b->GetId() != p.item) continue;
            // Elapsed time is taken in 64 bits so now minus start cannot overflow; e.g. start
            // 1000, duration 4000, now 3000 gives Fraction(2000, 4000).
            b->SetProgress(hudneeds::Running(hudneeds::Fraction(int64_t{now} - p.start, p.duration)));
        }
    };
    if (openTab_ == kTabMana) show(manaPurchase_);
    if (openTab_ == kTabWorkers) show(workerPurchase_);
    // A build purchase shows only on the build tab of its own kind.
    if (IsBuildTab(openTab_) && buildPurchase_.kind == BuildTabKind(openTab_)) show(buildPurchase_);
}

void HUD::Draw()
{
    DrawIf(panel_);
    DrawIf(strip_);
    for (int32_t i : {kGood, kFunCustomer, kFunCustomer2, kFunCustomerDop})
        if (static_cast<size_t>(i) < readOuts_.size()) readOuts_[static_cast<size_t>(i)]->Draw();
    // Backdrops from index 1 lie under the plates and profit bars; backdrop 0 is drawn after the
    // bars, over them.
    for (size_t i = 1; i < backdrops_.size(); ++i) backdrops_[i]->Draw();
    DrawIf(plateLev_);
    DrawIf(platePrv_);
    DrawIf(profitBar_[1]);
    DrawIf(profitBar_[0]);
    if (!backdrops_.empty()) backdrops_[0]->Draw();
    // The clock face, peas and hands appear only while the clock runs.
    if (clockRunning_)
    {
        DrawIf(clockFace_);
        for (auto& pea : peas_) pea->Draw();
        DrawIf(expertHand_);
        DrawIf(hand_);
    }
    for (int32_t i : {kMoney, kProfit, kMana, kWorker, kWorker2, kWorkerDop})
        if (static_cast<size_t>(i) < readOuts_.size()) readOuts_[static_cast<size_t>(i)]->Draw();
    if (showTimeText_ && readOuts_.size() > static_cast<size_t>(kTime)) readOuts_[kTime]->Draw();
    DrawTaskWindow();
    // The fixed texts of the panel and of the information tab.
    DrawTexts(defStaticTexts_);
    DrawTexts(tabStaticTexts_);
    for (auto& indicator : indicators_) indicator->Draw();
    // The services tab first, then tabs below it in falling index, so each lower tab overlaps the
    // next; the open tab is drawn once more on top of its neighbours.
    if (tabSprites_.size() > kTabServices) tabSprites_[kTabServices]->Draw();
    for (size_t i = std::min<size_t>(kTabServices, tabSprites_.size()); i-- > 0;) tabSprites_[i]->Draw();
    if (TMySprite* open = GetTabSprite(openTab_)) open->Draw();
    // The first five tab texts are the tab labels; texts 5 to 7 show only while the draft blink
    // runs.
    for (size_t i = 0; i < tabTexts_.size() && i < 5; ++i) tabTexts_[i]->Draw();
    for (const HudText* text : ShownStallTabTexts()) text->Draw();
    if (readOuts_.size() > static_cast<size_t>(kLevel)) readOuts_[kLevel]->Draw();
    if (blinkRunning_)
        for (size_t i = 5; i < tabTexts_.size() && i < 8; ++i) tabTexts_[i]->Draw();
    if (menuButton_) menuButton_->Draw();
    if (helpButton_) helpButton_->Draw();
    for (auto& b : buttons_) b->Draw();
    // The result card comes over a won level, which is still drawn beneath
    // it: no hint or message of the helper fades in through it.
    if (!IsLevelWon()) GetLevelHelper().DrawInHud();
    // ArrangeBubbles picks a single bubble, so info windows never overlap one another.
    switch (ArrangeBubbles())
    {
        case Bubble::kButton:
            buttonInfo_->Draw();
            break;
        case Bubble::kLittle:
            littleInfo_->Draw();
            break;
        case Bubble::kTask:
            taskHint_->Draw();
            break;
        case Bubble::kMiddle:
            middleInfo_->Draw();
            break;
        case Bubble::kStall:
            stallInfo_->Draw();
            break;
        case Bubble::kNone:
            break;
    }
}

bool HUD::IsLevelWon() const
{
    return levelFinished_ || owner_.IsWon();
}

// --- The mouse ---

void HUD::DropSelectedSlot(bool keepBoughtLand)
{
    // With keepBoughtLand a plot whose land is owned (neither for sale nor being bought) stays
    // selected; any other selection is taken away.
    if (keepBoughtLand)
    {
        const SSlot* slot = owner_.GetSlot(owner_.GetSelectedSlot());
        if (slot != nullptr && !slot->forSale && !slot->beingBought) return;
    }
    owner_.TakeSelectedSlot();
}

bool HUD::PressLittleInfoItem(int32_t x, int32_t y)
{
    if (!littleInfo_) return false;
    for (const HudLittleInfoWindow::SItem& item : littleInfo_->items)
    {
        // Items with a negative openTab are plain lines, not links.
        if (item.openTab < 0 || !item.click.Contains(x, y)) continue;
        owner_.ClearSelectedStall();
        owner_.TakeSelectedSlot();
        PlaySound(kOpenTabSound);
        SelectTab(item.openTab, false);
        return true;
    }
    return false;
}

bool HUD::PressTabStrip(int32_t x, int32_t y)
{
    // Bounds are strict: only rows 484 to 524 belong to the strip.
    if (x < 0 || x >= kScreenWidth || y <= kStripAbove || y >= kStripBelow) return false;
    for (uint32_t i = 0; i < tabSprites_.size(); ++i)
    {
        if (!tabSprites_[i]->HitTest(x, y, kTabAlphaThreshold, TMySpritePattern::NeutralParent())) continue;
        owner_.ClearSelectedStall();
        // Opening a build tab keeps an owned plot selected so a stall can be placed on it; other
        // tabs drop the selection.
        DropSelectedSlot(IsBuildTab(i));
        PlaySound(kOpenTabSound);
        SelectTab(static_cast<int32_t>(i), false);
        return true;
    }
    return false;
}

bool HUD::OnMouseDown(int32_t x, int32_t y)
{
    // The menu and help buttons come first and work even while a tutorial runs.
    if (menuButton_ && menuButton_->OnPress(x, y)) return true;
    if (helpButton_ && helpButton_->OnPress(x, y)) return true;
    ILevelHelper& helper = GetLevelHelper();
    if (helper.IsTutorialRunning())
    {
        // A running tutorial swallows presses outside the place it allows, reporting them
        // unhandled; without a tutorial the helper's own button is tried instead.
        if (!helper.AllowsClick(x, y)) return false;
    }
    else if (helper.OnHelperButton(x, y))
    {
        return true;
    }
    if (PressLittleInfoItem(x, y)) return true;
    if (PressTabStrip(x, y)) return true;
    // The first button that takes the press wins; later buttons are not asked.
    for (size_t i = 0; i < buttons_.size(); ++i)
    {
        if (!buttons_[i]->OnPress(x, y)) continue;
        // A stall is about to be placed: a plot whose land is bought stops
        // being the selection.
        const SSlot* slot = owner_.GetSlot(owner_.GetSelectedSlot());
        if (IsBuildTab(openTab_) && slot != nullptr && !slot->forSale && !slot->beingBought) owner_.TakeSelectedSlot();
        return true;
    }
    return false;
}

bool HUD::OnMouseUp(int32_t x, int32_t y)
{
    if (menuButton_ && menuButton_->OnRelease(x, y)) return true;
    if (helpButton_ && helpButton_->OnRelease(x, y)) return true;
    ILevelHelper& helper = GetLevelHelper();
    // During a tutorial the helper's filter may refuse a release before any tab button sees it.
    if (helper.IsTutorialRunning() && !helper.ReleaseFilter(x, y)) return false;
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->OnRelease(x, y)) return true;
    return false;
}

bool HUD::OnMouseMove(int32_t x, int32_t y)
{
    // Every button's hover is updated, even after one is found, so all of them leave their hover
    // state correctly.
    bool hovered = false;
    for (size_t i = 0; i < buttons_.size(); ++i)
    {
        HudButton& b = *buttons_[i];
        if (!b.UpdateHover(x, y)) continue;
        hovered = true;
        if (!buttonInfo_) continue;
        // The info window is rebuilt only when the hovered button differs from the one it shows.
        if (buttonInfo_->IsShown() && buttonInfo_->shownId == b.GetId()) continue;
        ShowButtonInfo(i);
    }
    if (!hovered && buttonInfo_) buttonInfo_->Clear();
    // Always false, so the move is still passed on to whatever handles it after the HUD.
    return false;
}

void HUD::UpdateButtonHover(int32_t x, int32_t y)
{
    if (menuButton_) menuButton_->UpdateHover(x, y);
    if (helpButton_) helpButton_->UpdateHover(x, y);
}

// --- Tabs ---

void HUD::SelectTab(int32_t tab, bool force)
{
    // A negative tab turns into a huge unsigned value and is rejected by the kTabCount test.
    const uint32_t k = static_cast<uint32_t>(tab);
    if (k >= kTabCount) return;
    // force rebuilds the tab that is already open.
    if (!force && k == openTab_) return;
    const float x = static_cast<float>(layout_.tabX);
    const float y = static_cast<float>(layout_.tabY);
    if (TMySprite* open = GetTabSprite(openTab_))
    {
        open->MoveTo(x, y);
        // Only the tabs below kTabServices own a label in tabTexts_; the stall tabs' labels are
        // handled by RaiseStallTabLabels.
        if (openTab_ < kTabServices && openTab_ < tabTexts_.size())
        {
            HudText& label = *tabTexts_[openTab_];
            label.MoveY(layout_.tabRaise);
            label.SetFontSize(label.fontSize);
        }
        if (openTab_ >= kTabServices) RaiseStallTabLabels(false);
    }
    // Off the stall's tab (any of its panels) the stall is no longer
    // selected: its own changes then never turn the panel back to it.
    if (IsStallTab(static_cast<int32_t>(openTab_)) && !IsStallTab(tab)) owner_.ClearSelectedStall();
    ILevelHelper& helper = GetLevelHelper();
    // Entering the mana tab shifts the helper panel by -1 and leaving it shifts it back by 1;
    // during a tutorial the workers tab does the same.
    if (openTab_ == kTabMana) helper.ShiftPanel(1, false);
    if (k == kTabMana) helper.ShiftPanel(-1, false);
    if (helper.IsTutorialRunning())
    {
        if (openTab_ == kTabWorkers) helper.ShiftPanel(1, false);
        if (k == kTabWorkers) helper.ShiftPanel(-1, true);
    }
    // Set before the switch, which may redirect it to the buy or stall panel, so the raise below
    // acts on the tab actually built.
    openTab_ = k;
    switch (k)
    {
        case kTabMana:
            BuildShopTab(true);
            break;
        case kTabWorkers:
            BuildShopTab(false);
            break;
        case kTabBuildAttraction:
        case kTabBuildTrade:
        case kTabBuildBonus:
            ClearDraftBlink(static_cast<int32_t>(k));
            buildKind_ = BuildTabKind(k);
            draggedEntry_ = -1;
            BuildBuildListTab();
            break;
        case kTabServices:
        {
            // The selected stall's tab: a locked one offers its purchase, one
            // looking for a buyer (or with one waiting) its sale.
            const TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
            if (stall == nullptr)
            {
                DeleteButtons();
            }
            else if (!stall->active)
            {
                // A locked stall opens its purchase panel in place of the services tab.
                openTab_ = kTabBuyPanel;
                BuildBuyPanel();
            }
            else if (stall->state == kStateFindBuyer || stall->buyerWaiting)
            {
                openTab_ = kTabStallPanel;
                BuildStallPanel();
            }
            else
            {
                BuildServiceTab();
            }
            break;
        }
        case kTabLand:
            BuildLandTab();
            break;
        default:
            DeleteButtons();
            break;
    }
    if (TMySprite* open = GetTabSprite(openTab_))
    {
        // The new tab sprite rises by tabRaise over the row it was lowered to.
        open->MoveTo(x, y - static_cast<float>(layout_.tabRaise));
        if (openTab_ < kTabServices && openTab_ < tabTexts_.size())
        {
            HudText& label = *tabTexts_[openTab_];
            label.MoveY(-int64_t{layout_.tabRaise});
            label.SetFontSize(label.fontSize + kLabelGrowth);
        }
        if (openTab_ >= kTabServices) RaiseStallTabLabels(true);
    }
    // Forgetting the shown id makes the replayed move below show info for whatever new button lies
    // under the cursor.
    if (buttonInfo_) buttonInfo_->shownId = -1;
    const TPoint mouse = owner_.GetLastMouse();
    OnMouseMove(mouse.x, mouse.y);
}

void HUD::RaiseStallTabLabels(bool up)
{
    // The stall and land labels move and grow together, by the same tabRaise and kLabelGrowth as
    // the other tab labels.
    for (size_t i : {size_t{kStallTabLabel}, size_t{kLandTabLabel}})
    {
        if (i >= stallTabTexts_.size()) continue;
        HudText& label = *stallTabTexts_[i];
        label.MoveY(up ? -int64_t{layout_.tabRaise} : int64_t{layout_.tabRaise});
        label.SetFontSize(up ? label.fontSize + kLabelGrowth : label.fontSize);
    }
}

std::vector<const HudText*> HUD::ShownStallTabTexts() const
{
    std::vector<const HudText*> shown;
    // The land label replaces the stall label while the land tab is open.
    const size_t label = openTab_ == kTabLand ? kLandTabLabel : kStallTabLabel;
    if (label < stallTabTexts_.size()) shown.push_back(stallTabTexts_[label].get());
    // The no-stall words are added only when the services tab is open with no stall selected.
    if (openTab_ == kTabServices && owner_.FindStall(owner_.GetSelectedStallId()) == nullptr &&
        stallTabTexts_.size() > kNoStallWords)
        shown.push_back(stallTabTexts_[kNoStallWords].get());
    return shown;
}

void HUD::DeleteButtons()
{
    buttons_.clear();
}

HUD::SRowPlaces HUD::PlaceButtonRow(int32_t n, int32_t width, int32_t gap, int32_t roomLeft, int32_t roomRight)
{
    // A button is placed by its centre. The row is centred in its room; a
    // row too long for it with the layout's gap closes up, down to buttons
    // sharing their outline; a row longer still shrinks its buttons, all
    // alike, until it fills the room with them sharing their outline at
    // that scale. However many there are, the row keeps between the room's
    // ends (one button wider than the whole room shrinks to it too).
    SRowPlaces row;
    // An empty row has no places and keeps the default scale.
    if (n <= 0) return row;
    // Width and room are kept at one or more so no step divides by zero.
    const double w = std::max(width, 1);
    const double left = roomLeft;
    const double room = std::max<double>(double(roomRight) - left, 1.0);
    double pitch = w + gap;
    // Example: five buttons 100 wide, gap 10, room 0 to 400 need 540; closed up they need 492,
    // still too long, so scale is 398/492, about 0.809, pitch 98 times that, about 79.3, and the
    // centres land at 41, 121, 200, 279 and 359.
    if (double(n) * w + double(n - 1) * gap > room)
    {
        const double closed = double(n) * w - double(n - 1) * double(kSharedOutline);
        if (closed <= room && n > 1)
        {
            // Example: three buttons 100 wide, gap 20, room 300 need 340; closed they need 296, so
            // pitch is max(floor(200/2), 98) = 100 and the centres are 50, 150 and 250. Flooring
            // keeps the row inside the room; the max keeps overlap to the shared outline.
            pitch = std::max(std::floor((room - w) / double(n - 1)), w - double(kSharedOutline));
        }
        else
        {
            // A pixel short of the room on each side: the pictures are drawn
            // about centres placed on whole pixels.
            row.scale = static_cast<float>(std::max(room - 2.0, 1.0) / closed);
            pitch = (w - double(kSharedOutline)) * row.scale;
        }
    }
    const double middle = left + room / 2.0;
    const double first = middle - double(n - 1) * pitch / 2.0;
    for (int32_t i = 0; i < n; ++i)
        row.x.push_back(ClampToInt32(std::llround(first + double(i) * pitch)));
    return row;
}

void HUD::MakeButtonRow(int32_t n)
{
    DeleteButtons();
    const SRowPlaces row = PlaceButtonRow(n, layout_.buttonW, layout_.buttonGap, layout_.rowLeft, layout_.rowRight);
    for (int32_t i = 0; i < n; ++i)
    {
        auto b = std::make_unique<HudButton>();
        // Ids are the row index, the value purchase items and buttonInfo_'s shownId compare
        // against.
        b->SetId(i);
        b->SetStateImages({kHudButtonImages[0], kHudButtonImages[1], kHudButtonImages[2], kHudButtonImages[3]});
        b->SetProgressImage(kProgressImage);
        b->SetScale(row.scale);
        b->SetPosition(row.x[static_cast<size_t>(i)], layout_.buttonY);
        b->SetProgress(0.0f);
        // The amounts in the tab buttons' own colour, a price the level
        // cannot pay in the info windows' colour for one.
        const TFloatVector4 dear = buttonInfo_ && buttonInfo_->colors[1].w > 0.0f ? buttonInfo_->colors[1]
                                                                                 : TFloatVector4(1.0f, 0.2f, 0.2f, 1.0f);
        b->SetCostColours(layout_.mainColor, dear);
        // The sinks capture this; they are only safe while buttons_ lives inside the HUD, which
        // the destructor clears first.
        b->SetSoundSink([this](const TString& name) { owner_.PlaySound(name, false); });
        b->SetHintSink([this](int32_t hint) { TellHint(hint); });
        buttons_.push_back(std::move(b));
    }
}

std::vector<TDataArg> HUD::HintWords(int32_t hint)
{
    // Only the two charm messages take words, filled from the selected stall and the economy.
    if (hint != kMessageCharmBroken && hint != kMessageCharmNeedsNoLuck) return {};
    const TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    if (stall == nullptr) return {};
    return BrokenCharmWords(*stall, owner_.GetEconomic());
}

void HUD::TellHint(int32_t hint)
{
    // An empty word list means a plain message with no arguments.
    const std::vector<TDataArg> words = HintWords(hint);
    if (words.empty())
        GetLevelHelper().ShowMessage(hint);
    else
        GetLevelHelper().ShowMessageWith(hint, words);
}

void HUD::BuildShopTab(bool mana)
{
    // One button per offer; the offer's index is both the button id and the number put into the
    // icon paths.
    const auto& offers = mana ? manaOffers_ : workerOffers_;
    MakeButtonRow(static_cast<int32_t>(offers.size()));
    const char* icon = mana ? "hud:images/game_logic/hud/ico/mana_%d" : "hud:images/game_logic/hud/ico/worker_%d";
    const char* iconOff =
        mana ? "hud:images/game_logic/hud/ico/mana_d_%d" : "hud:images/game_logic/hud/ico/worker_d_%d";
    for (size_t i = 0; i < offers.size(); ++i)
    {
        HudButton& b = *buttons_[i];
        const int32_t n = static_cast<int32_t>(i);
        const TString normal = FormatDataText(icon, {n});
        b.SetIconImages({normal, normal, normal, FormatDataText(iconOff, {n})});
        const int32_t cost = ShopCost(mana, n);
        b.SetCosts({{kMoneyIcon, FormatDataText("%d", {cost})}});
        if (mana)
            b.SetCallback([this, n] { OnManaButton(n); });
        else
            b.SetCallback([this, n] { OnWorkerButton(n); });
    }
}

std::unique_ptr<ILevelHud> MakeGameHud(TGameLogic& level)
{
    // CreateSprites runs here, before the HUD is handed out, since Update, Draw and the mouse
    // handlers read the sprites it makes.
    auto hud = std::make_unique<HUD>(level);
    hud->CreateSprites();
    return hud;
}
