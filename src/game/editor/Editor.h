// TEditor (window type "EditorScreen"): the level editor, an 800 x 600 screen
// on which a level is laid out by hand. It places land elements taken from
// the catalogue of the chosen location (mode 1 picks, mode 0 moves them),
// places building slots and the stalls that stand on them from the start,
// paints the blocked cells of the walk grid and chooses the cells where
// customers and monsters enter (mode 2), previews the land alone (mode 3),
// and saves and loads the level's layout and walk-grid files. Escape opens
// the options dialog, a right click on the selected element or slot its own
// dialog (EditorOptions.h). The editor's 15 location groups are its wanted
// groups; they become the only loaded groups.
//
// Keys: F1-F4 modes; F5 a new slot, F6 slot lock, F7 the slots' picture
// stage, F8 snow, arrows move the selected element, Delete deletes (mode 0);
// Page Up/Down scroll the catalogue (mode 1); Space the grid overlay (mode
// 2); F9 saves, F10 loads over the level as it is.
//
// Failure: saving and loading answer with message boxes ("Save level",
// "Load level"); a picture that did not load draws nothing and is never
// hit; a stall row naming no catalogue entry leaves the slot without one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "game/app/MySprite.h"
#include "game/app/screens/GameScreen.h"
#include "game/level/ObjectZ.h"
#include "game/level/WalkGrid.h"
#include "graphics/TextGraphic.h"

class TEditor : public TGameScreen
{
public:
    static constexpr int32_t kLocations = 5;
    static constexpr int32_t kStallKinds = 3;
    static constexpr int32_t kStallsPerKind = 7;
    static constexpr int32_t kCatalogueColumns = 7;
    static constexpr int32_t kCatalogueStep = 110;
    static constexpr int32_t kCatalogueStart = 60;
    static constexpr int32_t kCatalogueBox = 100;

    enum TMode : int32_t
    {
        kModeEdit = 0,
        kModeCatalogue = 1,
        kModeGrid = 2,
        kModePreview = 3,
    };

    // A picture of the level or of the catalogue: both its pictures ("_snow"
    // appended for the second) with the origin switched on.
    struct SLandElement : public ObjectZ
    {
        SLandElement(int32_t location, int32_t index, const TString& imageName);
        // A copy with its own pictures: image, origin, location and index.
        std::unique_ptr<SLandElement> Clone() const;

        void Update() override {}
        // The frame when selected and the picture, without snow.
        void Draw() override { DrawWithSnow(false); }
        void DrawWithSnow(bool snow);
        // Stores the position, the depth (y) and moves both pictures.
        void SetPosition(int32_t px, int32_t py);
        void SetOrigin(int32_t ox, int32_t oy);
        void SetScale(float s);
        bool HitTest(int32_t px, int32_t py);

        int32_t location = 0;
        int32_t catalogueIndex = 0;
        int32_t elementId = 0;
        int32_t drawId = 0;
        TString image;
        std::unique_ptr<TMySprite> picture;
        std::unique_ptr<TMySprite> snowPicture;
        int32_t width = 0;
        int32_t height = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t originX = 0;
        int32_t originY = 0;
        float scale = 1.0f;
        int32_t type = 1;  // 0 background, 1 ground, 2 land; also the draw layer
        bool lock = false;
        bool selected = false;
    };

    // A building slot, drawn in layer 2, and the stall standing on it from
    // the start.
    struct SSlot : public ObjectZ
    {
        explicit SSlot(TEditor& owner);

        void Update() override {}
        void Draw() override;
        // Stores the position, the depth (y) and the icon and label anchors.
        void SetPosition(int32_t px, int32_t py);
        // 0 the editor's slot picture, 1 the first picture, 2 the second.
        void SetImage(int32_t kind);
        // Kind and number, and the icon of that catalogue entry (none for a
        // pair the catalogue does not hold).
        void SetStall(int32_t kind, int32_t number);
        // The editor's slot picture's rectangle, centred on the position.
        bool HitTest(int32_t px, int32_t py) const;
        TRect GetRect() const;
        // "Level <n> Work" or "Break" under a stall; "Non create" without a
        // first picture; "Access"; else empty.
        TString GetLabel() const;

        TEditor& editor;
        int32_t slotId = 0;
        int32_t drawId = 0;
        int32_t x = 0;
        int32_t y = 0;
        bool selected = false;
        TString firstImage;
        TString secondImage;
        bool access = false;
        bool hasStall = false;
        int32_t stallKind = 0;
        int32_t stallNumber = 0;
        int32_t stallLevel = 0;
        bool broken = false;
        bool enemy = false;

    private:
        std::unique_ptr<TMySprite> shown_;
        std::unique_ptr<TMySprite> icon_;
        std::unique_ptr<TTextGraphic> label_;
    };

    // One stall description the catalogue offers.
    struct SStallEntry
    {
        int32_t id = 0;
        TString name;  // translated
        TString icon;  // "group:path"
    };

    TEditor();
    ~TEditor() override;

    ORVELLE_WINDOW_CLASS(TGameScreen);

    void Draw() override;
    bool OnMouseDown(TPoint point) override;
    bool OnMouseButton(TPoint point, int32_t button) override;
    bool OnMouseUp(TPoint point) override;
    bool OnMouseMove(TPoint point) override;
    bool OnKeyDown(int8_t key, int32_t modifiers) override;
    bool OnKeyUp(int8_t key) override;

    // --- The level ---
    // Writes "user:levels/level_<n>_gr.lua" and "_pass.lua"; a box tells
    // the result.
    void SaveLevel();
    // Reads the shipped level of the number when there is one, else the user
    // copy, into the level as it is.
    void LoadLevel();
    // Every element, slot and entry gone, the walk grid free; catalogues stay.
    void ClearLevel();

