// BonusStall: the area, the lucky amount and badge, breaking and the
// instant repair; a stall of the lightning type keeps its watch.
#include "game/level/BonusStall.h"

#include <string>

#include "game/app/MyAnimSprite.h"
#include "game/app/MySprite.h"
#include "game/app/Res.h"
#include "game/level/Economic.h"
#include "game/level/LevelContext.h"
#include "game/level/LevelRecords.h"
#include "graphics/TextGraphic.h"

namespace
{

constexpr const char* kAreaPicture = "game_logic_common:images/game_logic/bonuses/bonus_area";
constexpr const char* kBubbleYellow = "game_logic_common:images/game_logic/lucky_bubble/yellow";
constexpr const char* kBubbleRed = "game_logic_common:images/game_logic/lucky_bubble/red";

// The candidate slot points of each ring, from the stall's position.
const std::vector<std::vector<TPoint>>& Rings()
{
    static const std::vector<std::vector<TPoint>> rings = {
        {{100, -50}, {100, 50}, {-100, 50}, {-100, -50}},
        {{200, 0}, {0, 100}, {-200, 0}, {0, -100}},
        {{200, -100}, {200, 100}, {-200, 100}, {-200, -100}},
        {{300, -50}, {300, 50}, {100, 150}, {-100, 150}, {-300, 50}, {-300, -50}, {-100, -150}, {100, -150}},
    };
    return rings;
}

}  // namespace

// The description is bound through const_cast so that SetActive can write the working or zero
// bonus values back into it, and Reset then starts the stall with an empty area and a lucky value
// of 0.
BonusStall::BonusStall(ILevelContext& level, const SBonusStallDesc& desc)
    : GameObject(level, desc), bonus_(const_cast<SBonusStallDesc&>(desc))
{
    bonusType_ = desc.bonusType;
    BonusStall::Reset();
}

BonusStall::~BonusStall() = default;

bool BonusStall::HasLucky() const
{
    return !bonus_.lucky.empty();
}

// The area is emptied here and filled again by SetPosition, which calls RebuildArea once the stall
// has a place.
void BonusStall::Reset()
{
    GameObject::Reset();
    areaPoints_.clear();
    areaRects_.clear();
    bonusValue_ = 0;
}

void BonusStall::SetValueText()
{
    if (valueText_) valueText_->SetText(TString(std::to_string(bonusValue_).c_str()));
}

void BonusStall::SetBubble(const char* colour)
{
    if (bubble_) bubble_->Load(colour, true);
}

// Without the local flag, AddAreaRing adds nothing: the area stays empty and IsInArea is false.
// The bonus values are copied once here, with a zero list of the same length, so SetActive can
// swap between them. The badge first shows the level 0 amount; Update then rewrites it from
// bonusValue_ every frame.
void BonusStall::CreateSprites(int32_t stallId, int32_t px, int32_t py)
{
    GameObject::CreateSprites(stallId, px, py);
    CreateDescSprites();
    showArea_ = bonus_.local;
    areaPicture_ = TRes::GetInstance()->GetAsset(kAreaPicture);
    watch_.Start(level_.GetMainClock().GetTime());
    bonusValues_ = bonus_.bonus;
    zeroValues_.assign(bonusValues_.size(), 0);
    if (HasLucky())
    {
        const SGameObjectCommon::SLuckyBubble& b = common_.luckyBubble;
        valueText_ = TTextGraphic::Create(TString(), b.textW, b.textH, 5, b.textFont, b.textFontSize, b.textColor);
        valueText_->SetText(TString(std::to_string(At(bonus_.lucky, 0, "Lucky.build")).c_str()));
        textRect_ = TRect(0, 0, b.textW, b.textH);
        bubble_ = std::make_unique<TMySprite>(kBubbleYellow, true);
    }
}

void BonusStall::SetPosition(int32_t px, int32_t py)
{
    GameObject::SetPosition(px, py);
    PlaceLayers();
    if (HasLucky())
    {
        const SGameObjectCommon::SLuckyBubble& b = common_.luckyBubble;
        // The badge text is placed from the stall's point, e.g. px 400, py 300, text offset (-20,
        // -60) and a 40 x 20 text give the rectangle (380, 240, 420, 260).
        textRect_ = TRect(px + b.text.x, py + b.text.y, px + b.text.x + b.textW, py + b.text.y + b.textH);
        if (bubble_)
        {
            bubble_->SetPosition(static_cast<float>(px + b.bubble.x), static_cast<float>(py + b.bubble.y));
            bubble_->UpdateTransform();
        }
    }
    // The area comes last because its points are offsets from the stall's x and y.
    RebuildArea();
}

