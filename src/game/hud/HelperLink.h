// THelperLink: the helper as the app library (IGameHelper) and the level
// (ILevelHelper) see it. The helper is a singleton made and ended inside each
// run of the game, so the wiring hands out this forwarding object instead: it
// reaches the helper when called. Calls that would only read or tidy up the
// helper never make one (at the end of a run the level may still ask after
// the helper has gone); the level start, the clock and the career map make it.
#pragma once

#include "game/app/GameHelper.h"
#include "game/level/LevelHud.h"

class THelperLink : public IGameHelper, public ILevelHelper
{
public:
    // --- IGameHelper ---
    void SetClock(TClock* clock) override;
    void RebuildBubble() override;
    void ShowOnMap(int n) override;
    void StartMapSlideIn() override;
    void UpdateMapSlide() override;
    void DrawOnMap() override;

    // --- ILevelHelper ---
    void BeginLevel(TGameLogic& level, int32_t levelNumber) override;
    bool IsActiveInLevel() const override;
    bool IsTutorialRunning() const override;
    bool IsPanelShown() const override;
    bool IsHoldingGame() const override;
    int32_t GetClickType() const override;
    bool AllowsClick(int32_t x, int32_t y) override;
    void ShowHint(int32_t hint) override;
    void ShowHintWith(int32_t hint, const std::vector<TDataArg>& words) override;
    // Both interfaces ask it: false on the helper button.
    bool OnMouseMove(int32_t x, int32_t y) override;
    void Update() override;
    void DrawLowerLayer() override;
    void DrawUpperLayer() override;
    void ReleaseImages() override;
    void SetTutorialClosed() override;
    void CloseBubble(bool keep) override;
    bool ReleaseFilter(int32_t x, int32_t y) override;
    bool OnHelperButton(int32_t x, int32_t y) override;
    void ShiftPanel(int32_t k, bool flag) override;
    void DrawInHud() override;
    void ShowMessage(int32_t id) override;
    void ShowMessageWith(int32_t id, const std::vector<TDataArg>& words) override;
};