    // The catalogue picture's copy placed at (400, 300) and selected.
    SLandElement* AddLandElement(const SLandElement& picture);
    // A new slot at (100, 100), selected.
    SSlot* AddSlot();
    void DeleteLandElement(SLandElement* element);
    void DeleteSlot(SSlot* slot);

    // --- Catalogue ---
    void BuildLandCatalogue();
    void LoadStallCatalogue();
    const std::vector<std::unique_ptr<SLandElement>>& GetCatalogue(int32_t location) const;
    // Null when the catalogue holds no such entry.
    const SStallEntry* GetStallEntry(int32_t kind, int32_t number) const;
    int32_t GetStallCount(int32_t kind) const;

    // --- State ---
    bool IsReady() const { return !notReady_; }
    int32_t GetLevelNumber() const { return levelNumber_; }
    void SetLevelNumber(int32_t level) { levelNumber_ = level; }
    int32_t GetLocation() const { return location_; }
    void SetLocation(int32_t location) { location_ = location; }
    int32_t GetMode() const { return mode_; }
    int32_t GetSlotStage() const { return slotStage_; }
    bool IsSlotLocked() const { return slotLock_; }
    bool IsSnowOn() const { return snow_; }
    int32_t GetOverlayChoice() const { return overlay_; }
    WalkGrid& GetGrid() { return *grid_; }
    const std::vector<std::unique_ptr<SLandElement>>& GetElements() const { return elements_; }
    const std::vector<std::unique_ptr<SSlot>>& GetSlots() const { return slots_; }
    const std::vector<ObjectZ*>& GetDrawList() const { return drawList_; }
    SLandElement* GetSelectedElement() const { return selectedElement_; }
    SSlot* GetSelectedSlot() const { return selectedSlot_; }
    SLandElement* FindElement(int32_t elementId) const;
    SSlot* FindSlot(int32_t slotId) const;
    const std::vector<TGridCell>& GetCustomerEntries() const { return customerEntries_; }
    const std::vector<TGridCell>& GetMonsterEntries() const { return monsterEntries_; }
    // No element, slot or entry: the screen shows how to choose a level.
    bool IsLevelEmpty() const
    {
        return elements_.empty() && slots_.empty() && customerEntries_.empty() && monsterEntries_.empty();
    }
    // The hint the empty level shows (empty while the level holds anything).
    TString GetEmptyLevelHint() const;
    // The string table's text of the label with the number as its first
    // argument; the label itself without a string table.
    static TString LabelText(const char* label, int32_t number);
    const TString& GetSlotPictureName() const { return slotPictureName_; }
    void GetSlotPictureSize(int32_t* width, int32_t* height) const;

    // Makes the editor the focus window again (a dialog's way back).
    void TakeFocus();
    // The dialog script run in the editor's context.
    void OpenDialog(const char* script);

protected:
    std::vector<TString> WantedGroups() override;
    void OnGroupsLoaded() override;
    // The stable sort of the element and draw lists by depth.
    void Tick() override;

private:
    // The element and draw lists stable-sorted by ascending depth.
    void SortLists();
    void ClearSelection();
    void SelectElement(SLandElement* element);
    void SelectSlot(SSlot* slot);
    SLandElement* PickElement(TPoint point);
    SSlot* PickSlot(TPoint point);
    void DrawLayers(bool withSlots);
    void DrawGrid();
    void DrawCatalogue();
    void DrawEntries(const std::vector<TGridCell>& entries, TMySprite& picture);
    // On a level that holds nothing yet: how to choose and load a level.
    void DrawEmptyLevelHint();
    SSlot* NewSlot();
    // The element of a layout row: the catalogue picture of that name in the
    // current location; null when there is none.
    const SLandElement* CatalogueByName(const TString& image) const;

    bool notReady_ = true;
    int32_t levelNumber_ = 0;
    int32_t mode_ = kModeEdit;
    int32_t location_ = 0;
    std::unique_ptr<WalkGrid> grid_;
    bool slotLock_ = false;
    int32_t slotStage_ = 0;
    bool snow_ = false;
    std::array<std::vector<std::unique_ptr<SLandElement>>, kLocations> catalogue_;
    std::array<std::vector<SStallEntry>, kStallKinds> stalls_;  // by kind number
    std::vector<std::unique_ptr<SLandElement>> elements_;
    int32_t nextElementId_ = 0;
    SLandElement* selectedElement_ = nullptr;
    std::vector<std::unique_ptr<SSlot>> slots_;
    int32_t nextSlotId_ = 0;
    SSlot* selectedSlot_ = nullptr;
    std::vector<ObjectZ*> drawList_;
    int32_t nextDrawId_ = 0;
    std::unique_ptr<TMySprite> passNet1_;
    std::unique_ptr<TMySprite> passNet2_;
    std::unique_ptr<TMySprite> unpass_;
    std::unique_ptr<TMySprite> entry_;
    std::unique_ptr<TMySprite> entry2_;
    std::unique_ptr<TTextGraphic> entryLabel_;
    std::unique_ptr<TTextGraphic> hintText_;
    TString slotPictureName_;
    int32_t slotWidth_ = 0;
    int32_t slotHeight_ = 0;
    int32_t paintValue_ = 0;
    int32_t overlay_ = 0;
    std::vector<TGridCell> customerEntries_;
    std::vector<TGridCell> monsterEntries_;
    TPoint pointer_;
    bool buttonHeld_ = false;
    TPoint dragOffset_;
    bool controlHeld_ = false;
    TGridCell lastPainted_{-1, -1};
};