// --- Area ---

bool BonusStall::IsSlotAt(int32_t px, int32_t py) const
{
    return level_.IsSlotAt(px, py);
}

// Ring numbers outside 0 to 3 add nothing, and candidate points with no slot standing exactly
// there are dropped. Points are appended, so callers that start afresh clear the list first, as
// RebuildArea does.
void BonusStall::AddAreaRing(int32_t ring)
{
    if (!showArea_) return;
    if (ring < 0 || static_cast<size_t>(ring) >= Rings().size()) return;
    for (const TPoint& off : Rings()[static_cast<size_t>(ring)])
    {
        const int32_t px = x + off.x;
        const int32_t py = y + off.y;
        if (IsSlotAt(px, py)) areaPoints_.push_back({px, py});
    }
    RebuildAreaRects();
}

// Each rectangle is a 180 x 90 cell centred on its point: (600, 250) gives (510, 205, 690, 295).
void BonusStall::RebuildAreaRects()
{
    areaRects_.clear();
    for (const TPoint& p : areaPoints_)
        areaRects_.emplace_back(p.x - kCellHalfWidth, p.y - kCellHalfHeight, p.x + kCellHalfWidth,
                                p.y + kCellHalfHeight);
}

// Level 2 takes rings 0, 1 and 2; rings past the fourth are skipped by AddAreaRing.
void BonusStall::RebuildArea()
{
    areaPoints_.clear();
    areaRects_.clear();
    for (int32_t ring = 0; ring <= level; ++ring) AddAreaRing(ring);
}

// Membership is an exact match with an area point, not containment in its rectangle.
bool BonusStall::IsInArea(int32_t px, int32_t py) const
{
    if (!active) return false;
    for (const TPoint& p : areaPoints_)
        if (p.x == px && p.y == py) return true;
    return false;
}

// The value is kept even for an inactive stall, so the badge can show it; only an active stall
// writes to the economy, first 0 and then the amount.
void BonusStall::InitLucky()
{
    if (!HasLucky()) return;
    bonusValue_ = At(bonus_.lucky, level, "Lucky.build");
    if (!active) return;
    level_.GetEconomic().SetLuckyAmount(id, 0);
    level_.GetEconomic().SetLuckyAmount(id, bonusValue_);
}

// --- The words about a broken charm ---

bool CharmNeedsLuck(const TLevelStall& stall)
{
    // All three must hold: a bonus stall, a description, and a non-empty lucky list.
    return stall.kind == kStallBonus && stall.description != nullptr && !stall.description->lucky.empty();
}

int32_t CharmLuckNeed(const TLevelStall& stall)
{
    return CharmNeedsLuck(stall) ? stall.coverageNeed : 0;
}

bool CharmLuckMet(const TLevelStall& stall, const Economic& economy)
{
    return !CharmNeedsLuck(stall) || economy.IsNeedSatisfied(stall.id);
}

std::vector<TDataArg> BrokenCharmWords(const TString& name, int32_t need, const Economic& economy)
{
    return {name, need, economy.GetCoverage(), economy.GetNeedTotal()};
}

std::vector<TDataArg> BrokenCharmWords(const TLevelStall& stall, const Economic& economy)
{
    const TString name = stall.description != nullptr ? stall.description->name : TString();
    return BrokenCharmWords(name, CharmLuckNeed(stall), economy);
}

int32_t BonusStall::LuckNeed() const
{
    return HasLucky() ? coverageNeed : 0;
}

// --- Per frame ---

void BonusStall::Update()
{
    // While the state stays broken, each frame calls Break without entering, which repairs the
    // stall in the frame its need is met.
    if (HasLucky()) SetValueText();
    watch_.Update(level_, *this, bonusType_, areaRects_);
    GameObject::Update();
    if (state == kStateBroken) Break(false, false);
}

// --- States ---

void BonusStall::SetActive(bool on, bool instant)
{
    // A switched-off stall hands the level zeros instead of its bonus values.
    GameObject::SetActive(on, instant);
    RebuildArea();
    bonus_.bonus = on ? bonusValues_ : zeroValues_;
}

