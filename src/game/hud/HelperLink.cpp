#include "game/hud/HelperLink.h"

#include "game/hud/Helper.h"

namespace
{

// Returns the Helper only if it already exists and never makes one.
Helper* Made()
{
    return Helper::GetIfMade();
}

// GetInstance, unlike GetIfMade, may make the Helper.
Helper* Make()
{
    return Helper::GetInstance();
}

}  // namespace

// Forwards the calls to the Helper singleton: SetClock, ShowOnMap and BeginLevel may create it
// through Make, and every other call uses Made, so without a Helper it does nothing or returns a
// fixed answer. Those answers are: AllowsClick and OnMouseMove true; ReleaseFilter, OnHelperButton
// and the state queries false; GetClickType -1. The Helper thus comes into being only when a clock
// is set, a map message is shown or a level begins.
void THelperLink::SetClock(TClock* clock)
{
    if (Helper* h = Make()) h->SetClock(clock);
}

void THelperLink::RebuildBubble()
{
    if (Helper* h = Made()) h->RebuildBubble();
}

void THelperLink::ShowOnMap(int n)
{
    // -1 stands for no message; it returns before a Helper can be made.
    if (n == -1) return;
    if (Helper* h = Make()) h->ShowOnMap(n);
}

void THelperLink::StartMapSlideIn()
{
    if (Helper* h = Made()) h->StartMapSlideIn();
}

void THelperLink::UpdateMapSlide()
{
    if (Helper* h = Made()) h->UpdateMapSlide();
}

void THelperLink::DrawOnMap()
{
    if (Helper* h = Made()) h->DrawOnMap();
}

void THelperLink::BeginLevel(TGameLogic& level, int32_t levelNumber)
{
    if (Helper* h = Make()) h->BeginLevel(level, levelNumber);
}

bool THelperLink::IsActiveInLevel() const
{
    const Helper* h = Made();
    return h != nullptr && h->IsActiveInLevel();
}

bool THelperLink::IsTutorialRunning() const
{
    const Helper* h = Made();
    return h != nullptr && h->IsTutorialShown();
}

bool THelperLink::IsPanelShown() const
{
    const Helper* h = Made();
    // The panel counts as shown while either a hint or the tutorial is up.
    return h != nullptr && (h->IsHintShown() || h->IsTutorialShown());
}

bool THelperLink::IsHoldingGame() const
{
    const Helper* h = Made();
    // The game is held while a tutorial step's text is shown.
    return h != nullptr && h->IsStepTextShown();
}

int32_t THelperLink::GetClickType() const
{
    const Helper* h = Made();
    return h != nullptr ? h->GetClickType() : -1;
}

bool THelperLink::AllowsClick(int32_t x, int32_t y)
{
    Helper* h = Made();
    // Without a Helper, every click is allowed.
    return h == nullptr || h->AllowsClick(x, y);
}

void THelperLink::ShowHint(int32_t hint)
{
    if (Helper* h = Made()) h->ShowHint(hint);
}

bool THelperLink::OnMouseMove(int32_t x, int32_t y)
{
    Helper* h = Made();
    // Without a Helper, this returns true, the same answer as with a Helper that lets the move
    // through.
    return h == nullptr || h->OnMouseMove(x, y);
}

void THelperLink::Update()
{
    if (Helper* h = Made()) h->Update();
}

void THelperLink::DrawLowerLayer()
{
    if (Helper* h = Made()) h->DrawLowerLayer();
}

void THelperLink::DrawUpperLayer()
{
    if (Helper* h = Made()) h->DrawUpperLayer();
}

void THelperLink::ReleaseImages()
{
    if (Helper* h = Made()) h->ReleaseImages();
}

void THelperLink::SetTutorialClosed()
{
    if (Helper* h = Made()) h->SetTutorialClosed();
}

void THelperLink::CloseBubble(bool keep)
{
    if (Helper* h = Made()) h->CloseBubble(keep);
}

bool THelperLink::ReleaseFilter(int32_t x, int32_t y)
{
    Helper* h = Made();
    // Without a Helper, no release is filtered.
    return h != nullptr && h->ReleaseFilter(x, y);
}

bool THelperLink::OnHelperButton(int32_t x, int32_t y)
{
    Helper* h = Made();
    // Without a Helper, the button press is not handled here.
    return h != nullptr && h->OnHelperButton(x, y);
}

void THelperLink::ShiftPanel(int32_t k, bool flag)
{
    if (Helper* h = Made()) h->ShiftPanel(k, flag);
}

void THelperLink::DrawInHud()
{
    if (Helper* h = Made()) h->DrawInHud();
}

void THelperLink::ShowHintWith(int32_t hint, const std::vector<TDataArg>& words)
{
    if (Helper* h = Made()) h->ShowHint(hint, words);
}

void THelperLink::ShowMessageWith(int32_t id, const std::vector<TDataArg>& words)
{
    if (Helper* h = Made()) h->ShowMessage(id, words);
}

void THelperLink::ShowMessage(int32_t id)
{
    if (Helper* h = Made()) h->ShowMessage(id);
}