void BonusStall::UpdatePrice(bool randomise)
{
    price = DescPrice(randomise);
}

// Losing a level also takes away its ring.
void BonusStall::RemoveUpgradeLevel()
{
    GameObject::RemoveUpgradeLevel();
    RebuildArea();
}

void BonusStall::Work(bool enter)
{
    // The badge shows the amount of the level the stall works at, also for
    // a stall built or upgraded since the level started.
    if (enter)
    {
        InitLucky();
        EnterWork();
        // Only a coverage stall comes back from breaking (the player cannot
        // mend a charm), so the others must not wear out: a broken one would
        // stay broken for the rest of the level.
        if (active && !HasLucky()) timerTarget_ = kNever;
    }
    WorkStep();
    // A lucky stall whose coverage need is not met stands broken.
    if (active && HasLucky() && state == kStateWorking && !level_.GetEconomic().IsNeedSatisfied(id))
        Break(true, false);
}

void BonusStall::Upgrade(bool enter)
{
    // When leaving the upgrade after its timer, the ring of the current level is added before the
    // base class runs its own step.
    if (!enter && clock.GetTime() > timerTarget_) AddAreaRing(level);
    GameObject::Upgrade(enter);
}

// Notify receives the old state before state is overwritten.
void BonusStall::Break(bool enter, bool noEffect)
{
    if (enter)
    {
        Notify(state, kStateBroken);
        state = kStateBroken;
        SetLayersVisible(false);
        PlayLayerAnims(false);
        if (HasLucky()) SetBubble(kBubbleRed);
        if (!noEffect)
        {
            OverlayImage(breakImage_, 1.0f);
            PlayEffect(2);
        }
    }
    // A stall being destroyed stays broken while it fades out.
    // A need is met always for a charm that has none.
    Economic& economy = level_.GetEconomic();
    // For a stall without a lucky list the need counts as met, so it is repaired within this same
    // call; a stall still fading out from a crash is never repaired here.
    if (state == kStateBroken && !crashRunning_ && (!HasLucky() || economy.IsNeedSatisfied(id))) Repair(true);
    // Said of a charm that stays broken: one whose need is met is back.
    if (enter && state == kStateBroken && !crashRunning_)
        level_.ShowHintWith(kHintCharmBroke, BrokenCharmWords(bonus_.name, LuckNeed(), economy));
}

void BonusStall::Repair(bool enter)
{
    // Repair has no timed part: everything happens on entry, and Work(true) then refreshes the
    // lucky amount.
    if (!enter) return;
    StopEffect();
    if (overlay_) overlay_->SetAlpha(0.0f);
    if (selected) SetSelected(true);
    PlayLayerAnims(true);
    SetLayersVisible(true);
    if (HasLucky()) SetBubble(kBubbleYellow);
    infoChanged = true;
    Work(true);
}

void BonusStall::PlayEffect(int32_t effectKind)
{
    if (effect_ && effectKind == 1) effect_->Load("effect:images/game_logic/effect/bonus_fest/clock", true);
    if (effect_ && effectKind == 2) effect_->Load("effect:images/game_logic/effect/break/no_lucky", true);
    GameObject::PlayEffect(effectKind);
}

int32_t BonusStall::GetCost(int32_t costKind, int32_t type, int32_t atLevel) const
{
    return DescCost(costKind, type, atLevel);
}

void BonusStall::UpdateRefund()
{
    // A lucky stall refunds nothing; others refund half their good value at the level, rounded
    // down (75 gives 37).
    refund = HasLucky() ? 0 : At(bonus_.good, level, "Good.build") / 2;
}

// --- Drawing ---

void BonusStall::DrawSelection()
{
    if (showArea_ && areaPicture_)
        for (const TPoint& p : areaPoints_)
            areaPicture_->DrawAt(static_cast<float>(p.x), static_cast<float>(p.y), 1.0f, 1.0f, 0.0f, 0);
    GameObject::DrawSelection();
}

void BonusStall::DrawBadge()
{
    // The badge is drawn only while the stall works or stands broken.
    if (!HasLucky() || !active || (state != kStateWorking && state != kStateBroken)) return;
    if (bubble_) bubble_->Draw();
    if (valueText_) DrawTextGraphicAt(valueText_, textRect_);
}
